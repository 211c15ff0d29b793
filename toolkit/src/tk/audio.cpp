/*
 * Sums playing sources into one float stream and feeds it to the default audio device. add()
 * queues a voice from any thread, and mix(), called from readData when the sink wants data,
 * resamples each voice by linear interpolation, scales it by its volume and drops it once
 * finished. One mutex guards the voice list between those threads. Output owns the mixer, the
 * thread and the Qt objects, and creates and destroys the sink and its device on that thread
 * through blocking calls.
 */
#include "tk/audio.hpp"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>
#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <algorithm>
#include <cstring>

namespace tk::audio {

// One playing source with its own resampling position.
struct Mixer::Voice {
  std::unique_ptr<Source> source;
  std::shared_ptr<Controls> controls;
  unsigned in_channels = 1;
  double step = 1;  // source frames per output frame
  double pos = 1;   // between prev (0) and cur (1)
  std::vector<float> prev, cur;
  std::vector<float> block;
  // Both start at 0, so the first next_frame() call finds the block used up and reads from the
  // source.
  std::size_t block_frames = 0, block_at = 0;
  bool finished = false;
  bool primed = false;

  // Moves one source frame forward, refilling the block when it is used up. On false, prev and cur
  // are left as they were, since the return comes before the swap.
  bool next_frame() {
    if (block_at >= block_frames) {
      block.resize(std::size_t(1024) * in_channels);
      block_frames = source->read(block.data(), 1024);
      block_at = 0;
      if (block_frames == 0) return false;
    }
    prev.swap(cur);
    std::copy_n(&block[block_at * in_channels], in_channels, cur.begin());
    ++block_at;
    return true;
  }
};

// Both values are raised to at least 1 because add() divides by the rate and readData divides by
// the channel count.
Mixer::Mixer(unsigned channels, unsigned sample_rate) : channels_(std::max(1u, channels)), rate_(std::max(1u, sample_rate)) {}
Mixer::~Mixer() = default;

std::shared_ptr<Controls> Mixer::add(std::unique_ptr<Source> source, std::shared_ptr<Controls> controls) {
  if (!controls) controls = std::make_shared<Controls>();
  // An unusable source adds no voice, yet the caller still gets controls it can call.
  if (!source || source->channels() == 0 || source->sample_rate() == 0) return controls;
  auto v = std::make_unique<Voice>();
  v->in_channels = source->channels();
  // A 22050 Hz source in a 44100 Hz mixer gets a step of 0.5, so each source frame spans two
  // output frames.
  v->step = double(source->sample_rate()) / double(rate_);
  v->prev.assign(v->in_channels, 0.f);
  v->cur.assign(v->in_channels, 0.f);
  v->source = std::move(source);
  v->controls = controls;
  std::lock_guard lock(mutex_);
  voices_.push_back(std::move(v));
  return controls;
}

std::size_t Mixer::playing() const {
  std::lock_guard lock(mutex_);
  return voices_.size();
}

void Mixer::mix(float* out, std::size_t frames) {
  std::fill_n(out, frames * channels_, 0.f);
  // Held through the whole mix, including each source's read(). The mutex is not recursive, so a
  // read() that calls add() or playing() on this mixer would deadlock.
  std::lock_guard lock(mutex_);
  for (auto& vp : voices_) {
    Voice& v = *vp;
    if (v.controls->stopped()) { v.finished = true; continue; }
    if (!v.primed) {
      // Load the first frame so interpolation starts on real samples.
      if (!v.next_frame()) { v.finished = true; continue; }
      v.prev = v.cur;
      // Kept aside because the next call to next_frame() overwrites cur. Afterwards prev holds the
      // first frame, cur the second, and pos 0 starts exactly on the first.
      std::vector<float> first = v.cur;
      if (!v.next_frame()) v.cur = first;  // a one-frame source
      v.prev = first;
      v.pos = 0;
      v.primed = true;
    }
    const float vol = v.controls->volume();
    for (std::size_t f = 0; f < frames && !v.finished; ++f) {
      // A loop, since a step above 1 may pass several source frames: 96000 Hz into 48000 Hz gives
      // step 2 and takes two frames per output frame. Subtracting 1 keeps the fraction, so the
      // position does not drift.
      while (v.pos >= 1.0) {
        if (!v.next_frame()) { v.finished = true; break; }
        v.pos -= 1.0;
      }
      if (v.finished) break;
      const float t = float(v.pos);
      for (unsigned c = 0; c < channels_; ++c) {
        float sample;
        if (channels_ == 1 && v.in_channels > 1) {
          // Down to mono: the mean of every input channel.
          float a = 0, b = 0;
          for (unsigned k = 0; k < v.in_channels; ++k) { a += v.prev[k]; b += v.cur[k]; }
          sample = (a + (b - a) * t) / float(v.in_channels);
        } else {
          // Mono goes to every output channel. Otherwise inputs repeat in order: stereo into four
          // channels gives 0, 1, 0, 1, and with more inputs than outputs the extra ones are not
          // heard.
          unsigned k = v.in_channels == 1 ? 0 : c % v.in_channels;
          sample = v.prev[k] + (v.cur[k] - v.prev[k]) * t;
        }
        out[f * channels_ + c] += sample * vol;
      }
      v.pos += v.step;
    }
  }
  // Erased after the loop, as removing a voice inside it would invalidate the iteration. The
  // source is destroyed here, on the mixing thread and under the lock.
  std::erase_if(voices_, [](const auto& v) { return v->finished; });
  // Clipped only after all voices are summed, so 0.8 and 0.7 give 1 rather than 1.5. The 16-bit
  // conversion in readData relies on this range.
  for (std::size_t i = 0; i < frames * channels_; ++i) out[i] = std::clamp(out[i], -1.f, 1.f);
}

namespace {
// Pulled by the audio sink whenever the device wants more data.
class MixDevice : public QIODevice {
 public:
  MixDevice(Mixer& m, QAudioFormat::SampleFormat fmt) : mixer_(m), format_(fmt) { open(QIODevice::ReadOnly); }
  qint64 readData(char* data, qint64 max) override {
    const std::size_t bytes_per_sample = format_ == QAudioFormat::Float ? 4 : 2;
    // Rounded down to whole frames: 4100 bytes of stereo float, at 8 bytes a frame, give 512
    // frames, and 4096 is returned.
    std::size_t frames = std::size_t(max) / (bytes_per_sample * mixer_.channels());
    if (frames == 0) return 0;
    buffer_.resize(frames * mixer_.channels());
    mixer_.mix(buffer_.data(), frames);
    if (format_ == QAudioFormat::Float) {
      std::memcpy(data, buffer_.data(), buffer_.size() * 4);
    } else {
      auto* out = reinterpret_cast<std::int16_t*>(data);
      for (std::size_t i = 0; i < buffer_.size(); ++i) out[i] = std::int16_t(buffer_[i] * 32767.f);
    }
    return qint64(buffer_.size() * bytes_per_sample);
  }
  qint64 writeData(const char*, qint64) override { return -1; }
  qint64 bytesAvailable() const override { return 1 << 16; }  // an endless stream
  bool isSequential() const override { return true; }

