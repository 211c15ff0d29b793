#pragma once
// Sound output: sources of float samples mixed into the default audio device,
// each converted to the device's channels and sample rate.
#include <atomic>
#include <cstddef>
#include <expected>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tk::audio {

// Interleaved float samples in [-1, 1].
class Source {
 public:
  virtual ~Source() = default;
  virtual unsigned channels() const = 0;
  virtual unsigned sample_rate() const = 0;
  // Writes up to `frames` frames; fewer (0 at the end) means the source is finished.
  virtual std::size_t read(float* out, std::size_t frames) = 0;
};

// Volume and stop for what plays, shared by any number of sources and threads.
class Controls {
 public:
  void set_volume(float v) { volume_.store(v); }
  float volume() const { return volume_.load(); }
  void stop() { stopped_.store(true); }
  bool stopped() const { return stopped_.load(); }

 private:
  std::atomic<float> volume_{1.f};
  std::atomic<bool> stopped_{false};
};

class Mixer {
 public:
  Mixer(unsigned channels, unsigned sample_rate);
  ~Mixer();
  // Starts a source; returns its controls (the given ones, or new ones).
  std::shared_ptr<Controls> add(std::unique_ptr<Source> source, std::shared_ptr<Controls> controls = nullptr);
  // Fills `frames` interleaved frames: the sum of every playing source, clipped to [-1, 1].
  void mix(float* out, std::size_t frames);
  std::size_t playing() const;
  unsigned channels() const { return channels_; }
  unsigned sample_rate() const { return rate_; }

 private:
  struct Voice;
  unsigned channels_, rate_;
  mutable std::mutex mutex_;
  std::vector<std::unique_ptr<Voice>> voices_;
};

// The system's default output device, fed by one mixer. Any thread may open
// and release it; the device pulls from the mixer on a thread of its own.
class Output {
 public:
  static std::expected<std::unique_ptr<Output>, std::string> open_default();
  ~Output();
  Mixer& mixer();

 private:
  Output();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tk::audio
