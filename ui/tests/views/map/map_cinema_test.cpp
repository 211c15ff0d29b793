// The film's timing from a month onward, read from its plan.
#include <gtest/gtest.h>

#include <chrono>
#include <limits>

#include "gui/views/map/cinema.hpp"

namespace corvane::ui {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr std::int32_t kCinemaMin = std::numeric_limits<std::int32_t>::min();

StoryTimes cinema_times(std::int64_t roll_ms, std::int64_t dwell_ms, std::int64_t approach_ms, std::int64_t beat_ms,
                        std::uint32_t stops = 1) {
  return {milliseconds(roll_ms), milliseconds(dwell_ms), milliseconds(approach_ms), FilmTime{0},
          milliseconds(beat_ms), stops};
}

// Three steps at months 10, 20, 30, each with its frames, and a tail.
StoryPlan cinema_plan() {
  StoryPlan p;
  const std::int32_t months[] = {10, 20, 30};
  for (int i = 0; i < 3; ++i) {
    p.steps.push_back({months[i], cinema_times(360, 1000, 500, 180)});
    p.step_months.push_back(months[i]);
    p.step_frames.push_back({months[i] - 6, months[i] - 3, months[i] - 1, months[i]});
    p.step_timings.push_back({{"a", milliseconds(500), seconds(1), FilmTime{0}}});
    p.step_flights.push_back(FilmTime{0});
    p.step_zoom_outs.push_back(FilmTime{0});
  }
  p.tail_frames = {32, 34, 36, 38};
  p.tail = cinema_times(360, 0, 0, 120, 0);
  return p;
}

TEST(MapCinema, EmptyPlan) {
  const StoryTiming t = compute_story_plan(StoryPlan{}, kCinemaMin, false, 0, 1, true);
  EXPECT_EQ(t, StoryTiming{});
  EXPECT_EQ(story_film_length(t), FilmTime{0});
}

TEST(MapCinema, WholeFilmAndPartialRolls) {
  const StoryPlan p = cinema_plan();
  const StoryTiming all = compute_story_plan(p, kCinemaMin, false, 0, 1, true);
  EXPECT_TRUE(all.windows.empty());
  EXPECT_EQ(all.times.stops, 3u);
  // Three steps of 0.36 + 1 + 0.5 + 0.18 s and the tail's 0.36 + 0.12 s.
  EXPECT_EQ(story_film_length(all), milliseconds(3 * 2040 + 480));
  // Inside the tail: two frames after 34, a roll of one tick.
  EXPECT_EQ(compute_story_plan(p, 34, false, 0, 1, true).times.roll, milliseconds(120));
  EXPECT_EQ(compute_story_plan(p, 38, false, 0, 1, true).times.roll, FilmTime{0});
  // Inside step 20's frames: 2 of 4 frames left.
  const StoryTiming mid = compute_story_plan(p, 17, false, 0, 1, true);
  EXPECT_EQ(mid.times.roll, milliseconds(360 + 120 + 360));
  EXPECT_EQ(mid.times.stops, 2u);
  // Windows when asked for.
  EXPECT_FALSE(compute_story_plan(p, kCinemaMin, false, 0, 1, false).windows.empty());
  // Grouped: the tail's roll does not count, each group one stop, roll 0.
  const StoryTiming grouped = compute_story_plan(p, kCinemaMin, false, 0, 12, true);
  EXPECT_EQ(grouped.times.roll, FilmTime{0});
  EXPECT_EQ(grouped.times.stops, 2u);  // {10, 20} and {30}
  // A replay of the stops in (0, 20] as one.
  const StoryTiming replay = compute_story_plan(p, 20, true, 0, 1, true);
  EXPECT_EQ(replay.times.stops, 2u);
}

TEST(MapCinema, LegacyTicksTies) {
  StoryPlan p;
  p.legacy_ticks = {{5, {{seconds(2), FilmTime{0}}}}, {6, {{seconds(1), FilmTime{0}}, {seconds(1), seconds(1)}}}};
  const StoryTiming t = tail_timing(p, kCinemaMin, false);
  // The later of the two equal ticks: its windows.
  ASSERT_EQ(t.windows.size(), 3u);
  EXPECT_EQ(t.windows[2], (FadeWindow{seconds(1), seconds(1)}));
  EXPECT_EQ(t.times.approach, seconds(2));
  EXPECT_EQ(t.times.fade, seconds(1));
  EXPECT_EQ(t.times.beat, milliseconds(60));
  EXPECT_EQ(tail_timing(p, 6, true).times, StoryTimes{});
}

TEST(MapCinema, RangeWinnersAndZoomOuts) {
  StoryPlan p;
  p.steps = {{10, cinema_times(0, 0, 0, 180)}, {11, cinema_times(0, 0, 0, 180)}};
  p.step_months = {10, 11};
  p.step_timings = {{{"b", seconds(1), seconds(1), FilmTime{0}}, {"a", seconds(2), FilmTime{0}, FilmTime{0}}},
                    {{"b", milliseconds(500), FilmTime{0}, milliseconds(100)}}};
  p.step_flights = {milliseconds(300), FilmTime{0}};
  p.step_zoom_outs = {FilmTime{0}, FilmTime{0}};
  // b sums 1.5 s arrival + 1 s dwell, a 2 s: b wins; its windows only.
  const StoryTiming r = range_timing(p, 0, 2, false);
  EXPECT_EQ(r.times.approach, milliseconds(1500 + 300));
  EXPECT_EQ(r.times.dwell, seconds(1));
  EXPECT_EQ(r.windows, (std::vector<FadeWindow>{{seconds(1), FilmTime{0}},
                                                {milliseconds(500), milliseconds(100)},
                                                {milliseconds(300), FilmTime{0}},
                                                {FilmTime{0}, FilmTime{0}}}));
  // A tie (b 1 s + 1 s, a 2 s) goes to the key that sorts later.
  p.step_timings[1].clear();
  p.step_timings[1].push_back({"a", FilmTime{0}, FilmTime{0}, FilmTime{0}});
  EXPECT_EQ(range_timing(p, 0, 2, true).times.approach, milliseconds(1000 + 300));
  p.step_timings[0][1].key = "c";  // now c (2 s) ties with b and sorts later
  EXPECT_EQ(range_timing(p, 0, 2, true).times.approach, milliseconds(2000 + 300));
  // Zoom-outs: shorter than the arrival adds nothing; longer moves time
  // from dwell to approach.
  p.step_timings = {{{"a", seconds(1), seconds(2), FilmTime{0}}}, {}};
  p.step_zoom_outs = {milliseconds(500), FilmTime{0}};
  EXPECT_EQ(range_timing(p, 0, 1, true).times.dwell, seconds(2));
  p.step_zoom_outs = {milliseconds(2500), FilmTime{0}};
  const StoryTiming z = range_timing(p, 0, 1, true);
  EXPECT_EQ(z.times.dwell, milliseconds(500));
  EXPECT_EQ(z.times.approach, milliseconds(1000 + 300 + 1500));
  EXPECT_EQ(range_timing(p, 2, 2, true), StoryTiming{});
}

TEST(MapCinema, AppendAndOverflow) {
  StoryTiming a;
  a.times.approach = seconds(1);
  StoryTiming b;
  b.times.approach = seconds(2);
  EXPECT_TRUE(append_timing(a, b).windows.empty());
  b.windows = {{seconds(2), FilmTime{0}}};
  EXPECT_EQ(append_timing(a, b).windows,
            (std::vector<FadeWindow>{{seconds(1), FilmTime{0}}, {seconds(2), FilmTime{0}}}));
  StoryTiming huge;
  huge.times.roll = FilmTime::max();
  EXPECT_FALSE(story_film_length(append_timing(huge, huge)));
  huge.times.beat = seconds(1);
  EXPECT_FALSE(story_film_length(huge));
}

}  // namespace
}  // namespace corvane::ui
