// The film plan: the film simulated at unit pace over real layouts.
#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <memory>

#include "gui/views/map/cinema.hpp"
#include "gui/views/map/layout/held.hpp"
#include "gui/views/map/order.hpp"
#include "gui/views/map/tempo/plan.hpp"
#include "film_fixture.hpp"

namespace corvane::ui {
namespace {

using film_testing::expect_film_plan_invariants;
using film_testing::film_story_geometry;
using std::chrono::milliseconds;

MapLayoutRequest story_plan_options(std::int32_t year, std::uint8_t month) {
  MapLayoutRequest r;
  r.year = year;
  r.month = month;
  r.life_story = true;
  return r;
}

StorySwitches story_plan_switches() {
  StorySwitches sw;
  sw.trails = true;
  sw.captions = true;
  sw.zoom = 2;
  return sw;
}

TEST(MapStoryPlan, AtTheEndNothingPlays) {
  const MapGeometry g = film_story_geometry();
  const std::int32_t end = month_number(1900, 12);
  const StoryPlan p = build_story_plan(g, story_plan_options(1901, 1), std::string("a"), end, story_plan_switches(), 0,
                                       std::nullopt, 0, false, MapCamera{}, 0);
  EXPECT_TRUE(p.steps.empty());
  EXPECT_TRUE(p.tail_frames.empty());
  EXPECT_EQ(p.tail, StoryTimes{});
}

// The film hands its prepared layout to the plan: the plan is the one it
// makes alone, and a record made for another request is not used.
TEST(MapStoryPlan, AGivenPreparedLayoutGivesTheSamePlan) {
  const auto g = std::make_shared<const MapGeometry>(film_story_geometry());
  const std::int32_t end = month_number(1900, 12);
  MapCamera cam;
  cam.zoom = 2;
  cam.stage = Stage{tk::Rect(0, 0, 800, 600), {800, 600}, {2000, 1000}};
  const std::optional<LegacyHold> hold = LegacyHold::of(5, true);
  for (const std::uint8_t legacy : {std::uint8_t{0}, std::uint8_t{2}}) {
    const MapLayoutRequest at = story_plan_options(1850, 1);
    const StoryPlan alone =
        build_story_plan(*g, at, std::string("a"), end, story_plan_switches(), legacy, hold, 3, false, cam, 0);
    MapLayoutRequest other = at;
    other.hidden_groups = {4};
    for (const auto& prepared : {prepare_map_layout(g, at), prepare_map_layout(g, other)}) {
      const StoryPlan with = build_story_plan(*g, at, std::string("a"), end, story_plan_switches(), legacy, hold, 3,
                                              false, cam, 0, prepared);
      EXPECT_EQ(with, alone) << int(legacy);
    }
  }
}

TEST(MapStoryPlan, StopsFramesAndTail) {
  const MapGeometry g = film_story_geometry();
  const std::int32_t end = month_number(1900, 12);
  MapCamera cam;
  cam.zoom = 2;
  cam.stage = Stage{tk::Rect(0, 0, 800, 600), {800, 600}, {2000, 1000}};
  const StoryPlan p = build_story_plan(g, story_plan_options(1850, 1), std::string("a"), end, story_plan_switches(), 0,
                                       std::nullopt, 0, false, cam, 0);
  expect_film_plan_invariants(p);
  ASSERT_GE(p.steps.size(), 3u);
  // The focus person's moves are stops; each step's last frame is its month.
  for (std::size_t i = 0; i < p.steps.size(); ++i) EXPECT_EQ(p.step_frames[i].back(), p.steps[i].month);
  EXPECT_TRUE(std::find(p.step_months.begin(), p.step_months.end(), month_number(1870, 7)) != p.step_months.end());
  // After the last stop the frames run to the end: the tail.
  if (!p.tail_frames.empty()) {
    EXPECT_EQ(p.tail_frames.back(), end);
    EXPECT_EQ(p.tail.beat, milliseconds(120));
  }
  // The same input plans the same film.
  const StoryPlan again = build_story_plan(g, story_plan_options(1850, 1), std::string("a"), end,
                                           story_plan_switches(), 0, std::nullopt, 0, false, cam, 0);
  EXPECT_EQ(again, p);
  const StoryTiming t = compute_story_plan(p, std::numeric_limits<std::int32_t>::min(), false, 0, 1, true);
  ASSERT_TRUE(story_film_length(t));
  EXPECT_GT(*story_film_length(t), FilmTime{0});
  // Trails off: no travel, arrivals from the markers alone.
  StorySwitches off = story_plan_switches();
  off.trails = false;
  const StoryPlan still = build_story_plan(g, story_plan_options(1850, 1), std::string("a"), end, off, 0,
                                           std::nullopt, 0, false, cam, 0);
  expect_film_plan_invariants(still);
  EXPECT_EQ(still.steps.size(), p.steps.size());
}

TEST(MapStoryPlan, LegacyHoldWithTheCard) {
  const MapGeometry g = film_story_geometry();
  const std::int32_t end = month_number(1900, 12);
  const LegacyHold hold = LegacyHold::of(5, true);
  const StoryPlan p = build_story_plan(g, story_plan_options(1850, 1), std::string("a"), end, story_plan_switches(), 2,
                                       hold, 3, false, MapCamera{}, 0);
  expect_film_plan_invariants(p);
  if (p.has_legacy_hold) {
    ASSERT_TRUE(p.legacy_hold_mark);
    // 1.7 s + 0.12 s + ticks × 0.12 s: at least the card and one tick.
    EXPECT_GE(p.legacy_hold_mark->second, milliseconds(1700 + 120 + 120));
    for (FilmTime z : p.step_zoom_outs) EXPECT_EQ(z, FilmTime{0});
  }
  // Whole story: no hold, no zoom-out.
  StorySwitches whole = story_plan_switches();
  whole.whole_story = true;
  const StoryPlan w = build_story_plan(g, story_plan_options(1850, 1), std::string("a"), end, whole, 2, hold, 3,
                                       false, MapCamera{}, 0);
  expect_film_plan_invariants(w);
  for (FilmTime z : w.step_zoom_outs) EXPECT_EQ(z, FilmTime{0});
}

}  // namespace
}  // namespace corvane::ui
