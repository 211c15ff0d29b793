/*
 * Plays cues and music through one worker thread, to which the GUI thread posts jobs. The worker
 * takes them in order, opens the device on first need, and hands a cue to the mixer as samples
 * held in memory. Music from a file goes from a decoder into a ring, which the worker refills
 * between jobs and the audio thread drains. The GUI thread keeps its own record of the music it
 * asked for, and the shared Controls let it set the volume or stop the music without going through
 * the queue.
 */
#include "gui/sound/sound_output.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "files.hpp"
#include "gui/sound/decoder.hpp"
#include "logging.hpp"
#include "tk/audio.hpp"

namespace corvane::ui {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSoundOutputLog = "corvane_ui::gui::sound";
// A user's file plays at the level the tones were made at.
constexpr float kFileGain = 0.72f;

class SilentSoundOutput final : public SoundOutput {
 public:
  void play(const SoundCue&, CueSource, float) override {}
  void set_music(const MusicRequest&) override {}
  void prepare() override {}
};

// Samples held whole: a tone, or the decoded head of a cue's file.
class HeldSamplesSource final : public tk::audio::Source {
 public:
  HeldSamplesSource(std::vector<float> samples, unsigned channels, unsigned rate)
      : samples_(std::move(samples)), channels_(channels), rate_(rate) {}
  unsigned channels() const override { return channels_; }
  unsigned sample_rate() const override { return rate_; }
  std::size_t read(float* out, std::size_t frames) override {
    // at_ counts samples, not frames: with 10 stereo samples and at_ at 6, (10 - 6) / 2 leaves 2
    // frames.
    const std::size_t left = (samples_.size() - at_) / channels_;
    const std::size_t n = std::min(frames, left);
    std::copy_n(samples_.data() + at_, n * channels_, out);
    at_ += n * channels_;
    return n;
  }

 private:
  std::vector<float> samples_;
  unsigned channels_, rate_;
  std::size_t at_ = 0;
};

// The built-in music loop, repeated end to start without end.
class EndlessLoopSource final : public tk::audio::Source {
 public:
  explicit EndlessLoopSource(std::shared_ptr<const std::vector<float>> loop) : loop_(std::move(loop)) {}
  unsigned channels() const override { return 1; }
  unsigned sample_rate() const override { return kToneSampleRate; }
  std::size_t read(float* out, std::size_t frames) override {
    const std::vector<float>& l = *loop_;
    if (l.empty()) return 0;
    for (std::size_t i = 0; i < frames; ++i) {
      out[i] = l[at_];
      at_ = at_ + 1 == l.size() ? 0 : at_ + 1;
    }
    return frames;
  }

 private:
  std::shared_ptr<const std::vector<float>> loop_;
  std::size_t at_ = 0;
};

// A bounded buffer between the worker, which decodes the music file into
// it, and the audio thread, which reads it: one writer, one reader, no lock.
// Running dry gives silence, not the end; only a finished stream ends.
class MusicRing {
 public:
  // Room for one second of sound. write_ and read_ count samples and are not wrapped, so their
  // difference is what is held, and a full ring differs from an empty one. The wrap happens at the
  // index: with 96,000 slots, sample 100,000 lands in slot 4,000.
  MusicRing(unsigned channels, unsigned rate)
      : channels_(channels), rate_(rate), samples_(std::size_t(rate) * channels) {}
  unsigned channels() const { return channels_; }
  unsigned rate() const { return rate_; }
  // Free room, in whole frames.
  std::size_t room() const {
    return (samples_.size() - (write_.load() - read_.load(std::memory_order_acquire))) / channels_;
  }
  // The caller must pass no more than room() frames, or samples not yet read are overwritten. The
  // release store comes after the copy, so a reader that sees the new write_ also sees its
  // samples.
  void push(const float* in, std::size_t frames, float gain) {
    std::size_t w = write_.load(std::memory_order_relaxed);
    for (std::size_t i = 0; i < frames * channels_; ++i, ++w) samples_[w % samples_.size()] = in[i] * gain;
    write_.store(w, std::memory_order_release);
  }
  void finish() { finished_.store(true, std::memory_order_release); }
  std::size_t pull(float* out, std::size_t frames) {
    // Read before write_: if it is true, the last push is counted in held. The other way round, a
    // push and a finish() in between would end the stream with samples still in the ring.
    const bool finished = finished_.load(std::memory_order_acquire);
    std::size_t r = read_.load(std::memory_order_relaxed);
    const std::size_t held = write_.load(std::memory_order_acquire) - r;
    const std::size_t n = std::min(frames * channels_, held - held % channels_);
    for (std::size_t i = 0; i < n; ++i, ++r) out[i] = samples_[r % samples_.size()];
    read_.store(r, std::memory_order_release);
    // Example: 512 stereo frames asked, 600 samples held. A finished ring returns 300 frames; a
    // running one adds 424 zeros and returns 512.
    if (n == frames * channels_) return frames;
    if (finished) return n / channels_;
    std::fill(out + n, out + frames * channels_, 0.0f);
    return frames;
  }

