// The jump into the legacy part, animated as new legs, flashes and markers.
#include <gtest/gtest.h>

#include <chrono>

#include "gui/views/map/segment.hpp"

namespace corvane::ui {
namespace {

using std::chrono::milliseconds;

const Instant kSegmentT0 = Instant{} + std::chrono::hours(40);

MapRoute segment_route(const std::string& id, MapRole role, std::vector<RoutePoint> points) {
  MapRoute r;
  r.person_id = id;
  r.role = role;
  r.points = std::move(points);
  return r;
}

StorySwitches segment_switches() {
  StorySwitches sw;
  sw.trails = true;
  sw.zoom = 1;
  sw.speed = 1;
  return sw;
}

TEST(MapLegacySegments, NewSectionsBecomeLegs) {
  MapLayout before;
  before.routes = {segment_route("F", MapRole::focus(), {{1900, 0, 1, 0}, {1901, 100, 1, 0}})};
  before.root_stops = {1900 * 12};
  MapLayout after = before;
  after.routes[0].points.push_back({1902, 200, 1, 0});  // the focus person's: never animated
  after.routes.push_back(segment_route("D", MapRole::descendant(1, 0),
                                       {{1910, 0, 1, 0}, {1911, 0, 1, 2400}, {1912, 5, 1, 2400}, {1920, 1990, 1, 2400},
                                        {1921, 10, 1, 2400}}));
  LaidOutEvent at_end;
  at_end.person_id = "D";
  at_end.year = 1911;
  at_end.month = 1;
  at_end.y = 2400;
  LaidOutEvent other = at_end;
  other.x = 1;  // not exactly the leg's end: a flash
  after.events = {at_end, other};

  std::optional<RouteRun> slot;
  RouteRun& run = RouteRun::get_or_start(slot, kSegmentT0);
  LegacySegmentContext ctx;
  ctx.layout = &after;
  ctx.film_start = 1900 * 12;
  ctx.end = 1930 * 12;
  build_legacy_segments(run, kSegmentT0, before, after, 1930 * 12, segment_switches(), ctx);
  ASSERT_TRUE(run.run_map);
  EXPECT_FALSE(run.run_map->legacy);
  EXPECT_FALSE(run.run_map->deadline);
  ASSERT_EQ(run.legs.size(), 4u);
  for (const RouteLeg& l : run.legs) EXPECT_EQ(l.person, "D");
  EXPECT_EQ(run.legs[0].travel, milliseconds(1980));  // 2,400 units at zoom 1 and speed 1
  EXPECT_EQ(run.legs[0].travel_floor, milliseconds(300));
  EXPECT_EQ(run.legs[1].travel, FilmTime{0});            // 5 units
  EXPECT_EQ(run.legs[3].travel, milliseconds(450));  // 1990 → 10 wraps to 20 units, not 1,980
  // Chained: each starts once the one before has arrived.
  EXPECT_EQ(run.legs[1].start, run.legs[0].start + run.legs[0].travel);
  EXPECT_GE(run.legs[2].start, run.legs[1].start + run.legs[1].travel);
  ASSERT_EQ(run.flashes.size(), 1u);
  EXPECT_EQ(run.flashes[0].month, 1911 * 12);
  for (const RouteMarker& mk : run.markers) EXPECT_EQ(mk.spare, 1);
  const std::size_t markers = run.markers.size();
  EXPECT_EQ(markers, 4u);  // 1911, 1912, 1920, 1921

  // Again: nothing new but the time map; the markers keep their first.
  const RouteRun copy = run;
  build_legacy_segments(run, kSegmentT0 + milliseconds(500), after, after, 1930 * 12, segment_switches(), ctx);
  EXPECT_EQ(run.legs, copy.legs);
  EXPECT_EQ(run.markers, copy.markers);
  EXPECT_EQ(run.run_map->start, milliseconds(500));

  // With a time left the non-legacy map gets a deadline 0.51 s earlier.
  ctx.time_left = milliseconds(2000);
  build_legacy_segments(run, kSegmentT0, after, after, 1930 * 12, segment_switches(), ctx);
  EXPECT_EQ(run.run_map->deadline, milliseconds(1490));
}

}  // namespace
}  // namespace corvane::ui