 private:
  Mixer& mixer_;
  QAudioFormat::SampleFormat format_;
  std::vector<float> buffer_;
};
}  // namespace

// The sink lives on a thread of its own with an event loop: it pulls from
// the mixer on that loop's timer, so the output can be opened and released
// from any thread (the sound worker) and never waits on the GUI thread.
struct Output::Impl {
  std::unique_ptr<Mixer> mixer;
  QThread thread;
  QObject* home = nullptr;  // lives on `thread`, parent of the device and the sink
  QAudioSink* sink = nullptr;
};

Output::Output() : impl_(std::make_unique<Impl>()) {}

Output::~Output() {
  if (impl_->home) {
    // Runs on the output thread because the sink and device live there. Blocking keeps impl_ alive
    // until the lambda is done, and the thread's loop must still be running, so quit() comes
    // after. The sink stops before the device it pulls from is deleted.
    QMetaObject::invokeMethod(
        impl_->home,
        [im = impl_.get()] {
          if (im->sink) im->sink->stop();
          delete im->home;  // the sink and the device with it
        },
        Qt::BlockingQueuedConnection);
  }
  impl_->thread.quit();
  impl_->thread.wait();
}

Mixer& Output::mixer() { return *impl_->mixer; }

std::expected<std::unique_ptr<Output>, std::string> Output::open_default() {
  std::unique_ptr<Output> out(new Output());
  Impl& im = *out->impl_;
  im.thread.setObjectName("audio output");
  im.thread.start();
  im.home = new QObject;
  // Must have no parent to be moved. Lambdas invoked on it then run on the output thread, where
  // the children must be made.
  im.home->moveToThread(&im.thread);
  std::string error;
  // Blocks until the lambda ends, which makes capturing the locals by reference valid.
  QMetaObject::invokeMethod(
      im.home,
      [&] {
        QAudioDevice dev = QMediaDevices::defaultAudioOutput();
        if (dev.isNull()) {
          error = "no audio output device";
          return;
        }
        QAudioFormat fmt = dev.preferredFormat();
        if (dev.isFormatSupported([&] { QAudioFormat f = fmt; f.setSampleFormat(QAudioFormat::Float); return f; }()))
          fmt.setSampleFormat(QAudioFormat::Float);
        else
          fmt.setSampleFormat(QAudioFormat::Int16);
        if (!dev.isFormatSupported(fmt)) {
          error = "the audio device refuses every sample format we write";
          return;
        }
        im.mixer = std::make_unique<Mixer>(unsigned(fmt.channelCount()), unsigned(fmt.sampleRate()));
        auto* device = new MixDevice(*im.mixer, fmt.sampleFormat());
        device->setParent(im.home);
        im.sink = new QAudioSink(dev, fmt, im.home);
        im.sink->start(device);
        if (im.sink->error() != QAudio::NoError) error = "the audio output could not start";
      },
      Qt::BlockingQueuedConnection);
  // Returning here destroys out, whose destructor copes with a sink that was never made and ends
  // the thread.
  if (!error.empty()) return std::unexpected(error);
  return out;
}

}  // namespace tk::audio