 private:
  unsigned channels_, rate_;
  std::vector<float> samples_;
  std::atomic<std::size_t> write_{0}, read_{0};
  std::atomic<bool> finished_{false};
};

class MusicRingSource final : public tk::audio::Source {
 public:
  explicit MusicRingSource(std::shared_ptr<MusicRing> ring) : ring_(std::move(ring)) {}
  unsigned channels() const override { return ring_->channels(); }
  unsigned sample_rate() const override { return ring_->rate(); }
  std::size_t read(float* out, std::size_t frames) override { return ring_->pull(out, frames); }

 private:
  std::shared_ptr<MusicRing> ring_;
};

struct OpenJob {};
struct IdleJob {};  // a round of the worker, the music topped up
struct CueJob {
  SoundCue cue;
  CueSource source;
  float volume = 0;
};
// Without a file this means the built-in loop. The GUI thread holds the same controls and can stop
// the job through them while it is still queued.
struct MusicJob {
  std::optional<fs::path> file;
  std::shared_ptr<tk::audio::Controls> controls;
};
using SoundJob = std::variant<OpenJob, IdleJob, CueJob, MusicJob>;

// The music file being decoded into its ring, read again from its start
// whenever it ends.
struct MusicFeed {
  fs::path file;
  SoundDecoder decoder;
  std::shared_ptr<MusicRing> ring;
  std::shared_ptr<tk::audio::Controls> controls;
};

class SoundWorkerOutput final : public WorkerSoundOutput {
 public:
  explicit SoundWorkerOutput(SoundDeviceOpener open) : open_(std::move(open)) {
    worker_ = std::thread([this] { run(); });
  }
  // A batch in progress is finished first; jobs still queued are dropped. run() uses the members,
  // so the thread must have ended before they are destroyed.
  ~SoundWorkerOutput() override {
    {
      std::lock_guard lock(mutex_);
      quit_ = true;
    }
    wake_.notify_all();
    worker_.join();
    if (music_) music_->controls->stop();
  }

  void prepare() override {
    if (state_.load() == kNotTried) ask_to_open();
  }

  void play(const SoundCue& cue, CueSource source, float volume) override {
    switch (state_.load()) {
      case kNotTried: ask_to_open(); return;  // this cue comes too early
      case kOpen: post(CueJob{cue, std::move(source), volume}); return;
      default: return;  // still opening, or silent for good
    }
  }

  void set_music(const MusicRequest& request) override {
    const auto* play = std::get_if<MusicPlay>(&request);
    // music_ holds what was asked for last, not what is heard, so the same file is recognised even
    // while its job is still queued. Two requests without a file match as well, and the built-in
    // loop plays on.
    if (play && music_ && music_->file == play->file) {
      music_->controls->set_volume(play->volume);
      return;
    }
    if (music_) {
      music_->controls->stop();
      music_.reset();
    }
    if (!play || state_.load() == kSilent) return;
    auto controls = std::make_shared<tk::audio::Controls>();
    controls->set_volume(play->volume);
    music_ = AskedMusic{play->file, controls};
    // Unlike a cue, music is not dropped while the device opens: its job waits behind the OpenJob.
    if (state_.load() == kNotTried) ask_to_open();
    post(MusicJob{play->file, std::move(controls)});
  }

