// The film's reveal read from a route run: when an event starts to show and
// how far it has, the legs' progress, the travelling segment and its head,
// markers popping in, routes cut at the legs reached, and events that
// cannot be hit before they are revealed.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "gui/views/map/hit.hpp"
#include "gui/views/map/render.hpp"
#include "gui/views/map/render/caption.hpp"
#include "gui/views/map/render/pins.hpp"
#include "gui/views/map/render/strokes.hpp"
#include "gui/views/map/reveal.hpp"

namespace corvane::ui {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

LaidOutEvent reveal_event(std::string person, float x, float y, std::int32_t year = 1900, std::uint8_t month = 5) {
  LaidOutEvent e;
  e.person_id = std::move(person);
  e.x = e.place_x = x;
  e.y = e.place_y = y;
  e.year = year;
  e.month = month;
  e.current = true;
  return e;
}

constexpr std::int32_t kRevealMonth = 1900 * 12 + 4;

RouteMarker reveal_marker(FilmTime at, FilmTime beat) {
  RouteMarker m;
  m.at = at;
  m.beat = beat;
  m.month = kRevealMonth;
  return m;
}

RouteLeg reveal_leg(std::string person, std::uint64_t segment, FilmTime start, FilmTime travel, float to_x, float to_y) {
  RouteLeg leg;
  leg.person = std::move(person);
  leg.segment = segment;
  leg.start = start;
  leg.travel = travel;
  leg.to_x = to_x;
  leg.to_y = to_y;
  leg.month = kRevealMonth;
  return leg;
}

TEST(MapReveal, ProgressOnRuns) {
  const LaidOutEvent e = reveal_event("@A@", 100, 100);
  // A beat of 2 s from 10 s, nothing else: 0, 0.5, 1.
  RouteRun run;
  run.markers = {reveal_marker(seconds(10), seconds(2))};
  EXPECT_FLOAT_EQ(event_reveal_progress(run, e, seconds(9)), 0);
  EXPECT_FLOAT_EQ(event_reveal_progress(run, e, seconds(10)), 0);
  EXPECT_FLOAT_EQ(event_reveal_progress(run, e, seconds(11)), 0.5f);
  EXPECT_FLOAT_EQ(event_reveal_progress(run, e, seconds(12)), 1);
  // A month without a marker is shown at once.
  EXPECT_FLOAT_EQ(event_reveal_progress(run, reveal_event("@A@", 100, 100, 1901), seconds(0)), 1);
  // The own person's leg first, though another's comes earlier in the list.
  run.legs = {reveal_leg("@B@", 0, seconds(1), seconds(1), 100, 100), reveal_leg("@A@", 0, seconds(3), seconds(1), 100, 100)};
  EXPECT_EQ(event_reveal_instant(run, e), FilmTime(seconds(4)));
  // Another's only: the first match.
  run.legs.pop_back();
  EXPECT_EQ(event_reveal_instant(run, e), FilmTime(seconds(2)));
  // A late arrival: not before 7 s.
  run.legs[0].not_before = seconds(7);
  EXPECT_EQ(event_reveal_instant(run, e), FilmTime(seconds(7)));
  // A settled leg (a stop) comes before the legs.
  SettledLeg stop;
  stop.person = "@A@";
  stop.arrival = seconds(5);
  stop.to_x = 100;
  stop.to_y = 100;
  stop.month = kRevealMonth;
  run.settled = {stop};
  EXPECT_EQ(event_reveal_instant(run, e), FilmTime(seconds(5)));
  // No position match: the person's flash, else the marker, unless its spare byte is set.
  RouteRun flashes;
  flashes.markers = {reveal_marker(seconds(10), seconds(2))};
  flashes.flashes = {RouteFlash{"@A@", kRevealMonth, seconds(6)}};
  EXPECT_EQ(event_reveal_instant(flashes, e), FilmTime(seconds(6)));
  flashes.flashes.clear();
  EXPECT_EQ(event_reveal_instant(flashes, e), FilmTime(seconds(10)));
  flashes.markers[0].spare = 1;
  EXPECT_FALSE(event_reveal_instant(flashes, e));
  EXPECT_FLOAT_EQ(event_reveal_progress(flashes, e, seconds(0)), 1) << "no instant: shown";
  // A zero beat shows at once from the start on.
  RouteRun zero;
  zero.markers = {reveal_marker(seconds(3), FilmTime(0))};
  EXPECT_FLOAT_EQ(event_reveal_progress(zero, e, seconds(2)), 0);
  EXPECT_FLOAT_EQ(event_reveal_progress(zero, e, seconds(3)), 1);
  // A beat of 0.45 s, started 0.3 s ago.
  RouteRun short_beat;
  short_beat.markers = {reveal_marker(seconds(1), milliseconds(450))};
  EXPECT_NEAR(event_reveal_progress(short_beat, e, milliseconds(1300)), 0.3f / 0.45f, 1e-5f);
}

TEST(MapReveal, LegProgress) {
  const std::vector<RouteLeg> legs = {reveal_leg("@A@", 1, seconds(2), seconds(4), 0, 0),
                                      reveal_leg("@A@", 2, seconds(6), FilmTime(0), 0, 0)};
  EXPECT_FALSE(plan_step_progress(legs, "@A@", 1, seconds(1)));
  EXPECT_FLOAT_EQ(*plan_step_progress(legs, "@A@", 1, seconds(4)), 0.5f);
  EXPECT_FLOAT_EQ(*plan_step_progress(legs, "@A@", 1, seconds(9)), 1);
  EXPECT_FLOAT_EQ(*plan_step_progress(legs, "@A@", 2, seconds(6)), 1) << "a zero travel";
  EXPECT_FALSE(plan_step_progress(legs, "@B@", 1, seconds(4)));
}

struct RevealBench {
  std::shared_ptr<MapLayout> layout = std::make_shared<MapLayout>();
  std::shared_ptr<RouteRun> run = std::make_shared<RouteRun>();
  MapCanvas canvas;
  MapCanvasState state;
  RevealBench() {
    layout->world_w = 2000;
    layout->world_h = 1000;
    canvas.layout = layout;
    canvas.run = run;
    canvas.film_time = seconds(0);
    canvas.zoom = 1;
    canvas.pan = {600, 300};  // origin (0, 0)
  }
  MapPaintContext context() {
    return map_paint_context(canvas, state, tk::Theme::light(), tk::Rect(0, 0, 800, 400), {});
  }
};

template <class Op>
std::vector<Op> reveal_ops(const tk::canvas::Frame& frame) {
  std::vector<Op> out;
  for (const tk::DrawOp& op : frame.list().ops())
    if (const auto* o = std::get_if<Op>(&op)) out.push_back(*o);
  return out;
}

TEST(MapReveal, TravellingSegmentGrows) {
  struct Case {
    FilmTime t;
    float head_x;
  } cases[] = {{seconds(0), 100}, {seconds(2), 250}, {seconds(4), 500}};
  for (const Case& c : cases) {
    RevealBench b;
    MapRoute route;
    route.person_id = "@A@";
    route.role = MapRole::focus();
    // Straight on to a third point: the segment's curve is (100, 100, 366.7, 500) in x.
    route.points = {{1900, 100, 5, 200}, {1900, 500, 5, 200}, {1901, 900, 5, 200}};
    b.layout->routes = {route};
    b.run->legs = {reveal_leg("@A@", 0, seconds(0), seconds(4), 500, 200)};
    b.canvas.film_time = c.t;
    tk::canvas::Frame f({800, 400});
    draw_travelling_segment(f, b.context());
    const auto strokes = reveal_ops<tk::op::StrokePath>(f);
    ASSERT_EQ(strokes.size(), 1u);
    EXPECT_FLOAT_EQ(strokes[0].stroke.color.r, 0.86f) << "a focus route not highlighted travels in red";
    const auto heads = reveal_ops<tk::op::FillPath>(f);
    if (c.t == seconds(0)) {
      EXPECT_TRUE(heads.empty()) << "no direction yet: no arrowhead";
      continue;
    }
    ASSERT_EQ(heads.size(), 1u);
    const auto& tip = std::get<tk::Path::MoveTo>(heads[0].path.commands()[0]).p;
    EXPECT_NEAR(tip.x, c.head_x, 0.05f);
  }
  // A head one and a half periods right of the origin moves one period left.
  RevealBench b;
  b.canvas.zoom = 0.4f;
  b.canvas.pan = {};
  MapRoute route;
  route.person_id = "@A@";
  route.role = MapRole::descendant(1, 0);
  route.points = {{1900, 1990, 5, 500}, {1900, 2590, 5, 500}, {1901, 2790, 5, 500}};
  b.layout->routes = {route};
  b.run->legs = {reveal_leg("@A@", 0, seconds(0), FilmTime(0), 0, 0)};
  const MapPaintContext ctx = b.context();
  tk::canvas::Frame f({800, 400});
  draw_travelling_segment(f, ctx);
  const auto heads = reveal_ops<tk::op::FillPath>(f);
  ASSERT_EQ(heads.size(), 1u);
  const auto& tip = std::get<tk::Path::MoveTo>(heads[0].path.commands()[0]).p;
  EXPECT_NEAR(tip.x, 2590 * 0.4f + ctx.origin.x - 800, 0.05f);
}

TEST(MapReveal, MarkersPopIn) {
  EXPECT_NEAR(map_pop_scale(0.3f), 0.575f, 1e-5f);
  EXPECT_NEAR(map_pop_scale(0.6f), 1.15f, 1e-5f);
  EXPECT_NEAR(map_pop_scale(0.8f), 1.075f, 1e-5f);
  EXPECT_FLOAT_EQ(map_pop_scale(1), 1);
  RevealBench b;
  b.layout->events = {reveal_event("@A@", 100, 100)};
  b.run->markers = {reveal_marker(seconds(0), seconds(1))};
  b.canvas.film_time = milliseconds(300);
  tk::canvas::Frame f({800, 400});
  draw_playback_markers(f, b.context());
  const auto fills = reveal_ops<tk::op::FillPath>(f);
  ASSERT_EQ(fills.size(), 1u);
  const auto& dot = std::get<tk::Path::Circle>(fills[0].path.commands()[0]);
  EXPECT_NEAR(dot.radius, 4.5f * map_pop_scale(0.3f), 1e-4f);
  // Its halo, and the pin's own white outline.
  EXPECT_EQ(reveal_ops<tk::op::StrokePath>(f).size(), 2u);
  // No run legs, markers or flashes: nothing.
  RevealBench none;
  none.layout->events = {reveal_event("@A@", 100, 100)};
  tk::canvas::Frame g({800, 400});
  draw_playback_markers(g, none.context());
  EXPECT_TRUE(reveal_ops<tk::op::FillPath>(g).empty());
}

TEST(MapReveal, RoutesShowUpToTheLegsReached) {
  RevealBench b;
  MapRoute route;
  route.person_id = "@A@";
  route.points = {{1900, 1, 1, 1}, {1901, 2, 1, 2}, {1902, 3, 1, 3}, {1903, 4, 1, 4}};
  EXPECT_EQ(route_revealed_length(b.canvas, route), 4u) << "no legs of the person: all";
  b.run->legs = {reveal_leg("@A@", 2, seconds(0), seconds(1), 0, 0), reveal_leg("@A@", 1, seconds(0), seconds(1), 0, 0)};
  EXPECT_EQ(route_revealed_length(b.canvas, route), 2u);
  b.run->legs = {reveal_leg("@A@", 0, seconds(0), seconds(1), 0, 0)};
  EXPECT_EQ(route_revealed_length(b.canvas, route), 1u) << "nothing to draw";
  b.canvas.film_time.reset();
  EXPECT_EQ(route_revealed_length(b.canvas, route), 4u);
}

TEST(MapReveal, UnrevealedEventsCannotBeHit) {
  RevealBench b;
  b.layout->events = {reveal_event("@A@", 400, 200), reveal_event("@B@", 420, 200, 1950)};
  b.run->markers = {reveal_marker(seconds(5), seconds(1))};
  const tk::Size size{800, 400};
  EXPECT_FALSE(hit_laid_out_event(b.canvas, {400, 200}, size)) << "its month's reveal has not run";
  EXPECT_EQ(hit_laid_out_event(b.canvas, {420, 200}, size), 1u) << "a month the film does not schedule";
  b.canvas.film_time = seconds(6);
  EXPECT_EQ(hit_laid_out_event(b.canvas, {400, 200}, size), 0u);
  // The place groups follow the film.
  b.layout->events[0].place = b.layout->events[1].place = MapPlaceKey{MapPlaceKey::Form::Entry, "x"};
  b.canvas.film_time = seconds(5);
  const auto groups = current_place_groups(b.canvas);
  ASSERT_EQ(groups->size(), 1u);
  EXPECT_EQ((*groups)[0].events, std::vector<std::size_t>{1});
}

TEST(MapReveal, CaptionPickFollowsTheFilm) {
  RevealBench b;
  MapRoute focus;
  focus.person_id = "@F@";
  focus.role = MapRole::focus();
  b.layout->routes = {focus};
  b.layout->events = {reveal_event("@F@", 100, 100, 1899), reveal_event("@F@", 200, 100),
                      reveal_event("@O@", 300, 100), reveal_event("@F@", 400, 100)};
  // No film: the last story event of the latest month.
  b.canvas.film_time.reset();
  auto pick = pick_cinema_caption(b.canvas);
  ASSERT_TRUE(pick);
  EXPECT_EQ(pick->event, 3u);
  EXPECT_FLOAT_EQ(pick->reveal, 1);
  EXPECT_FALSE(pick->reading_elapsed);
  // Key stops only, none in the latest month: no caption, though an earlier one is.
  b.layout->events[0].is_key_stop = true;
  b.canvas.key_stop = true;
  EXPECT_FALSE(pick_cinema_caption(b.canvas));
  b.canvas.key_stop = false;
  // In the film: the latest month's events appear from 10 s; read at the stop.
  RouteMarker m = reveal_marker(seconds(10), seconds(2));
  m.read_extended = 1;
  m.reading_pct = 150;
  b.run->markers = {m};
  b.canvas.film_time = seconds(9);
  pick = pick_cinema_caption(b.canvas);
  ASSERT_TRUE(pick);
  EXPECT_EQ(pick->event, 0u) << "the latest month has not begun: an earlier event";
  b.canvas.film_time = seconds(11);
  pick = pick_cinema_caption(b.canvas);
  ASSERT_TRUE(pick);
  EXPECT_EQ(pick->event, 3u);
  EXPECT_FLOAT_EQ(pick->reveal, 0.5f);
  EXPECT_EQ(pick->reading_elapsed, FilmTime(0)) << "still appearing";
  EXPECT_EQ(pick->reading_tempo, 150);
  b.canvas.film_time = seconds(15);
  EXPECT_EQ(pick_cinema_caption(b.canvas)->reading_elapsed, FilmTime(seconds(3)));
}

}  // namespace
}  // namespace corvane::ui
