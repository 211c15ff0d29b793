// Leg timing and the scheduling of new stop months into a route run.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "gui/views/map/order.hpp"
#include "gui/views/map/tempo/schedule.hpp"

namespace corvane::ui {
namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;
using std::chrono::seconds;

// Runs start well after the clock's zero, so a start stored as a clock time rather than an offset
// from the run's start would show: a leg scheduled 0.1 s into the run must read 100 ms.
const Instant kScheduleT0 = Instant{} + std::chrono::hours(20);

// The aggregate takes y last, after the fixed 1, so the order of the arguments is not the order of
// the fields.
RoutePoint sched_point(std::int32_t year, float x, float y = 0) { return {year, x, 1, y}; }

// The month is fixed at 1, so an event made for 1901 falls in month_number(1901, 1), the value the
// tests pass as a stop month. Fields not set here keep their defaults.
LaidOutEvent sched_event(const std::string& person, std::int32_t year, float x, float y = 0,
                         EventKind kind = EventKind::Residence) {
  LaidOutEvent e;
  e.person_id = person;
  e.year = year;
  e.month = 1;
  e.x = x;
  e.y = y;
  e.kind = static_cast<std::uint8_t>(kind);
  return e;
}

// A focus person F moving 0 → 240 → 480 in 1900, 1901, 1902, and a side
// person S moving in the same years.
MapLayout sched_layout() {
  // F steps 240 units twice; S steps 8 and then 240. At zoom 1 these are pixels, and 8 is the
  // shortest distance that still gets travel time, so S's first leg sits right on that limit.
  MapLayout l;
  MapRoute f;
  f.person_id = "F";
  f.role = MapRole::focus();
  f.points = {sched_point(1900, 0), sched_point(1901, 240), sched_point(1902, 480)};
  MapRoute s;
  s.person_id = "S";
  s.role = MapRole::partner(1, std::nullopt);
  s.points = {sched_point(1900, 1000, 500), sched_point(1901, 1008, 500), sched_point(1902, 1248, 500)};
  l.routes = {f, s};
  // Events follow route order: 0 to 2 are F's and 3 to 5 are S's. Tests index them directly, so
  // adding a route or point in front of these shifts what they check.
  for (const MapRoute& r : l.routes)
    for (const RoutePoint& p : r.points) l.events.push_back(sched_event(r.person_id, p.year, p.x, p.y));
  l.appearance_moments = {month_number(1900, 1), month_number(1901, 1), month_number(1902, 1)};
  l.root_stops = l.appearance_moments;
  return l;
}

// The baseline is zoom 1 and speed 1, where a 240 px leg takes 900 ms. Tests change single
// switches on their own copy.
StorySwitches sched_switches() {
  StorySwitches sw;
  sw.trails = true;
  sw.captions = true;
  sw.zoom = 1;
  sw.speed = 1;
  return sw;
}

// Segment n runs from the route's point n to point n + 1. The result points into run.legs, so it
// may dangle once another scheduling call adds legs; copy the leg to keep it across calls. It is
// null when no such leg was scheduled, and most callers dereference it unchecked.
const RouteLeg* sched_leg(const RouteRun& run, const std::string& person, std::uint64_t segment) {
  for (const RouteLeg& l : run.legs)
    if (l.person == person && l.segment == segment) return &l;
  return nullptr;
}

// Pace scales the travel time, and the floor bounds it from below: 240 px at speed 1 takes 900 ms,
// so pace 0.5 gives 450 ms, while pace 0.1 would give 90 ms and is raised to 300 ms. Under 8 px
// both values are zero. At speed 48 travel and floor meet at 280 ms, so no pace changes the result
// there, and a negative pace ends at the floor.
TEST(MapLegTiming, TravelTable) {
  struct Case {
    float distance;
    std::uint8_t speed;
    float pace;
    FilmTime travel, floor;
  } cases[] = {
      {7.99f, 1, 1, nanoseconds(0), nanoseconds(0)},
      {8, 1, 1, milliseconds(450), milliseconds(300)},
      {240, 48, 1, milliseconds(280), milliseconds(280)},
      {240, 48, 0.5f, milliseconds(280), milliseconds(280)},
      {240, 48, 2, milliseconds(280), milliseconds(280)},
      {240, 1, 0.5f, milliseconds(450), milliseconds(300)},
      {240, 1, 0.1f, milliseconds(300), milliseconds(300)},
      {2400, 1, 1, milliseconds(1980), milliseconds(300)},
      {960, 3, 1, milliseconds(1300), milliseconds(300)},
      {240, 12, -1, milliseconds(300), milliseconds(300)},
  };
  for (const Case& c : cases) {
    // The speed is a std::uint8_t, which a stream would print as a character, hence the int.
    SCOPED_TRACE(::testing::Message() << c.distance << " @" << int(c.speed) << " pace " << c.pace);
    const LegTiming t = leg_timing(c.distance, c.speed, c.pace);
    EXPECT_EQ(t.travel, c.travel);
    EXPECT_EQ(t.travel_floor, c.floor);
  }
}

TEST(MapLegTiming, ExpressRoadTempo) {
  // Time falls in inverse proportion to the tempo, with 900 ms for 240 px at 100: 900 × 100 / 200
  // = 450 ms.
  EXPECT_EQ(express_leg_time(200, 240, 1), milliseconds(450));
  EXPECT_EQ(express_leg_time(600, 240, 1), milliseconds(150));
  EXPECT_EQ(express_leg_time(50, 240, 1), milliseconds(1800));
  // The 8 px limit holds here too: 5 px takes no time.
  EXPECT_EQ(express_leg_time(100, 5, 1), nanoseconds(0));
  EXPECT_EQ(express_leg_time(0, 240, 1), milliseconds(900));  // a hand-edited 0 counts as 100
  EXPECT_EQ(road_min_gap(50), milliseconds(300));
  EXPECT_EQ(road_min_gap(100), milliseconds(300));
  // Above 100 the gap is 30 s divided by the tempo, cut to whole nanoseconds: 30 s / 101 =
  // 297029702.97 ns, expected as 297029702. Tempos of 100 and below share the 300 ms gap.
  EXPECT_EQ(road_min_gap(101), nanoseconds(297029702));
  EXPECT_EQ(road_min_gap(599), nanoseconds(50083472));
  EXPECT_EQ(road_min_gap(600), milliseconds(50));
}

TEST(MapLegTiming, StoryMembership) {
  MapLayout l = sched_layout();
  // C has no route of its own and is only listed as hosted on F's route, which is what the birth
  // and baptism checks below depend on.
  l.routes[0].hosted = {"C"};
  const LaidOutEvent birth = sched_event("C", 1905, 1, 1, EventKind::Birth);
  const LaidOutEvent baptism = sched_event("C", 1905, 1, 1, EventKind::Baptism);
  EXPECT_TRUE(draw_event_matches_entries(false, l.events[0], l.routes));
  EXPECT_FALSE(draw_event_matches_entries(false, l.events[3], l.routes));
  EXPECT_TRUE(draw_event_matches_entries(true, l.events[3], l.routes));
  EXPECT_TRUE(draw_event_matches_entries(false, birth, l.routes));
  // A hosted person counts through the birth only; the baptism at the same place and year is left
  // out unless the first argument widens the match.
  EXPECT_FALSE(draw_event_matches_entries(false, baptism, l.routes));
  std::vector<MapRoute> no_focus = {l.routes[1]};
  // Without a focus route the narrow match finds nothing, even for an event of a person whose
  // route is present.
  EXPECT_FALSE(draw_event_matches_entries(false, l.events[3], no_focus));

  EXPECT_TRUE(belongs_to_person("F", l.routes, l.events[0]));
  EXPECT_FALSE(belongs_to_person("F", l.routes, l.events[3]));  // S has a route of its own
  EXPECT_TRUE(belongs_to_person("F", l.routes, baptism));      // a listed child
  EXPECT_TRUE(belongs_to_person("S", l.routes, sched_event("X", 1900, 0)));  // X has no route
}

TEST(MapLegTiming, ReadingLoadMatchesExactPositions) {
  const MapLayout l = sched_layout();
  StorySwitches sw = sched_switches();
  sw.read_along = 1;
  CaptionMeasure measure{[](const LaidOutEvent&) { return std::uint64_t{60}; },
                         [](const LaidOutEvent&) { return FilmTime{seconds(2)}; }};
  // The context holds pointers to the layout and the measure, so both must outlive it. The caption
  // rules are worked out from the switches at this point; a later change to sw needs a new
  // context, as with quiet below.
  const StopReadingContext ctx{&l, stop_caption_rules(l, sw, false), &measure};
  const std::int32_t m = month_number(1901, 1);
  const StopReadingLoad hit = stop_reading_load(ctx, "F", m, 240, 0);
  EXPECT_TRUE(hit.has_caption);
  EXPECT_EQ(hit.longest_caption, 60u);
  EXPECT_EQ(hit.reading_time, seconds(2));
  // Position and month are compared exactly: 0.001 units off, or one month later, gives the empty
  // load.
  EXPECT_EQ(stop_reading_load(ctx, "F", m, 240.001f, 0), StopReadingLoad{});
  EXPECT_EQ(stop_reading_load(ctx, "F", m + 1, 240, 0), StopReadingLoad{});
  // Without read-along the reading time is not measured.
  sw.read_along = 0;
  const StopReadingContext quiet{&l, stop_caption_rules(l, sw, false), &measure};
  EXPECT_EQ(stop_reading_load(quiet, "F", m, 240, 0).reading_time, nanoseconds(0));
}

// The arguments are the deadline, the base time the legs start from, and the slots, which are
// changed in place. The third value of a slot is its floor, and it wins over the deadline: with
// 100 ms left, a 300 ms floor still gives 300 ms.
TEST(MapLegFitting, FitToDeadline) {
  std::vector<LegSlot> one = {{FilmTime{0}, seconds(4), milliseconds(300)}};
  fit_legs_to_deadline(seconds(2), FilmTime{0}, one);
  EXPECT_EQ(one[0].travel, seconds(2));
  one = {{FilmTime{0}, seconds(4), milliseconds(300)}};
  fit_legs_to_deadline(milliseconds(100), FilmTime{0}, one);
  EXPECT_EQ(one[0].travel, milliseconds(300));
  // Base at the deadline: untouched.
  one = {{FilmTime{0}, seconds(4), milliseconds(300)}};
  fit_legs_to_deadline(seconds(2), seconds(2), one);
  EXPECT_EQ(one[0].travel, seconds(4));
  // A chain of two shares the time left in proportion.
  std::vector<LegSlot> two = {{FilmTime{0}, seconds(1), FilmTime{0}}, {FilmTime{0}, seconds(3), FilmTime{0}}};
  fit_legs_to_deadline(seconds(2), FilmTime{0}, two);
  // Four seconds of travel must fit into two, so each leg is halved and the 1 to 3 ratio stays.
  EXPECT_EQ(two[0].travel, milliseconds(500));
  EXPECT_EQ(two[1].travel, milliseconds(1500));
}

TEST(MapRouteSchedule, SecondCallAddsNothing) {
  const MapLayout l = sched_layout();
  std::optional<RouteRun> slot;
  // The run lives inside slot and this is a reference to it, so slot must outlive every use of
  // run.
  RouteRun& run = RouteRun::get_or_start(slot, kScheduleT0);
  const StorySwitches sw = sched_switches();
  schedule_route_run_for_range(run, kScheduleT0, l, std::numeric_limits<std::int32_t>::min(),
                               month_number(1902, 1), std::numeric_limits<std::int32_t>::min(), sw);
  // The open lower bound takes in 1900 as well, which gives a marker but no leg, since both routes
  // begin there. Two routes with two legs each make the four.
  EXPECT_EQ(run.markers.size(), 3u);
  EXPECT_EQ(run.legs.size(), 4u);
  // A real copy is needed, because the second call works on the same run in place.
  const RouteRun before = run;
  schedule_route_run_for_range(run, kScheduleT0 + seconds(1), l, std::numeric_limits<std::int32_t>::min(),
                               month_number(1902, 1), std::numeric_limits<std::int32_t>::min(), sw);
  EXPECT_EQ(run, before);
}

TEST(MapRouteSchedule, StoryPersonWaitsOthersAreCut) {
  const MapLayout l = sched_layout();
  std::optional<RouteRun> slot;
  RouteRun& run = RouteRun::get_or_start(slot, kScheduleT0);
  StorySwitches sw = sched_switches();
  const std::int32_t m1 = month_number(1901, 1);
  const std::int32_t m2 = month_number(1902, 1);
  const std::vector<std::int32_t> first = {m1};
  schedule_route_run(run, kScheduleT0, l, first, std::numeric_limits<std::int32_t>::min(), sw);
  // Both legs are copied, since the second call below changes S's leg and adds new ones.
  const RouteLeg f0 = *sched_leg(run, "F", 0);
  const RouteLeg s0 = *sched_leg(run, "S", 0);
  EXPECT_EQ(f0.travel, milliseconds(900));  // 240 px at speed 1
  EXPECT_EQ(f0.arrival_beat, milliseconds(450));
  EXPECT_GT(f0.dwell, FilmTime{0});  // captioned arrival of the story person
  EXPECT_EQ(s0.travel, milliseconds(450));  // 8 px
  EXPECT_EQ(s0.dwell, FilmTime{0});

  // 0.1 s later the next month: F waits for its leg's end, S's running leg
  // is cut to end now, but not below its floor.
  const std::vector<std::int32_t> second = {m2};
  schedule_route_run(run, kScheduleT0 + milliseconds(100), l, second, std::numeric_limits<std::int32_t>::min(), sw);
  EXPECT_EQ(sched_leg(run, "F", 1)->start, leg_end(f0));
  // Only 100 ms have passed, so cutting at once would leave 100 ms; the 300 ms floor holds. S's
  // next leg still starts at 100 ms and does not wait for that floor to run out.
  EXPECT_EQ(sched_leg(run, "S", 0)->travel, milliseconds(300));
  EXPECT_EQ(sched_leg(run, "S", 1)->start, milliseconds(100));
}

TEST(MapRouteSchedule, TrailsOffAndWrappedDistance) {
  MapLayout l = sched_layout();
  std::optional<RouteRun> slot;
  RouteRun& run = RouteRun::get_or_start(slot, kScheduleT0);
  StorySwitches sw = sched_switches();
  sw.trails = false;
  schedule_route_run_for_range(run, kScheduleT0, l, std::numeric_limits<std::int32_t>::min(), month_number(1902, 1),
                               std::numeric_limits<std::int32_t>::min(), sw);
  // Legs are still recorded with trails off, but they take no time.
  for (const RouteLeg& leg : run.legs) EXPECT_EQ(leg.travel, FilmTime{0});

  // 990 → −990 is 20 units the short way round; at zoom 12, 240 px.
  l.routes[0].points = {sched_point(1900, 990), sched_point(1901, -990)};
  // Only F's route stays, so the run below can hold just one leg.
  l.routes.resize(1);
  std::optional<RouteRun> slot2;
  RouteRun& run2 = RouteRun::get_or_start(slot2, kScheduleT0);
  sw.trails = true;
  sw.zoom = 12;
  const std::vector<std::int32_t> months = {month_number(1901, 1)};
  schedule_route_run(run2, kScheduleT0, l, months, std::numeric_limits<std::int32_t>::min(), sw);
  ASSERT_EQ(run2.legs.size(), 1u);
  EXPECT_EQ(run2.legs[0].travel, milliseconds(900));
  // The leg keeps the raw map positions; the short way round affects the measured distance only.
  EXPECT_EQ(run2.legs[0].from_x, 990);
  EXPECT_EQ(run2.legs[0].to_x, -990);
}

TEST(MapRouteSchedule, OtherPersonsLegsCompressed) {
  const MapLayout l = sched_layout();
  std::optional<RouteRun> slot;
  RouteRun& run = RouteRun::get_or_start(slot, kScheduleT0);
  // S's two legs at once: 450 ms and 900 ms at pace 1 take together about
  // as long as the longest: pace 900 / 1350.
  const std::vector<std::int32_t> months = {month_number(1901, 1), month_number(1902, 1)};
  schedule_route_run(run, kScheduleT0, l, months, std::numeric_limits<std::int32_t>::min(), sched_switches());
  // (The pace is a 32-bit float: within a microsecond.)
  EXPECT_NEAR(sched_leg(run, "S", 0)->travel.count(), 300e6, 1e3);
  EXPECT_NEAR(sched_leg(run, "S", 1)->travel.count(), 600e6, 1e3);
  // The second leg follows directly on the first one's travel, with no pause between them: 300 ms
  // + 600 ms fill the 900 ms of the longest leg.
  EXPECT_EQ(sched_leg(run, "S", 1)->start, sched_leg(run, "S", 0)->travel);
}

TEST(MapRouteSchedule, MarkerPausesAndReadingPace) {
  const MapLayout l = sched_layout();
  std::optional<RouteRun> slot;
  RouteRun& run = RouteRun::get_or_start(slot, kScheduleT0);
  StorySwitches sw = sched_switches();
  sw.speed = 48;
  // Nothing in the layout happens in 1950. It still gets a marker, but one without a pause and
  // outside the story.
  std::vector<std::int32_t> months = {month_number(1901, 1), month_number(1950, 1)};
  schedule_route_run(run, kScheduleT0, l, months, std::numeric_limits<std::int32_t>::min(), sw);
  ASSERT_EQ(run.markers.size(), 2u);
  EXPECT_EQ(run.markers[0].pause, milliseconds(263));
  EXPECT_EQ(run.markers[0].beat, milliseconds(450));
  EXPECT_EQ(run.markers[1].pause, FilmTime{0});  // no story month
  EXPECT_EQ(run.markers[1].in_story, 0);

  // A fresh map with a 0.5 s window at 1901 and two seconds of reading.
  std::optional<RouteRun> slot2;
  RouteRun& run2 = RouteRun::get_or_start(slot2, kScheduleT0);
  sw.speed = 1;
  sw.read_along = 1;
  sw.reading_tempo = 100;
  sw.key_stops = true;
  MapLayout keyed = l;
  keyed.root_key_stops = 1;
  for (LaidOutEvent& e : keyed.events) e.is_key_stop = true;
  const std::int32_t m = month_number(1901, 1);
  FilmTimeMap map;
  map.from = month_number(1900, 1);
  map.to = month_number(1902, 1);
  map.length = seconds(10);
  // The month of 1901 has two anchors, so film time runs from 2 s to 2.95 s while the date stands
  // still. Those 950 ms are the 450 ms beat plus the 0.5 s window for reading.
  map.anchors = std::make_shared<const std::vector<TimeAnchor>>(std::vector<TimeAnchor>{
      {map.from, FilmTime{0}}, {m, seconds(2)}, {m, milliseconds(2950)}, {map.to, seconds(10)}});
  sw.pacing = PacingSlot::fresh(map, 100);
  // Caption length has no callback here; only the reading time is supplied.
  CaptionMeasure measure{nullptr, [](const LaidOutEvent&) { return FilmTime{seconds(2)}; }};
  const std::vector<std::int32_t> one = {m};
  schedule_route_run(run2, kScheduleT0, keyed, one, std::numeric_limits<std::int32_t>::min(), sw, &measure);
  const RouteLeg* f0 = sched_leg(run2, "F", 0);
  ASSERT_TRUE(f0);
  EXPECT_EQ(f0->read_extended, 1);
  EXPECT_EQ(f0->reading_pct, 400);  // 2 s in a 0.5 s window
  // The leg is held back to the first of the two 1901 anchors.
  EXPECT_EQ(f0->not_before, seconds(2));
  EXPECT_EQ(f0->mapped, 1);
  ASSERT_EQ(run2.markers.size(), 1u);
  // The marker reads the load of routes starting there only: none here.
  EXPECT_EQ(run2.markers[0].read_extended, 0);
  // Both routes start in 1900, so the stretched reading stays on F's leg and the marker keeps the
  // plain 100.
  EXPECT_EQ(run2.markers[0].reading_pct, 100);
  EXPECT_TRUE(run2.express_map);
  // S's event in the new month is the arrival of S's own leg: no flash.
  EXPECT_TRUE(run2.flashes.empty());
}

}  // namespace
}  // namespace corvane::ui
