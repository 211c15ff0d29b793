/*
 * Feeds small deterministic sources into a mixer and compares the mixed samples with values worked
 * out by hand. The mixer pulls interleaved frames through read(), and a count below the one
 * requested means the source has run out. Each mix call continues from where the sources stopped,
 * so the order of calls within a test matters.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tk/audio.hpp"

using namespace tk::audio;

namespace {
// A constant level for a number of frames, in any channel layout and rate.
class Level : public Source {
 public:
  Level(unsigned ch, unsigned rate, std::vector<float> frame, std::size_t frames)
      : ch_(ch), rate_(rate), frame_(std::move(frame)), left_(frames) {}
  unsigned channels() const override { return ch_; }
  unsigned sample_rate() const override { return rate_; }
  std::size_t read(float* out, std::size_t frames) override {
    std::size_t n = std::min(frames, left_);
    for (std::size_t f = 0; f < n; ++f) std::copy(frame_.begin(), frame_.end(), out + f * ch_);
    left_ -= n;
    return n;
  }

 private:
  unsigned ch_, rate_;
  std::vector<float> frame_;
  std::size_t left_;
};

class Ramp : public Source {
 public:
  unsigned channels() const override { return 1; }
  unsigned sample_rate() const override { return 24000; }
  std::size_t read(float* out, std::size_t frames) override {
    // at_ never passes 100, so the unsigned subtraction cannot wrap; once it reaches 100, read()
    // returns 0.
    std::size_t n = std::min<std::size_t>(frames, 100 - at_);
    for (std::size_t i = 0; i < n; ++i) out[i] = float(at_++) / 100.f;
    return n;
  }

 private:
  std::size_t at_ = 0;
};
}  // namespace

TEST(Audio, MixerConvertsChannelsAndSumsWithVolume) {
  Mixer m(2, 48000);
  m.add(std::make_unique<Level>(1, 48000, std::vector<float>{0.25f}, 10));
  auto c = m.add(std::make_unique<Level>(2, 48000, std::vector<float>{0.5f, -0.5f}, 10));
  c->set_volume(0.5f);
  std::vector<float> out(2 * 4);
  m.mix(out.data(), 4);
  EXPECT_FLOAT_EQ(out[0], 0.5f);   // 0.25 + 0.5 × 0.5
  EXPECT_FLOAT_EQ(out[1], 0.0f);   // 0.25 − 0.5 × 0.5
  Mixer mono(1, 48000);
  mono.add(std::make_unique<Level>(2, 48000, std::vector<float>{0.8f, 0.2f}, 10));
  mono.mix(out.data(), 2);
  // Stereo folds to mono by averaging: (0.8 + 0.2) / 2 = 0.5.
  EXPECT_FLOAT_EQ(out[0], 0.5f);
}

TEST(Audio, MixerResamplesFinishesAndStops) {
  Mixer m(1, 48000);
  m.add(std::make_unique<Ramp>());
  std::vector<float> out(400);
  m.mix(out.data(), 400);
  // Twice the rate: every other output sample lies halfway between two input samples.
  EXPECT_NEAR(out[2], 0.01f, 1e-6);
  EXPECT_NEAR(out[3], 0.015f, 1e-6);
  // 100 frames at 24000 Hz fill only about 200 of the 400 output frames, so the source ends within
  // this one call and the tail is silence.
  EXPECT_EQ(m.playing(), 0u);
  EXPECT_FLOAT_EQ(out[399], 0.f);
  auto c = m.add(std::make_unique<Level>(1, 48000, std::vector<float>{2.f}, 1000));
  m.mix(out.data(), 4);
  EXPECT_FLOAT_EQ(out[0], 1.f);  // clipped
  c->stop();
  m.mix(out.data(), 4);
  // The buffer still held 1.0 from the previous mix, so a zero here shows that mix() overwrites
  // its output even with nothing playing.
  EXPECT_FLOAT_EQ(out[0], 0.f);
  EXPECT_EQ(m.playing(), 0u);
}
