// The built-in tones and the drone: their lengths, their first and last
// samples, their ceilings, the cache, and the event groups.
#include "gui/sound/tones.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace corvane::ui {
namespace {

using namespace std::chrono_literals;

// Largest absolute sample, so a swing below zero counts as much as one above. An empty vector
// gives 0, which would pass a ceiling check, so a tone's length and a peak above 0 are checked
// separately.
float peak_of(const std::vector<float>& samples) {
  float peak = 0;
  for (float s : samples) peak = std::max(peak, std::fabs(s));
  return peak;
}

TEST(SoundTones, TheLineSweepLastsTheTravelBetweenAFloorAndACeiling) {
  struct Case {
    std::chrono::nanoseconds travel;
    std::size_t samples;
  };
  // The counts are the travel at 44100 samples a second: 200ms gives 8820. Travels of 0 and 150ms
  // both give 6615, the floor, and 10s gives the same 110250 as 2500ms, the ceiling.
  for (const Case& c : {Case{0ns, 6615}, Case{150ms, 6615}, Case{200ms, 8820}, Case{1s, 44100},
                        Case{2500ms, 110250}, Case{10s, 110250}}) {
    EXPECT_EQ(synthesize_tone(cue::Line{c.travel}).size(), c.samples) << c.travel.count();
    EXPECT_EQ(tone_for_cue(cue::Line{c.travel}), synthesize_tone(cue::Line{c.travel})) << "made afresh, the same";
  }
}

TEST(SoundTones, EveryToneStartsAtZeroAndKeepsItsLength) {
  struct Case {
    SoundCue cue;
    std::size_t samples;
  };
  const std::vector<Case> cases = {
      {cue::Event{0}, 30870}, {cue::Event{1}, 39690}, {cue::Event{2}, 52920}, {cue::Event{3}, 26460},
      {cue::Event{4}, 22050}, {cue::Title{}, 97020},  {cue::End{}, 123480},   {cue::Side{}, 5292},
      {cue::Line{1s}, 44100},
  };
  for (const Case& c : cases) {
    const std::vector<float> tone = tone_for_cue(c.cue);
    // Stops the test on a wrong length, so front() below is not called on an empty vector.
    ASSERT_EQ(tone.size(), c.samples) << c.cue.index();
    EXPECT_EQ(tone.front(), 0.0f) << c.cue.index();
    EXPECT_GT(peak_of(tone), 0.0f) << c.cue.index();
  }
}

TEST(SoundTones, TheBirthBellEndsOnItsLastTwoSamplesAfterTheMasterGain) {
  const std::vector<float> bell = synthesize_tone(cue::Event{0});
  ASSERT_EQ(bell.size(), 30870u);
  // The bell's 30870 samples are 0.7 s. Each tolerance is about 0.12 percent of its expected
  // value, tight enough that a shift by one sample fails, since the two values differ about
  // tenfold.
  EXPECT_NEAR(bell[30868], -1.6152e-6f, 2e-9f);
  EXPECT_NEAR(bell[30869], -1.6975e-5f, 2e-8f);
}

TEST(SoundTones, TheChordAndTheTickStayUnderTheirCeilings) {
  EXPECT_LE(peak_of(tone_for_cue(cue::Title{})), 0.35f * 0.72f);
  EXPECT_LE(peak_of(tone_for_cue(cue::Side{})), 0.08f * 0.72f);
  EXPECT_LE(peak_of(tone_for_cue(cue::End{})), 1.0f);
}

TEST(SoundTones, CachedTonesAreTheSynthesisedOnes) {
  for (std::uint8_t g = 0; g < 5; ++g) {
    EXPECT_EQ(tone_for_cue(cue::Event{g}), synthesize_tone(cue::Event{g})) << int(g);
    EXPECT_EQ(tone_for_cue(cue::Event{g}), tone_for_cue(cue::Event{g})) << int(g);
  }
  EXPECT_NE(tone_for_cue(cue::Title{}), tone_for_cue(cue::End{}));
}

TEST(SoundTones, TheMusicLoopIsEightSecondsSharedByEveryone) {
  auto loop = built_in_music_loop();
  ASSERT_EQ(loop->size(), 352800u);
  // The first pointer is still held here, so a buffer made afresh by the second call could not
  // have the same address.
  EXPECT_EQ(loop.get(), built_in_music_loop().get());
  EXPECT_EQ(loop->front(), 0.0f);
  EXPECT_LE(peak_of(*loop), 0.0864f + 1e-6f);
}

TEST(SoundTones, EventKindsFallIntoFiveGroups) {
  using K = EventKind;
  struct Case {
    K kind;
    std::uint8_t group;
  };
  for (const Case& c : {Case{K::Birth, 0}, Case{K::Baptism, 0}, Case{K::Adoption, 0}, Case{K::Marriage, 1},
                        Case{K::Annulment, 1}, Case{K::MarriageSettlement, 1}, Case{K::Death, 2}, Case{K::Probate, 2},
                        Case{K::Will, 2}, Case{K::Emigration, 3}, Case{K::Residence, 3}, Case{K::Census, 4},
                        Case{K::Ordination, 4}, Case{K::Other, 4}})
    EXPECT_EQ(event_sound_group(c.kind), c.group) << int(c.kind);
}

TEST(SoundTones, LongestPlayOfAFilePerCue) {
  EXPECT_EQ(longest_play(cue::Event{2}), 3s);
  // 4s is cut to the sweep's own ceiling, while 1s lies under it and comes back unchanged.
  EXPECT_EQ(longest_play(cue::Line{4s}), 2500ms);
  EXPECT_EQ(longest_play(cue::Line{1s}), 1s);
  EXPECT_EQ(longest_play(cue::Title{}), 6s);
  EXPECT_EQ(longest_play(cue::End{}), 6s);
  EXPECT_EQ(longest_play(cue::Side{}), 500ms);
}

}  // namespace
}  // namespace corvane::ui
