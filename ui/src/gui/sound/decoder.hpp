#pragma once
// Streaming decoding of the sound files the film plays (MP3, Ogg Vorbis,
// WAV, FLAC), over libsndfile. Only a regular file is read: a FIFO, a
// folder or a device in its place fails at once, never waits.
#include <cstddef>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>

namespace corvane::ui {

class SoundDecoder {
 public:
  // The error is the reader's or the decoder's text.
  static std::expected<SoundDecoder, std::string> open(const std::filesystem::path& path);

  SoundDecoder(SoundDecoder&&) noexcept;
  SoundDecoder& operator=(SoundDecoder&&) noexcept;
  ~SoundDecoder();

  unsigned channels() const;
  unsigned sample_rate() const;
  // Up to `frames` interleaved frames into `out`; 0 at the end of the
  // stream (a read error ends it too).
  std::size_t read(float* out, std::size_t frames);

 private:
  struct Impl;
  explicit SoundDecoder(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace corvane::ui