  void wait_idle() override {
    post(IdleJob{});
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [&] { return jobs_.empty() && !busy_; });
  }

 private:
  // The GUI thread moves kNotTried to kOpening; the worker then sets kOpen or kSilent, and both of
  // these are final.
  enum State : int { kNotTried, kOpening, kOpen, kSilent };

  void ask_to_open() {
    // Stored before the job is posted: otherwise the worker could set kOpen first and have it
    // overwritten with kOpening, and cues would be dropped from then on.
    state_.store(kOpening);
    post(OpenJob{});
  }
  void post(SoundJob job) {
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(job));
    }
    wake_.notify_all();
  }

  // --- The worker.

  void run() {
    std::unique_lock lock(mutex_);
    while (true) {
      auto ready = [&] { return quit_ || !jobs_.empty(); };
      // While a file feeds the ring, the wait is 20 ms at most, against the one second of sound
      // the ring holds. Without a feed the worker sleeps until a job or the end.
      if (feed_) wake_.wait_for(lock, std::chrono::milliseconds(20), ready);
      else wake_.wait(lock, ready);
      if (quit_) return;
      std::deque<SoundJob> jobs;
      jobs.swap(jobs_);
      // Set under the same lock as the swap, so wait_idle() cannot take the emptied queue for
      // finished work.
      busy_ = true;
      lock.unlock();
      for (SoundJob& job : jobs) std::visit([&](auto& j) { handle(j); }, job);
      top_up_music();
      lock.lock();
      busy_ = false;
      idle_.notify_all();
    }
  }

  // Runs on the worker and tries the opener once. A failure or an empty opener leaves kSilent, and
  // later calls return null without another try or warning.
  tk::audio::Mixer* ensure_output() {
    if (device_) return &device_->mixer();
    if (state_.load() == kSilent) return nullptr;
    std::expected<std::unique_ptr<SoundDevice>, std::string> opened = std::unexpected(std::string("no audio output"));
    if (open_) opened = open_();
    if (!opened) {
      LOG_WARN(kSoundOutputLog, "no audio device, the cinema stays silent: {}", opened.error());
      state_.store(kSilent);
      return nullptr;
    }
    device_ = std::move(*opened);
    state_.store(kOpen);
    return &device_->mixer();
  }

  void handle(OpenJob&) { ensure_output(); }
  void handle(IdleJob&) {}

  static void add_samples(tk::audio::Mixer& mixer, std::vector<float> samples, unsigned channels, unsigned rate,
                          float gain) {
    for (float& s : samples) s *= gain;
    mixer.add(std::make_unique<HeldSamplesSource>(std::move(samples), channels, rate));
  }

  void handle(CueJob& job) {
    tk::audio::Mixer* mixer = ensure_output();
    if (!mixer) return;
    if (auto* samples = std::get_if<CueSamples>(&job.source)) {
      add_samples(*mixer, std::move(samples->samples), 1, kToneSampleRate, job.volume);
      return;
    }
    const fs::path& path = std::get<CueFile>(job.source).path;
    auto decoder = SoundDecoder::open(path);
    if (!decoder) {
      LOG_WARN(kSoundOutputLog, "sound file {}: {}", display_path(path), decoder.error());
      // tone_for_cue() already includes the master gain, so the volume alone is applied. A file
      // gets kFileGain too: volume 0.5 gives 0.36.
      add_samples(*mixer, tone_for_cue(job.cue), 1, kToneSampleRate, job.volume);
      return;
    }
    // The cue's longest play is decoded here, off the audio thread.
    const auto play = longest_play(job.cue);
    // A Side cue gives 500 ms, so at 48,000 samples a second the limit is 24,000 frames. A shorter
    // file ends the loop with a read of 0, and the buffer is cut to what came.
    const auto frames = static_cast<std::size_t>(static_cast<double>(play.count()) / 1e9 * decoder->sample_rate());
    const unsigned channels = decoder->channels();
    std::vector<float> samples(frames * channels);
    std::size_t got = 0;
    while (got < frames) {
      const std::size_t n = decoder->read(samples.data() + got * channels, frames - got);
      if (n == 0) break;
      got += n;
    }
    samples.resize(got * channels);
    add_samples(*mixer, std::move(samples), channels, decoder->sample_rate(), job.volume * kFileGain);
  }

  void handle(MusicJob& job) {
    tk::audio::Mixer* mixer = ensure_output();
    if (!mixer || job.controls->stopped()) return;
    if (job.file) {
      if (auto decoder = SoundDecoder::open(*job.file)) {
        auto ring = std::make_shared<MusicRing>(decoder->channels(), decoder->sample_rate());
        feed_.emplace(MusicFeed{*job.file, std::move(*decoder), ring, job.controls});
        // Filled before the mixer gets the source, so that the audio thread's first read does not
        // find an empty ring.
        top_up_music();
        mixer->add(std::make_unique<MusicRingSource>(std::move(ring)), job.controls);
        return;
      }
    }
    // No file, or one that does not play: the built-in loop, unlogged.
    mixer->add(std::make_unique<EndlessLoopSource>(built_in_music_loop()), job.controls);
  }

  void top_up_music() {
    if (!feed_) return;
    MusicFeed& f = *feed_;
    if (f.controls->stopped()) {
      feed_.reset();
      return;
    }
    const unsigned channels = f.ring->channels();
    chunk_.resize(std::size_t(4096) * channels);
    // Runs until the ring is full. At 48,000 samples a second an empty ring takes 48,000 frames:
    // eleven full reads of 4,096 and one of 2,944.
    while (std::size_t room = f.ring->room()) {
      std::size_t n = f.decoder.read(chunk_.data(), std::min<std::size_t>(room, 4096));
      if (n == 0) {
        // The end of the file: from its start again, with a new decoder.
        auto again = SoundDecoder::open(f.file);
        // The new decoder must give a frame at once, or a file with nothing left to decode would
        // be reopened without end. Its channel count must match because the ring and chunk_ are
        // sized for the old one. The frame read here is pushed below as the first of the new
        // round.
        if (!again || again->channels() != channels || (n = again->read(chunk_.data(), 1)) == 0) {
          f.ring->finish();
          feed_.reset();
          return;
        }
        f.decoder = std::move(*again);
      }
      f.ring->push(chunk_.data(), n, kFileGain);
    }
  }

  // GUI thread.
  struct AskedMusic {
    std::optional<fs::path> file;
    std::shared_ptr<tk::audio::Controls> controls;
  };
  std::optional<AskedMusic> music_;

  // Shared.
  SoundDeviceOpener open_;
  std::atomic<int> state_{kNotTried};
  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<SoundJob> jobs_;
  bool busy_ = false;
  bool quit_ = false;

  // The worker's own.
  std::unique_ptr<SoundDevice> device_;
  std::optional<MusicFeed> feed_;
  std::vector<float> chunk_;
  std::thread worker_;
};

class DefaultSoundDevice final : public SoundDevice {
 public:
  explicit DefaultSoundDevice(std::unique_ptr<tk::audio::Output> output) : output_(std::move(output)) {}
  tk::audio::Mixer& mixer() override { return output_->mixer(); }

 private:
  std::unique_ptr<tk::audio::Output> output_;
};

}  // namespace

std::unique_ptr<SoundOutput> silent_sound_output() { return std::make_unique<SilentSoundOutput>(); }

std::unique_ptr<WorkerSoundOutput> worker_sound_output(SoundDeviceOpener open) {
  return std::make_unique<SoundWorkerOutput>(std::move(open));
}

std::unique_ptr<SoundOutput> device_sound_output() {
  // The lambda runs later, on the worker, when ensure_output() first needs a device.
  return worker_sound_output([]() -> std::expected<std::unique_ptr<SoundDevice>, std::string> {
    auto output = tk::audio::Output::open_default();
    if (!output) return std::unexpected(output.error());
    return std::make_unique<DefaultSoundDevice>(std::move(*output));
  });
}

}  // namespace corvane::ui
