// The route run's film clock and its two completion tests.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "gui/views/map/tempo.hpp"

namespace corvane::ui {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// Ten hours past the clock's zero leaves room for an instant before the run's origin without going
// negative.
const Instant kTempoT0 = Instant{} + std::chrono::hours(10);

// min_end serves as the mark of the first run: had the second call started afresh, origin would
// have moved on by 9 s and min_end would have lost its 3 s.
TEST(MapRouteRun, GetOrStartKeepsAnExistingRun) {
  std::optional<RouteRun> slot;
  RouteRun& run = RouteRun::get_or_start(slot, kTempoT0);
  EXPECT_EQ(run.origin, kTempoT0);
  EXPECT_EQ(run.hold_until, kTempoT0);
  EXPECT_TRUE(run.legs.empty());
  EXPECT_FALSE(run.run_map);
  run.min_end = seconds(3);
  RouteRun& again = RouteRun::get_or_start(slot, kTempoT0 + seconds(9));
  EXPECT_EQ(again.origin, kTempoT0);
  EXPECT_EQ(again.min_end, seconds(3));
}

TEST(MapRouteRun, FilmTimeStopsWhilePausedAndHeld) {
  std::optional<RouteRun> slot;
  RouteRun& run = RouteRun::get_or_start(slot, kTempoT0);
  // A moment before the origin is clamped to zero, so film time is never negative here.
  EXPECT_EQ(film_time(run, kTempoT0 - seconds(1)), FilmTime{0});
  EXPECT_EQ(film_time(run, kTempoT0 + seconds(2)), seconds(2));
  // A pause caps the clock and does not freeze it at one value: 30 s reads as 3 s, but 1 s, before
  // the pause, still reads as 1 s.
  run.paused_at = kTempoT0 + seconds(3);
  EXPECT_EQ(film_time(run, kTempoT0 + seconds(30)), seconds(3));
  EXPECT_EQ(film_time(run, kTempoT0 + seconds(1)), seconds(1));
  // The pause is cleared first, so that the readings below depend on the hold alone. A hold is a
  // floor: 1 s is lifted to 5 s, while 7 s is past it and stays.
  run.paused_at.reset();
  run.hold_until = kTempoT0 + seconds(5);
  EXPECT_EQ(film_time(run, kTempoT0 + seconds(1)), seconds(5));
  EXPECT_EQ(film_time(run, kTempoT0 + seconds(7)), seconds(7));
}

TEST(MapRouteRun, LegTimes) {
  RouteLeg leg;
  leg.start = seconds(1);
  leg.travel = seconds(2);
  leg.arrival_beat = milliseconds(300);
  leg.dwell = seconds(1);
  EXPECT_EQ(leg_arrival(leg), seconds(3));
  EXPECT_EQ(leg_end(leg), milliseconds(4300));
  // not_before can only delay the arrival: the later of 1 + 2 = 3 s and 5 s wins. The beat and the
  // dwell then follow from the new arrival, giving 5.3 s and 6.3 s.
  leg.not_before = seconds(5);
  EXPECT_EQ(leg_arrival(leg), seconds(5));
  EXPECT_EQ(leg_done_at(leg), milliseconds(5300));
  EXPECT_EQ(leg_end(leg), milliseconds(6300));
}

// One run is used throughout, and each part removes what it added, because anything left behind
// would hold back the checks after it.
TEST(MapRouteRun, DoneAndFinished) {
  std::optional<RouteRun> slot;
  RouteRun& run = RouteRun::get_or_start(slot, kTempoT0);
  EXPECT_TRUE(run_done(run, kTempoT0));
  EXPECT_TRUE(run_finished(run, kTempoT0));

  // A side leg holds only run_finished, until its done-at.
  RouteLeg side;
  // With start left at zero, the done-at is 1 + 1 = 2 s and the end, after the dwell, is 7 s.
  side.travel = seconds(1);
  side.arrival_beat = seconds(1);
  side.dwell = seconds(5);
  run.legs.push_back(side);
  EXPECT_TRUE(run_done(run, kTempoT0));
  EXPECT_FALSE(run_finished(run, kTempoT0 + milliseconds(1999)));
  EXPECT_TRUE(run_finished(run, kTempoT0 + seconds(2)));
  // As a story leg it is done only at its end.
  run.legs[0].story = 1;
  EXPECT_FALSE(run_done(run, kTempoT0 + seconds(2)));
  EXPECT_TRUE(run_done(run, kTempoT0 + seconds(7)));
  // ... unless it was placed on a fresh time map.
  run.legs[0].mapped = 1;
  EXPECT_TRUE(run_done(run, kTempoT0 + seconds(2)));
  run.legs.clear();

  // A story marker counts its pause, 1 + 1 + 2 = 4 s; outside the story it is over after its beat,
  // at 2 s.
  RouteMarker stop;
  stop.at = seconds(1);
  stop.beat = seconds(1);
  stop.pause = seconds(2);
  stop.in_story = 1;
  run.markers.push_back(stop);
  EXPECT_FALSE(run_done(run, kTempoT0 + milliseconds(3999)));
  EXPECT_TRUE(run_finished(run, kTempoT0 + seconds(4)));
  run.markers[0].in_story = 0;
  EXPECT_FALSE(run_finished(run, kTempoT0 + milliseconds(1999)));
  EXPECT_TRUE(run_finished(run, kTempoT0 + seconds(2)));
  run.markers.clear();

  // The flash begins at 1 s and holds the run for 450 ms more.
  run.flashes.push_back({"p", 10, seconds(1)});
  EXPECT_FALSE(run_finished(run, kTempoT0 + milliseconds(1449)));
  EXPECT_TRUE(run_finished(run, kTempoT0 + milliseconds(1450)));
  run.flashes.clear();

  run.min_end = seconds(3);
  EXPECT_FALSE(run_done(run, kTempoT0 + milliseconds(2999)));
  EXPECT_TRUE(run_done(run, kTempoT0 + seconds(3)));
  run.min_end = FilmTime{0};

  // A fixed-end run map: finished only at its end.
  FilmTimeMap map;
  // The end is 10 + 2 = 12 s of film time. Once legacy is false, the same map no longer holds the
  // run, even at time zero.
  map.from = 0;
  map.to = 12;
  map.start = seconds(10);
  map.length = seconds(2);
  map.legacy = true;
  run.run_map = map;
  EXPECT_FALSE(run_finished(run, kTempoT0 + milliseconds(11900)));
  EXPECT_TRUE(run_finished(run, kTempoT0 + seconds(12)));
  run.run_map->legacy = false;
  EXPECT_TRUE(run_finished(run, kTempoT0));
}

TEST(MapRouteRun, PausedRunIsNotFinishedByWallTime) {
  std::optional<RouteRun> slot;
  RouteRun& run = RouteRun::get_or_start(slot, kTempoT0);
  RouteLeg leg;
  leg.travel = seconds(4);
  run.legs.push_back(leg);
  // Film time stays at 1 s, short of the 4 s the leg travels, however late the wall clock is.
  run.paused_at = kTempoT0 + seconds(1);
  EXPECT_FALSE(run_finished(run, kTempoT0 + seconds(60)));
}

}  // namespace
}  // namespace corvane::ui
