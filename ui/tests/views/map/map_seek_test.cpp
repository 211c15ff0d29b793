// Seeking the map: eras, the focus position, relayout and the focus flight.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "gui/views/map/playback/seek.hpp"

namespace corvane::ui {
namespace {

// A fixed start time, so the flights do not depend on the clock.
const Instant kSeekT0 = Instant{} + std::chrono::hours(50);

TEST(MapSeek, Eras) {
  const std::vector<EraSpan> eras = {{1900, 1950}, {1920, 1930}};
  // Both eras cover 1925; the shorter one, 10 years against 50, wins.
  EXPECT_EQ(covering_era(eras, 1925), (EraSpan{1920, 1930}));
  EXPECT_EQ(covering_era(eras, 1910), (EraSpan{1900, 1950}));
  EXPECT_FALSE(covering_era(eras, 1960));
  EXPECT_FALSE(era_changed(eras, 1901, 1910));  // the same era
  EXPECT_TRUE(era_changed(eras, 1910, 1925));
  EXPECT_TRUE(era_changed(eras, 1940, 1960));  // into no era
  // No era before and none after counts as no change.
  EXPECT_FALSE(era_changed(eras, 1960, 1970));
  const std::vector<EraSpan> ties = {{1900, 1910}, {1905, 1915}};
  // Both span 10 years, so the first in the list is taken.
  EXPECT_EQ(covering_era(ties, 1907), (EraSpan{1900, 1910}));
}

TEST(MapSeek, FocusPositionAndRunFit) {
  MapLayout l;
  l.world_w = 2000;
  l.world_h = 1000;
  LaidOutEvent late, early;
  late.person_id = early.person_id = "p";
  late.year = 1900;
  late.x = 5;
  early.year = 1900;
  early.month = 0;  // an unknown month comes first
  early.x = 7;
  late.month = 3;
  // The later event is put first, so taking the front of the list would give 5 and not 7.
  l.events = {late, early};
  EXPECT_EQ(find_focus_position(l, std::string("p")), (tk::Point{7, 0}));
  EXPECT_FALSE(find_focus_position(l, std::nullopt));
  EXPECT_FALSE(find_focus_position(l, std::string("q")));
  MapRoute r;
  r.person_id = "p";
  r.points = {{1890, 100, 1, 50}, {1900, 200, 3, 60}};
  l.routes = {r};
  // Once the person has a route, its first point is used and the events are passed over.
  EXPECT_EQ(find_focus_position(l, std::string("p")), (tk::Point{100, 50}));

  RouteRun run;
  // A run without legs fits any layout, even an empty one.
  EXPECT_TRUE(route_run_fits_layout(run, MapLayout{}));
  RouteLeg leg;
  leg.person = "p";
  leg.segment = 0;
  // Months count as year × 12 + month − 1, so this is March 1900, 22802: the month of point 1,
  // where segment 0 ends.
  leg.month = 1900 * 12 + 2;
  run.legs = {leg};
  EXPECT_TRUE(route_run_fits_layout(run, l));
  EXPECT_FALSE(route_run_fits_layout(run, MapLayout{}));
  // One month later than that point, so the run belongs to another layout.
  run.legs[0].month += 1;
  EXPECT_FALSE(route_run_fits_layout(run, l));
  run.legs[0].month -= 1;
  // The month is right again; segment 1 would need a third point.
  run.legs[0].segment = 1;
  EXPECT_FALSE(route_run_fits_layout(run, l));
}

TEST(MapSeek, FocusFlightMargin) {
  MapLayout l;
  l.world_w = 2000;
  l.world_h = 1000;
  MapRoute r;
  r.person_id = "p";
  r.points = {{1890, 1000, 1, 500}};  // the world's centre
  l.routes = {r};
  const tk::Size view{800, 600};
  // 40 px from the frame's edge is inside the 48 px margin: a flight.
  MapCamera cam;
  // Moves the focus 800 / 2 − 40 = 360 px off the centre, which leaves 40 px to the edge.
  cam.pan = {800.0f / 2 - 40, 0};
  EXPECT_TRUE(fly_to_focus(cam, l, std::string("p"), true, view, 1, kSeekT0));
  EXPECT_TRUE(cam.flight);
  // 100 px off the centre: already well inside.
  MapCamera near;
  // Leaves 400 − 100 = 300 px to the edge, far more than 48.
  near.pan = {100, 0};
  EXPECT_FALSE(fly_to_focus(near, l, std::string("p"), true, view, 1, kSeekT0));
  EXPECT_FALSE(fly_to_focus(near, l, std::string("p"), true, {0, 600}, 1, kSeekT0));
}

}  // namespace
}  // namespace corvane::ui
