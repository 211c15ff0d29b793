// The legacy part's time map and the read-outs the film plan takes from a
// route run.
#include <gtest/gtest.h>

#include <chrono>

#include "gui/views/map/legacy/plan.hpp"

namespace corvane::ui {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// Builds small layouts, runs, legs and events by hand and checks what the legacy planner makes of
// them. The first test turns stops and event months into a film length counted in frames of 120
// ms; the others read a route run's end, its fade windows, time totals by person and the side
// events of one month. The helper fills just the two month lists, so a test that needs more of a
// layout sets it afterwards. No state passes from one test to the next.
MapLayout legacy_plan_layout(std::vector<std::int32_t> stops, std::vector<std::int32_t> all) {
  MapLayout l;
  l.root_stops = std::move(stops);
  l.appearance_moments = std::move(all);
  return l;
}

TEST(MapLegacyPlan, FramesStretchByStretch) {
  // A hold of 25 steps: 3 s, from the last stop, a fixed end.
  const MapLayout plain = legacy_plan_layout({100}, {100});
  // The length is 25 × 120 ms = 3000 ms with no card time added, and the 100 months up to 200 have
  // no say in it. This is the one map here that is marked legacy.
  const FilmTimeMap held = plan_legacy_time_map(seconds(1), std::nullopt, plain, 90, 200, 1, 1,
                                                LegacyHold{FilmTime{0}, 25});
  EXPECT_EQ(held.length, seconds(3));
  EXPECT_EQ(held.start, seconds(1));
  EXPECT_EQ(held.from, 100);
  EXPECT_EQ(held.to, 200);
  EXPECT_TRUE(held.legacy);

  struct Case {
    const char* what;
    std::vector<std::int32_t> stops, all;
    std::int32_t t, step;
    float roll;
    std::int64_t frames;
  } cases[] = {
      // 3 months with 20 events between: min(3, 20).
      {"short, busy", {100}, [] {
         std::vector<std::int32_t> v = {100};
         // Twenty entries for the same month count as twenty events, so the 3 months are the
         // smaller number.
         for (int i = 0; i < 20; ++i) v.push_back(101);
         v.push_back(103);
         return v;
       }(), 103, 1, 1, 3},
      {"short, quiet", {100}, {100, 101, 102, 103}, 103, 1, 1, 3},
      {"long, empty", {100}, {100}, 200, 1, 1, 8},
      {"long at 12 months a step", {100}, {100}, 200, 12, 1, 8},
      {"long at 48 months a step", {100}, {100}, 200, 48, 1, 3},
      {"thinned", {100}, {100}, 200, 1, 0.5f, 5},  // round(7 × 0.5) + 1
      {"thinned to nothing", {100}, {100}, 200, 1, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const MapLayout l = legacy_plan_layout(c.stops, c.all);
    // With no explicit start and no hold, the frames come from the stretch after stop 100. Up to
    // month 200 that is 8 frames, 960 ms; at 48 months a step it is 3 frames, 360 ms. A roll of 0
    // still leaves one frame, so the film never gets a zero length here.
    const FilmTimeMap m = plan_legacy_time_map(FilmTime{0}, std::nullopt, l, 90, c.t, c.step, c.roll, std::nullopt);
    EXPECT_EQ(m.length, milliseconds(120) * c.frames);
    EXPECT_FALSE(m.legacy);
    EXPECT_FALSE(m.anchors);
  }
  // A legacy bound: stops beyond it are stretches of their own (capped 32
  // while a further stop follows), and an explicit start month wins.
  MapLayout bounded = legacy_plan_layout({100, 150, 300}, {100, 150, 300});
  bounded.root_afterlife = 120;
  // Starting at 110 leaves the stretches 110 to 150, 150 to 300 and 300 to 400. Each gives 8
  // frames, so the film runs 24 × 120 ms = 2.88 s.
  const FilmTimeMap m = plan_legacy_time_map(FilmTime{0}, 110, bounded, 90, 400, 1, 1, std::nullopt);
  EXPECT_EQ(m.length, milliseconds(120) * (8 + 8 + 8));
  EXPECT_EQ(m.from, 110);
}

TEST(MapLegacyPlan, RunEndAndWindows) {
  RouteRun run;
  EXPECT_EQ(run_end(run), FilmTime{0});
  run.flashes.push_back({"p", 1, seconds(10)});
  // A flash keeps the run going for 450 ms after its own time, and that tail is the single window
  // left at 10 s.
  EXPECT_EQ(run_end(run), milliseconds(10450));
  EXPECT_EQ(run_windows_after(run, seconds(10)), (std::vector<FadeWindow>{{milliseconds(450), FilmTime{0}}}));
  // Without this the flash's end at 10.45 s would hide the end of the much earlier leg.
  run.flashes.clear();

  RouteLeg a;
  a.person = "A";
  a.start = seconds(1);
  a.travel = seconds(2);
  a.travel_floor = milliseconds(300);
  a.arrival_beat = milliseconds(450);
  a.dwell = seconds(9);  // dwells do not count
  run.legs.push_back(a);
  // 1 s start + 2 s travel + 450 ms beat = 3.45 s; counting the dwell would give 12.45 s.
  EXPECT_EQ(run_end(run), milliseconds(3450));
  // At 2 s: a second of travel left (its floor already spent), then the beat.
  EXPECT_EQ(run_windows_after(run, seconds(2)), (std::vector<FadeWindow>{{seconds(1), FilmTime{0}},
                                                                          {milliseconds(450), milliseconds(450)}}));
  // At 0 s: a wait of 1 s first.
  EXPECT_EQ(run_windows_after(run, FilmTime{0}),
            (std::vector<FadeWindow>{{seconds(1), FilmTime{0}}, {seconds(2), milliseconds(300)},
                                     {milliseconds(450), milliseconds(450)}}));
}

TEST(MapLegacyPlan, PersonTotals) {
  std::vector<RouteLeg> legs(3);
  legs[0].person = "B";
  legs[0].travel = seconds(1);
  legs[0].dwell = seconds(1);
  legs[0].story = 1;
  legs[0].arrival_beat = milliseconds(450);
  legs[1].person = "A";
  legs[1].travel = seconds(2);
  legs[1].story = 1;
  legs[2].person = "B";
  legs[2].travel = seconds(5);
  // B's travel adds up over two legs, 1 s + 5 s = 6 s, while the arrival beat gets an entry of its
  // own. Two persons therefore give three entries, and B appears twice.
  const std::vector<StopTiming> all = person_time_totals(legs, false);
  // An assertion that stops the test, because the lines below index into the result.
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0], (StopTiming{"B", seconds(6), seconds(1), FilmTime{0}}));
  EXPECT_EQ(all[1], (StopTiming{"B", milliseconds(450), FilmTime{0}, FilmTime{0}}));
  EXPECT_EQ(all[2], (StopTiming{"A", seconds(2), FilmTime{0}, FilmTime{0}}));
  EXPECT_EQ(person_time_totals(legs, true).size(), 3u);
  // B's first entry alone makes 7 s of travel and dwell against A's 2 s.
  EXPECT_EQ(busiest_person_totals(all)->key, "B");
  // A tie goes to the key that sorts later.
  const std::vector<StopTiming> tie = {{"A", seconds(1), seconds(1), FilmTime{0}},
                                       {"B", seconds(2), FilmTime{0}, FilmTime{0}}};
  // Both come to 2 s, A by travel and dwell together, B by travel alone.
  EXPECT_EQ(busiest_person_totals(tie)->key, "B");
  EXPECT_FALSE(busiest_person_totals({}));
}

TEST(MapLegacyPlan, CoupleAndSideEvents) {
  std::vector<MapRoute> routes(3);
  routes[0].person_id = "F";
  routes[0].role = MapRole::focus();
  routes[1].person_id = "P";
  routes[1].role = MapRole::partner(0, std::nullopt);
  routes[2].person_id = "D";
  routes[2].role = MapRole::descendant(1, 0);
  // The focus and the partner make the couple; the descendant stays out.
  EXPECT_EQ(story_couple_keys(routes), (std::set<std::string>{"F", "P"}));

  std::vector<LaidOutEvent> events(3);
  events[0].person_id = "D";
  events[0].year = 1900;
  events[1] = events[0];  // the same event again
  events[2].person_id = "F";
  events[2].year = 1900;
  SeenEvents seen;
  // 1900 × 12 is the index of January 1900, which these events match with just a year set. The
  // repeated event must not be counted twice.
  EXPECT_EQ(side_events(events, 1900 * 12, seen, {"F"}).size(), 1u);
  // The same `seen` goes into both calls, so the order matters: the second call finds nothing new.
  EXPECT_TRUE(side_events(events, 1900 * 12, seen, {}).empty());
}

}  // namespace
}  // namespace corvane::ui
