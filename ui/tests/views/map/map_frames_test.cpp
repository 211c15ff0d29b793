// The frames of the map film between its stops.
#include <gtest/gtest.h>

#include <vector>

#include "gui/views/map/playback/frames.hpp"

namespace corvane::ui {
namespace {

// Months are counted from year 0, twelve to a year, so 1900 begins at 22800. The film halts at
// `stops`, while `all` also holds the moments between them, which decide how many frames a stretch
// gets.
MapLayout frames_layout(std::vector<std::int32_t> stops, std::vector<std::int32_t> all, std::int32_t first_year = 0) {
  MapLayout l;
  l.root_stops = std::move(stops);
  l.appearance_moments = std::move(all);
  l.min_year = first_year;
  return l;
}

// Every frame month from `current` until a stop or the end.
std::vector<std::int32_t> frames_walk(const MapLayout& l, std::int32_t current, std::int32_t end, std::int32_t mpf,
                                      float density = 1, const std::optional<LegacyHold>& hold = std::nullopt) {
  // `start` stays fixed while `current` moves on. The last argument of the call is true, so a walk
  // beginning on a stop leaves it instead of reporting it again. The guard ends a walk that would
  // never reach a stop.
  std::vector<std::int32_t> out;
  const std::int32_t start = current;
  for (int guard = 0; guard < 1000; ++guard) {
    const FrameStep r = next_frame_month(false, l, current, start, end, mpf, density, 1, hold, true);
    out.push_back(r.month);
    if (r.at_stop || !r.more) break;
    current = r.month;
  }
  return out;
}

// Both ends plus n moments strictly between them, spread by integer division: from 100 to 120 with
// n = 12 gives 101, 102, 104 and so on up to 118.
std::vector<std::int32_t> frames_with_events(std::int32_t from, std::int32_t to, int n) {
  std::vector<std::int32_t> all = {from};
  for (int i = 0; i < n; ++i) all.push_back(from + 1 + i * (to - from - 1) / std::max(n, 1));
  all.push_back(to);
  std::sort(all.begin(), all.end());
  return all;
}

TEST(MapFrames, StartRules) {
  // A first stop six months into the first year is the start itself. One twelve months in, or a
  // film of the whole story, starts at 1900 × 12 = 22800.
  EXPECT_EQ(film_start_month(frames_layout({22806}, {22806}, 1900), false), 22806);
  EXPECT_EQ(film_start_month(frames_layout({22812}, {22812}, 1900), false), 22800);
  EXPECT_EQ(film_start_month(frames_layout({22806}, {22806}, 1900), true), 22800);
  const MapLayout l = frames_layout({100, 120}, {100, 110, 120});
  // With the last argument false the stop at 100 is reported before any month passes; with true,
  // as after a resume, it is not a stop again.
  EXPECT_EQ(next_frame_month(false, l, 100, 100, 200, 1, 1, 1, std::nullopt, false), (FrameStep{100, true, true}));
  EXPECT_TRUE(start_is_stop(false, l, 100, 100, false));
  EXPECT_FALSE(start_is_stop(false, l, 100, 100, true));
  // 110 is a moment but not a root stop, so it counts only when the first argument is true.
  EXPECT_FALSE(start_is_stop(false, l, 110, 110, false));
  EXPECT_TRUE(start_is_stop(true, l, 110, 110, false));
  // The flag says whether the end lies beyond the last stop: true for 200 after 120, false when
  // the end is that stop or there are no stops.
  EXPECT_EQ(last_story_stop(l, 200), (std::pair<bool, std::int32_t>{true, 120}));
  EXPECT_EQ(last_story_stop(l, 120), (std::pair<bool, std::int32_t>{false, 120}));
  EXPECT_FALSE(last_story_stop(frames_layout({}, {}), 10).first);
}

TEST(MapFrames, StretchGrids) {
  // 20 months, no events between: 8 frames on the ceil grid.
  const MapLayout quiet = frames_layout({100, 120}, {100, 120});
  // Twenty months in eight frames are 2.5 months each, rounded up: 102.5 gives 103, 105 stays,
  // 107.5 gives 108, and the eighth lands exactly on the stop.
  EXPECT_EQ(frames_walk(quiet, 100, 300, 1), (std::vector<std::int32_t>{103, 105, 108, 110, 113, 115, 118, 120}));
  EXPECT_TRUE(next_frame_month(false, quiet, 118, 100, 300, 1, 1, 1, std::nullopt, true).at_stop);
  // 12 events between: 12 frames.
  EXPECT_EQ(frames_walk(frames_layout({100, 120}, frames_with_events(100, 120, 12)), 100, 300, 1).size(), 12u);
  // 100 months with 40 events: 32 frames, 40 on the last stretch.
  EXPECT_EQ(frames_walk(frames_layout({100, 200}, frames_with_events(100, 200, 40)), 100, 300, 1).size(), 32u);
  // With no stop after 100 the stretch runs to the end at 200, and the same 40 events now get a
  // frame each.
  const std::vector<std::int32_t> last = frames_walk(frames_layout({100}, frames_with_events(100, 200, 40)), 100, 200, 1);
  EXPECT_EQ(last.size(), 40u);
  EXPECT_EQ(last.back(), 200);
  EXPECT_FALSE(next_frame_month(false, frames_layout({100}, {100}), 199, 100, 200, 1, 1, 1, std::nullopt, true).more);
  // 12 months a frame: 2 frames, never less than 12 months apart.
  EXPECT_EQ(frames_walk(quiet, 100, 300, 12), (std::vector<std::int32_t>{112, 120}));
  // Density 0: one frame; 0.5 of 8: five.
  EXPECT_EQ(frames_walk(quiet, 100, 300, 1, 0), (std::vector<std::int32_t>{120}));
  EXPECT_EQ(frames_walk(quiet, 100, 300, 1, 0.5f).size(), 5u);
}

TEST(MapFrames, GroupsAndTheLegacyPart) {
  const MapLayout l = frames_layout({100, 105, 130}, {100, 105, 130});
  // The next stop after 99 is 100, and the 12 month group opened there also takes in 105 but not
  // 130, so the film goes straight to 105.
  EXPECT_EQ(next_frame_month(false, l, 99, 0, 300, 1, 1, 12, std::nullopt, true), (FrameStep{105, true, true}));
  const std::vector<std::int32_t> keys = {100, 105, 130};
  EXPECT_EQ(next_key_month(keys, 99, 300, 12, false, 0), 105);
  EXPECT_EQ(next_key_month(keys, 99, 300, 12, true, 102), 100);  // stops at the legacy start
  EXPECT_EQ(next_key_month(keys, 102, 300, 12, true, 100), 105);  // the first key after it alone
  // Nothing lies after the last key, and in the next check nothing lies before the end, so there
  // is no month to go to.
  EXPECT_EQ(next_key_month(keys, 130, 300, 12, false, 0), std::nullopt);
  EXPECT_EQ(next_key_month(keys, 99, 99, 12, false, 0), std::nullopt);

  // In the legacy part: the hold's 15 frames whatever the density.
  MapLayout legacy = frames_layout({100}, {100, 150, 200});
  const LegacyHold hold{FilmTime{0}, 15};
  // 100 is the only root stop, so the walk to 200 is all legacy part. On an ordinary stretch
  // density 0 leaves a single frame; here both densities must give 15.
  EXPECT_EQ(frames_walk(legacy, 100, 200, 1, 1, hold).size(), 15u);
  EXPECT_EQ(frames_walk(legacy, 100, 200, 1, 0, hold).size(), 15u);
}

}  // namespace
}  // namespace corvane::ui
