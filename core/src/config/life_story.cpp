/*
 * Folds two older switches into the current life-story fields and brings numbers and text lines
 * into their limits.
 */
#include "config/life_story.hpp"

#include <algorithm>

#include "text.hpp"

namespace corvane {

namespace {

// Clamped, rounded half up to a multiple of `step`, clamped again at the top.
std::uint16_t clamp_round(std::uint16_t v, unsigned lo, unsigned hi, unsigned step) {
  unsigned x = std::clamp<unsigned>(v, lo, hi);
  // With step 10, 64 gives 69 / 10 * 10 = 60 and 65 gives 70. The final min matters when `hi` is
  // not a multiple of `step`.
  x = (x + step / 2) / step * step;
  return static_cast<std::uint16_t>(std::min(x, hi));
}

}  // namespace

void settle_older_life_story_switches(LifeStoryConfig& c) {
  // An unset switch does not equal true, and a target other than Centre is kept.
  if (c.follow_clear == true && c.follow_target == FollowTarget::Centre) c.follow_target = FollowTarget::Clear;
  c.follow_clear.reset();
  if (c.cards == false) {
    c.opening_card = false;
    c.end_card = EndCardMode::Off;
    c.legacy_card = false;
  }
  // Once unset, the switch cannot override the card fields again on a later call.
  c.cards.reset();
}

LifeStoryConfig sanitize_life_story_config(LifeStoryConfig c) {
  settle_older_life_story_switches(c);
  c.generations = std::min<std::uint8_t>(c.generations, 3);
  c.road_tempo = clamp_round(c.road_tempo, 50, 600, 10);
  c.reading_tempo = clamp_round(c.reading_tempo, 50, 250, 10);
  c.text_scale = clamp_round(c.text_scale, 100, 300, 50);
  c.title_line = std::string(text::take_chars(c.title_line, 60));
  c.end_line = std::string(text::take_chars(c.end_line, 60));
  return c;
}

}  // namespace corvane
