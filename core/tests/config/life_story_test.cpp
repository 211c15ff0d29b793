/*
 * Checks that sanitize_life_story_config brings each setting into its range and replaces the old
 * switches by the fields that succeeded them.
 */
#include <gtest/gtest.h>

#include "config/life_story.hpp"

namespace life_story_test {

namespace {

using namespace corvane;

TEST(LifeStory, SanitisingClampsAndRounds) {
  struct Tempo {
    std::uint16_t in, road, reading, scale;
  };
  // Tempos round to the nearest ten with halves going up, then stop at 50 and at 600 for road or
  // 250 for reading. Text scale rounds to fifties between 100 and 300, so 125 gives 130, 130 and
  // 150. The largest 16-bit input guards against wrapping during rounding.
  const Tempo cases[] = {
      {0, 50, 50, 100},        {54, 50, 50, 100},      {55, 60, 60, 100},     {124, 120, 120, 100},
      {125, 130, 130, 150},    {244, 240, 240, 250},   {246, 250, 250, 250},  {274, 270, 250, 250},
      {275, 280, 250, 300},    {596, 600, 250, 300},   {999, 600, 250, 300},  {65535, 600, 250, 300},
  };
  for (const auto& c : cases) {
    LifeStoryConfig cfg;
    cfg.road_tempo = cfg.reading_tempo = cfg.text_scale = c.in;
    LifeStoryConfig s = sanitize_life_story_config(cfg);
    EXPECT_EQ(s.road_tempo, c.road) << c.in;
    EXPECT_EQ(s.reading_tempo, c.reading) << c.in;
    EXPECT_EQ(s.text_scale, c.scale) << c.in;
  }
  LifeStoryConfig cfg;
  cfg.generations = 200;
  const std::string base(58, 'a');
  cfg.title_line = base;
  // The limit is 60 characters, so only the final two-byte letter is dropped, whole, leaving 62
  // bytes.
  cfg.title_line.append("\xC5\x82\xC3\xB3\xC5\xBA");  // 61 characters
  std::string kept = base;
  kept.append("\xC5\x82\xC3\xB3");
  cfg.end_line = "short";
  cfg.cards = false;
  cfg.follow_clear = true;
  LifeStoryConfig s = sanitize_life_story_config(cfg);
  EXPECT_EQ(s.generations, 3);
  EXPECT_EQ(s.title_line, kept);
  EXPECT_EQ(s.end_line, "short");
  EXPECT_FALSE(s.opening_card);
  EXPECT_FALSE(s.legacy_card);
  EXPECT_EQ(s.end_card, EndCardMode::Off);
  EXPECT_EQ(s.follow_target, FollowTarget::Clear);
  EXPECT_FALSE(s.cards);
  EXPECT_FALSE(s.follow_clear);
  // Sanitising twice must change nothing more.
  EXPECT_EQ(sanitize_life_story_config(s), s);
}

}  // namespace

}  // namespace life_story_test
