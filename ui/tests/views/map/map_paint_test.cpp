// The map canvas's painters read back from the frames they fill: route
// looks, arrowheads, link lines across the date line, wrapped boxes,
// strokes that age and dim, pins, bubbles and badges, the label grid and
// placement, fans, clusters and their panels, captions and the layer list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "gui/views/map/clustering.hpp"
#include "gui/views/map/density.hpp"
#include "gui/views/map/fan.hpp"
#include "gui/views/map/render.hpp"
#include "gui/views/map/render/caption.hpp"
#include "gui/views/map/render/card.hpp"
#include "gui/views/map/render/fan.hpp"
#include "gui/views/map/render/links.hpp"
#include "gui/views/map/render/paths.hpp"
#include "gui/views/map/render/pins.hpp"
#include "gui/views/map/render/strokes.hpp"
#include "support/drawn_texts.hpp"
#include "tk/text.hpp"

namespace corvane::ui {
namespace {

// The canvas size the painters are run at. The expected numbers near edges come from it: the right
// edge is 800 and the bottom edge 400, while the world in PaintBench is 2000 by 1000 and so
// reaches past both.
constexpr tk::Size kPaintSize{800, 400};

// Builds an event whose drawn position and place position agree, so no offset between the two
// enters the expected numbers. The name is "N" before the id, which lets a caption test tell a
// name from an id.
LaidOutEvent paint_event(std::string person, float x, float y, EventKind kind = EventKind::Birth,
                         std::int32_t year = 1900) {
  LaidOutEvent e;
  e.person_id = person;
  e.person_name = "N" + person;
  e.x = e.place_x = x;
  e.y = e.place_y = y;
  e.kind = static_cast<std::uint8_t>(kind);
  e.year = year;
  // Clusters are binned from current events and the label gate counts them, so a test that wants
  // an event left out of those clears this flag itself.
  e.current = true;
  // The key comes from the whole part of x alone. Events at 400 and 400.5 share the key "p400",
  // and so do two events at x 400 with different y.
  e.place = MapPlaceKey{MapPlaceKey::Form::Entry, "p" + std::to_string(static_cast<int>(x))};
  return e;
}

// A canvas, its state and a layout ready to paint. The canvas holds the same layout pointer as the
// bench, so what a test puts into b.layout later is what the painters see. Putting a new layout in
// place means assigning both pointers.
struct PaintBench {
  std::shared_ptr<MapLayout> layout = std::make_shared<MapLayout>();
  MapCanvas canvas;
  MapCanvasState state;
  PaintBench() {
    layout->world_w = 2000;
    layout->world_h = 1000;
    canvas.layout = layout;
    canvas.zoom = 1;
    canvas.min_zoom = 0.4f;
    // The pan is measured between the middles of world and canvas. World x 1000 lands at 1000 -
    // 1000 + 400 + 600 = 1000, and y 500 at 500 - 500 + 200 + 300 = 500. A test can therefore use
    // one number for both systems while zoom stays 1.
    canvas.pan = {600, 300};  // the origin at (0, 0): world units are pixels
  }
  // Makes a context from the canvas and state as they stand at the call. Tests that change the
  // playback year, the pin or the fade ask for a new one before they paint again.
  MapPaintContext context(tk::Cursor cursor = {}) {
    return map_paint_context(canvas, state, tk::Theme::light(), tk::Rect(0, 0, kPaintSize.width, kPaintSize.height),
                             cursor);
  }
};

// The ops of one kind in a frame.
template <class Op>
std::vector<Op> paint_ops(const tk::canvas::Frame& frame) {
  // Copies the ops in the order they were drawn. Tests rely on that order when they take the first
  // stroke for the first route, or the last text for the topmost.
  std::vector<Op> out;
  for (const tk::DrawOp& op : frame.list().ops())
    if (const auto* o = std::get_if<Op>(&op)) out.push_back(*o);
  return out;
}

std::vector<tk::Point> paint_points(const tk::Path& path) {
  // Takes the ends of straight pieces and skips other commands, so a circle gives no points and a
  // three-point result means an outline of one move and two lines.
  std::vector<tk::Point> out;
  for (const auto& c : path.commands()) {
    if (const auto* m = std::get_if<tk::Path::MoveTo>(&c)) out.push_back(m->p);
    if (const auto* l = std::get_if<tk::Path::LineTo>(&c)) out.push_back(l->p);
  }
  return out;
}

std::size_t paint_subpaths(const tk::Path& path) {
  // Counts the moves, since a path starts a new piece with one. A line cut at the date line has
  // two.
  std::size_t n = 0;
  for (const auto& c : path.commands()) n += std::holds_alternative<tk::Path::MoveTo>(c);
  return n;
}

float paint_circle_radius(const tk::Path& path) {
  for (const auto& c : path.commands())
    if (const auto* circle = std::get_if<tk::Path::Circle>(&c)) return circle->radius;
  // No radius is negative, so a path without a circle fails the comparison in the test and does
  // not pass by chance.
  return -1;
}

TEST(MapPaint, RouteStylesByRole) {
  const auto partner = route_stroke_style(MapRole::partner(3, 7));
  EXPECT_FLOAT_EQ(partner.width, 1.6f);
  // The lightening moves a channel towards white by this share of what is left: red goes from 0.25
  // to 0.25 + 0.46 x 0.75 = 0.595, green from 0.55 to 0.55 + 0.46 x 0.45 = 0.757.
  const float l = 0.46f;
  EXPECT_NEAR(partner.color.r, 0.25f + l * 0.75f, 1e-5f);
  EXPECT_NEAR(partner.color.g, 0.55f + l * 0.45f, 1e-5f);
  const auto d1 = route_stroke_style(MapRole::descendant(1, 0));
  EXPECT_FLOAT_EQ(d1.width, 1.9f);
  EXPECT_FLOAT_EQ(d1.color.r, 0.13f);
  EXPECT_FLOAT_EQ(d1.color.a, 0.9f);
  EXPECT_FLOAT_EQ(route_stroke_style(MapRole::descendant(5, 0)).width, 1.1f);
  // The lightening stops at 0.6.
  const auto far = route_stroke_style(MapRole::descendant(9, 17));
  // With the share held at 0.6, red is 0.55 + 0.6 x 0.45 = 0.82. The palette number wraps round,
  // so a 17 is valid input.
  EXPECT_NEAR(far.color.r, 0.55f + 0.6f * 0.45f, 1e-5f) << "palette 17 mod 6 = 5";
  EXPECT_FLOAT_EQ(route_stroke_style(MapRole::focus()).width, 2.6f);
  // A partner without a second number has no palette entry to take, and gets a fixed colour.
  EXPECT_FLOAT_EQ(route_stroke_style(MapRole::partner(0, std::nullopt)).color.r, 0.62f);
}

// The head is three times the given size, but at least 6: size 1 would give 3 and is raised to 6,
// size 2 gives just 6, size 2.6 gives 7.8.
TEST(MapPaint, ArrowheadSizes) {
  struct Case {
    float size, expected;
  } cases[] = {{1, 6}, {2, 6}, {2.6f, 7.8f}};
  for (const Case& c : cases) {
    tk::canvas::Frame f(kPaintSize);
    // The segment runs along the x axis, so the head's length can be read from x alone and its
    // width from y alone.
    draw_arrowhead(f, {0, 0}, {100, 0}, c.size, tk::Color::black);
    const auto fills = paint_ops<tk::op::FillPath>(f);
    ASSERT_EQ(fills.size(), 1u);
    const auto pts = paint_points(fills[0].path);
    ASSERT_EQ(pts.size(), 3u);
    // The first point is the tip and the other two are the corners of the base, which lie behind
    // it along the segment.
    EXPECT_NEAR(pts[0].x - pts[1].x, c.expected, 1e-4f) << "long";
    EXPECT_NEAR(std::abs(pts[1].y - pts[2].y), c.expected, 1e-4f) << "wide";
  }
  tk::canvas::Frame f(kPaintSize);
  // A segment this short has no dependable direction for a head to point in, whatever the size
  // asked for.
  draw_arrowhead(f, {0, 0}, {0.5f, 0}, 3, tk::Color::black);
  EXPECT_TRUE(paint_ops<tk::op::FillPath>(f).empty()) << "shorter than 1: nothing";
}

TEST(MapPaint, PolylinesAndSeams) {
  // Each point is moved by whole world widths to lie nearest the one before. From 10 to 1990 is
  // 1980, more than half of 2000, so 1990 becomes -10. The next point, 30, is 40 away from -10 and
  // stays.
  const auto u = unwrap_polyline_longitudes({{10, 0}, {1990, 0}, {30, 0}}, 2000);
  EXPECT_FLOAT_EQ(u[1].x, -10);
  EXPECT_FLOAT_EQ(u[2].x, 30);
  // A world width of 0 means there is no seam, and the points come back as given.
  EXPECT_FLOAT_EQ(unwrap_polyline_longitudes({{10, 0}, {1990, 0}}, 0)[1].x, 1990);
  // A bend of 5 moves both controls by 6.667 and the middle by 5.
  const std::vector<tk::Point> chord{{0, 0}, {100, 0}};
  // A cubic's middle lies at three quarters of the offset its two controls share, so a bend of 5
  // needs controls at 5 x 4/3 = 6.667.
  const auto [c1, c2] = route_segment_controls(chord, 0, 5);
  EXPECT_NEAR(c1.y, 6.6667f, 1e-3f);
  EXPECT_NEAR(c2.y, 6.6667f, 1e-3f);
  // Splitting at one half yields the curve's middle as the split point: half along the chord, 50,
  // and the full bend, 5, off it.
  EXPECT_NEAR(split_route_segment(chord, 0, 0.5f, 5).s.y, 5, 1e-4f);
  EXPECT_NEAR(split_route_segment(chord, 0, 0.5f, 5).s.x, 50, 1e-3f);
  // The ends of the range are valid too: at 0 the split point is the chord's start and at 1 its
  // end, with no division by an empty part.
  const auto start = split_route_segment(chord, 0, 0, 0);
  EXPECT_FLOAT_EQ(start.s.x, 0);
  EXPECT_FLOAT_EQ(start.q0.x, 0);
  EXPECT_NEAR(split_route_segment(chord, 0, 1, 0).s.x, 100, 1e-4f);
  // A cubic across x = 2000 becomes two pieces, both inside [0, 2000).
  const auto pieces = split_cubic_at_wrap_seams({{{1990, 5}, {1990, 5}, {2010, 5}, {2010, 5}}}, 0, 2000);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_NEAR(pieces[0][3].x, 2000, 1e-2f);
  EXPECT_NEAR(pieces[1][0].x, 0, 1e-2f);
  EXPECT_NEAR(pieces[1][3].x, 10, 1e-2f);
  // Without a world width there are no seams to look for, and the one curve comes back whole.
  EXPECT_EQ(split_cubic_at_wrap_seams({{{1990, 5}, {1990, 5}, {2010, 5}, {2010, 5}}}, 0, 0).size(), 1u);
}

TEST(MapPaint, WrappedBoxes) {
  // A box that straddles the seam would need two intervals of x. It is widened to the whole world
  // instead, so a hit is never missed, at the cost of some false ones.
  const WrappedBox across = wrapped_bbox(2000, {{1950, 1}, {2050, 2}});
  EXPECT_FLOAT_EQ(across.left, 0);
  EXPECT_FLOAT_EQ(across.right, 2000);
  // Both points lie past the seam, in the next copy of the world, so the box is moved back by 2000
  // and keeps its width of 50.
  const WrappedBox beyond = wrapped_bbox(2000, {{2050, 1}, {2100, 2}});
  EXPECT_FLOAT_EQ(beyond.left, 50);
  EXPECT_FLOAT_EQ(beyond.right, 100);
  // No points give an empty box at 0, not one built from infinite starting bounds.
  const WrappedBox none = wrapped_bbox(2000, {});
  EXPECT_FLOAT_EQ(none.right, 0);
  // With a world width of 0 nothing is wrapped and the left side stays at 2050.
  EXPECT_FLOAT_EQ(wrapped_bbox(0, {{2050, 1}, {2100, 2}}).left, 2050);
}

TEST(MapPaint, LinkLineCrossesTheDateLineTheShortWay) {
  PaintBench b;
  MapLink link;
  // The ends are 20 apart across the seam and 1980 apart the other way. A painter that joined the
  // raw coordinates would draw a line over the whole map.
  link.from_x = 1990;
  link.from_y = 500;
  link.to_x = 10;
  link.to_y = 500;
  link.marriage = true;
  b.layout->links = {link};
  tk::canvas::Frame f(kPaintSize);
  // The whole world in view at zoom 1.
  draw_link_lines(b.canvas, f, tk::Rect(0, 0, 2000, 1000), 9.5f, false);
  auto strokes = paint_ops<tk::op::StrokePath>(f);
  ASSERT_EQ(strokes.size(), 1u);
  EXPECT_EQ(paint_subpaths(strokes[0].path), 2u) << "split at the seam";
  const auto pts = paint_points(strokes[0].path);
  // The line may touch nothing but the last and the first 10 units of the world, with one unit to
  // spare. One point near the middle would show that it went the long way.
  for (const tk::Point& p : pts) EXPECT_TRUE(p.x >= 1989 || p.x <= 11) << p.x;
  EXPECT_NEAR(strokes[0].stroke.color.a, 0.7f, 1e-5f);
  EXPECT_FLOAT_EQ(strokes[0].stroke.width, 1.3f);
  // Not drawn in the in-progress pass without a film, nor with marriages off.
  tk::canvas::Frame g(kPaintSize);
  draw_link_lines(b.canvas, g, tk::Rect(0, 0, 2000, 1000), 9.5f, true);
  EXPECT_TRUE(paint_ops<tk::op::StrokePath>(g).empty());
  // The link is a marriage, so this switch alone must take it away; the other arguments are those
  // of the first, successful call.
  b.canvas.marriages = false;
  tk::canvas::Frame h(kPaintSize);
  draw_link_lines(b.canvas, h, tk::Rect(0, 0, 2000, 1000), 9.5f, false);
  EXPECT_TRUE(paint_ops<tk::op::StrokePath>(h).empty());
}

TEST(MapPaint, StrokesAgeAndDim) {
  PaintBench b;
  MapRoute focus;
  focus.person_id = "@F@";
  focus.role = MapRole::focus();
  // Three points make two segments, and the other route's two points make one. The strokes come
  // out as focus, focus, other, which is the order the checks below count on.
  focus.points = {{1900, 100, 1, 100}, {1910, 300, 1, 100}, {1920, 300, 1, 300}};
  MapRoute other;
  other.person_id = "@O@";
  other.role = MapRole::partner(0, std::nullopt);
  other.points = {{1900, 120, 1, 120}, {1950, 320, 1, 120}};
  b.layout->routes = {focus, other};
  // Without a playback year nothing ages.
  {
    tk::canvas::Frame f(kPaintSize);
    draw_strokes(f, b.context());
    const auto strokes = paint_ops<tk::op::StrokePath>(f);
    ASSERT_EQ(strokes.size(), 3u);
    // These are the full values of the focus role. The aged ones below are worked out from them.
    EXPECT_FLOAT_EQ(strokes[0].stroke.width, 2.6f);
    EXPECT_FLOAT_EQ(strokes[0].stroke.color.a, 0.95f);
    EXPECT_EQ(paint_ops<tk::op::FillPath>(f).size(), 3u) << "one arrowhead a segment";
  }
  // Long after: the first segment of the focus is at its oldest, c = 0.25;
  // its last segment never ages.
  b.canvas.playback_year = 2000;
  b.canvas.playback_month = 1;
  {
    tk::canvas::Frame f(kPaintSize);
    draw_strokes(f, b.context());
    const auto strokes = paint_ops<tk::op::StrokePath>(f);
    ASSERT_EQ(strokes.size(), 3u);
    // The width shrinks from 2.6 towards 1 with c: 1 + 1.6 x 0.25 = 1.4.
    EXPECT_NEAR(strokes[0].stroke.width, 1 + 1.6f * 0.25f, 1e-5f);
    // The colour moves towards grey by 1 - c = 0.75: red falls from 0.9 to 0.5625 and blue rises
    // from 0.2 to 0.4025.
    EXPECT_NEAR(strokes[0].stroke.color.r, 0.9f + 0.75f * (0.45f - 0.9f), 1e-5f);
    EXPECT_NEAR(strokes[0].stroke.color.b, 0.2f + 0.75f * (0.47f - 0.2f), 1e-5f);
    // Opacity is multiplied by c as well, 0.95 x 0.25 = 0.2375, so an old segment is thin, grey
    // and faint at once.
    EXPECT_NEAR(strokes[0].stroke.color.a, 0.95f * 0.25f, 1e-5f);
    EXPECT_FLOAT_EQ(strokes[1].stroke.width, 2.6f);
    // The fade switched off keeps aged segments whole.
    b.canvas.fade_off = true;
    tk::canvas::Frame g(kPaintSize);
    draw_strokes(g, b.context());
    EXPECT_FLOAT_EQ(paint_ops<tk::op::StrokePath>(g)[0].stroke.width, 2.6f);
    // The bench is shared with the next block, which must see ageing switched on to show that a
    // highlight prevents it.
    b.canvas.fade_off = false;
  }
  // The pinned (highlighted) person's route never ages; the other is dimmed to 0.16.
  b.canvas.pinned = "@F@";
  {
    tk::canvas::Frame f(kPaintSize);
    draw_strokes(f, b.context());
    const auto strokes = paint_ops<tk::op::StrokePath>(f);
    ASSERT_EQ(strokes.size(), 3u);
    // The playback year is still 2000, so this segment was at 1.4 a moment ago. The highlight
    // alone brings it back to full width.
    EXPECT_FLOAT_EQ(strokes[0].stroke.width, 2.6f);
    // The other route has one segment, which is also its last and so does not age. What is left is
    // the dimming alone: 0.95 x 0.16 = 0.152.
    EXPECT_NEAR(strokes[2].stroke.color.a, 0.95f * 0.16f, 1e-5f);
  }
}

TEST(MapPaint, PersonLinesFadeWithTheYears) {
  PaintBench b;
  PersonLine line;
  line.person_id = "@A@";
  line.points = {{100, 100}, {200, 100}};
  // The year the line's age is counted from. Unlike a route segment, this line fades in opacity
  // with no later segment to keep it company.
  line.year = 1900;
  b.layout->person_lines = {line};
  struct Case {
    std::optional<std::int32_t> year;
    float alpha;
  } cases[] = {{std::nullopt, 0.55f}, {1900, 0.55f}, {1905, 0.55f * (1 - 0.75f / 3)}, {1950, 0.55f * 0.25f}};
  // Five years take away a third of the 0.75 that can be lost, which gives 0.55 x 0.75 = 0.4125.
  // Fifty years reach the floor of 0.55 x 0.25 = 0.1375, so an old line stays visible. Without a
  // playback year the line keeps its full 0.55.
  for (const Case& c : cases) {
    b.canvas.playback_year = c.year;
    tk::canvas::Frame f(kPaintSize);
    draw_strokes(f, b.context());
    const auto strokes = paint_ops<tk::op::StrokePath>(f);
    ASSERT_EQ(strokes.size(), 1u);
    EXPECT_NEAR(strokes[0].stroke.color.a, c.alpha, 1e-5f);
  }
}

TEST(MapPaint, BubblesAndBadges) {
  PaintBench b;
  // Forcing clusters keeps the test independent of the threshold for automatic ones.
  b.canvas.forced_clusters = true;
  b.layout->events.push_back(paint_event("@A@", 100, 100));
  // The 400 events stand on one point, far from the single one, so exactly two bubbles result: one
  // at the smallest radius and one at 22.
  for (int i = 0; i < 400; ++i) b.layout->events.push_back(paint_event("@B" + std::to_string(i) + "@", 400, 200));
  tk::canvas::Frame f(kPaintSize);
  draw_cluster_bubbles(f, b.context());
  const auto fills = paint_ops<tk::op::FillPath>(f);
  ASSERT_EQ(fills.size(), 2u);
  EXPECT_FLOAT_EQ(paint_circle_radius(fills[0].path), 8);
  EXPECT_FLOAT_EQ(paint_circle_radius(fills[1].path), 22);
  const auto texts = paint_ops<tk::op::Text>(f);
  ASSERT_EQ(texts.size(), 1u) << "a cluster of one has no number";
  EXPECT_EQ(texts[0].text.content, "400");
  EXPECT_FLOAT_EQ(texts[0].text.size, 16);
  // Badges: 14 at the least, 19 for two digits.
  EXPECT_FLOAT_EQ(map_badge_rect({0, 0}, 3).width, 14);
  EXPECT_FLOAT_EQ(map_badge_rect({0, 0}, 12).width, 19);
  // The badge starts 3.6 to the right of its pin and 14.4 above it: 10 + 3.6 = 13.6 and 20 - 14.4
  // = 5.6.
  EXPECT_FLOAT_EQ(map_badge_rect({10, 20}, 3).x, 13.6f);
  EXPECT_FLOAT_EQ(map_badge_rect({10, 20}, 3).y, 5.6f);
}

TEST(MapPaint, PersonPinsByRoleAndStatus) {
  PaintBench b;
  MapRoute route;
  route.person_id = "@A@";
  route.role = MapRole::focus();
  route.points = {{1900, 100, 1, 100}, {1910, 200, 1, 100}};
  b.layout->routes = {route};
  // This person has no route, so the pin's look comes from the status and not from a role.
  LaidOutEvent dead = paint_event("@C@", 300, 100);
  dead.status = 2;
  dead.current = false;
  b.layout->events = {paint_event("@A@", 100, 100), paint_event("@A@", 200, 100), dead};
  // Two of the three pins belong to the marked person, which lets the ring count below tell "per
  // pin" from "per person".
  b.canvas.marked = "@A@";
  const auto ctx = b.context();
  // The table is built from the same routes the layout holds. A pin's person is looked up in it,
  // so a table from other routes would give the pins other colours.
  const RouteStyleTable roles = route_styles_by_key(b.layout->routes, true, std::nullopt, std::nullopt);
  tk::canvas::Frame f(kPaintSize);
  draw_person_pins(f, ctx, roles);
  const auto fills = paint_ops<tk::op::FillPath>(f);
  ASSERT_EQ(fills.size(), 3u);
  EXPECT_FLOAT_EQ(fills[0].fill.style.color.r, 0.9f) << "the first pin takes the route colour";
  EXPECT_FLOAT_EQ(fills[1].fill.style.color.r, 0.30f) << "later pins are plain";
  EXPECT_FLOAT_EQ(fills[2].fill.style.color.a, 0.35f) << "the dead are faint";
  EXPECT_FLOAT_EQ(paint_circle_radius(fills[2].path), 3.5f);
  // The frame may hold other outlines round the pins, so rings are told apart by their width of
  // 2.5.
  std::size_t rings = 0;
  for (const auto& s : paint_ops<tk::op::StrokePath>(f))
    if (s.stroke.width == 2.5f) ++rings;
  EXPECT_EQ(rings, 2u) << "the marked person's ring on each of their pins";
}

TEST(MapPaint, DarkThemePinsKeepALightRim) {
  PaintBench b;
  LaidOutEvent death = paint_event("@A@", 100, 100, EventKind::Death);
  death.current = false;
  b.layout->events = {death};
  // No routes, so no role colour can hide the plain dark pin this test is about.
  const RouteStyleTable roles;
  auto ctx = b.context();
  // The bench builds its context with the light theme; the flag is set afterwards to have the pin
  // painter alone take its dark branch.
  ctx.dark = true;
  tk::canvas::Frame f(kPaintSize);
  draw_person_pins(f, ctx, roles);
  const auto strokes = paint_ops<tk::op::StrokePath>(f);
  ASSERT_EQ(strokes.size(), 1u) << "a dark pin on dark land gets a rim";
  // The rim has to be nearly white to part a dark pin from dark land.
  EXPECT_GT(strokes[0].stroke.color.r, 0.9f);
}

TEST(MapPaint, OccupancyGrid) {
  OccupancyGrid g;
  // Cells are 64 wide. The box runs from 64 to 128, so it starts in column 1 and, since its far
  // edge is counted in, also takes column 2. Column 0 stays free.
  occupy(g, tk::Rect(64, 0, 64, 10));
  EXPECT_FALSE(g.cells.contains({0, 0}));
  EXPECT_TRUE(g.cells.contains({1, 0}));
  EXPECT_TRUE(g.cells.contains({2, 0})) << "x + width = 128 reaches column 2";
  // Cells are found by rounding down. Cutting off the fraction would put -1 into cell 0 together
  // with the positive side.
  EXPECT_EQ(occupancy_cell(-1), -1);
  // Turning a NaN into an integer has no defined result in C++, so it is given cell 0 before that
  // happens.
  EXPECT_EQ(occupancy_cell(std::nanf("")), 0);
  // Labels may touch: the first box ends at 10, where the second begins, and both may be drawn.
  EXPECT_FALSE(labels_overlap(tk::Rect(0, 0, 10, 10), tk::Rect(10, 0, 10, 10))) << "a shared edge";
  EXPECT_TRUE(labels_overlap(tk::Rect(0, 0, 10, 10), tk::Rect(9, 9, 10, 10)));
  OccupancyGrid h;
  // Both boxes end at y 20, the first as 0 + 20 and the second as 10 + 10, so the tie has to be
  // settled by order.
  occupy(h, tk::Rect(0, 0, 10, 20));
  occupy(h, tk::Rect(5, 10, 10, 10));
  const auto lowest = lowest_overlap(h, tk::Rect(0, 0, 20, 20));
  ASSERT_TRUE(lowest);
  EXPECT_FLOAT_EQ(lowest->x, 5) << "equal bottoms: the later";
  // Orders.
  std::vector<LabelCandidate> c(4);
  c[0].text = "b";
  c[1].text = "b";
  c[2].text = "a";
  c[2].hovered = true;
  c[2].anchor_y = 50;
  c[3].text = "z";
  c[3].hovered = true;
  c[3].anchor_y = 10;
  const auto order = label_priority(c);
  // Hovered labels go first, from top to bottom: index 3 at y 10, then index 2 at y 50, although
  // its text "a" sorts before "z".
  EXPECT_EQ(order[0], 3u);
  EXPECT_EQ(order[1], 2u);
  // Equal texts keep the order in which they were given, so labels do not change places from one
  // frame to the next.
  EXPECT_LT(std::find(order.begin(), order.end(), 0) - order.begin(),
            std::find(order.begin(), order.end(), 1) - order.begin());
  // The orders by priority and by recency are separate: the hovered flags are still set here, and
  // the newest label must come first for its recency.
  c[0].recency = 5;
  c[1].recency = 5;
  c[2].recency = 9;
  EXPECT_EQ(newest_first(c)[0], 2u);
  EXPECT_EQ(newest_first(c)[1], 1u) << "equal recency: the larger index first";
  EXPECT_EQ(label_fnv1a(""), 14695981039346656037ull);
}

TEST(MapPaint, PersonLabelsGateLimitAndLeaders) {
  // 31 current events in view without routes hide every label; 30 show.
  for (int n : {30, 31}) {
    PaintBench b;
    // The pins are 20 apart from x 30 to at most 630, well inside the canvas, so the count decides
    // and not the edges.
    for (int i = 0; i < n; ++i) b.layout->events.push_back(paint_event("@" + std::to_string(i) + "@", 20.0f * i + 30, 200));
    tk::canvas::Frame f(kPaintSize);
    const auto labels = place_person_labels(f, b.context());
    if (n == 31) {
      EXPECT_TRUE(labels.empty());
    } else {
      EXPECT_FALSE(labels.empty());
    }
  }
  // A lone label sits 7 right of its pin with its bottom 6 above it.
  PaintBench b;
  b.layout->events = {paint_event("@A@", 400, 200)};
  const auto ctx = b.context();
  tk::canvas::Frame f(kPaintSize);
  const auto labels = place_person_labels(f, ctx);
  ASSERT_EQ(labels.size(), 1u);
  // These two offsets, 7 to the right and 6 above, are the natural place of a label. The later
  // tests measure pushes and mirrored labels against them.
  EXPECT_FLOAT_EQ(labels[0].corner.x, labels[0].anchor.x + 7);
  EXPECT_FLOAT_EQ(labels[0].corner.y + labels[0].size.height, labels[0].anchor.y - 6);
  EXPECT_TRUE(paint_ops<tk::op::StrokePath>(f).empty()) << "no leader";
  // A second label of the highlighted person k px below the first: pushed
  // by 19 - k; a push under 14 leaves no leader, one over 14 draws one.
  struct Push {
    float k;
    std::size_t leaders;
  } pushes[] = {{6, 0}, {4, 1}};
  for (const Push& push : pushes) {
    PaintBench two;
    two.layout->events = {paint_event("@A@", 400, 200), paint_event("@A@", 400, 200 + push.k)};
    // Highlighting makes both labels priority ones, so the second is pushed down and not dropped
    // for want of room.
    two.canvas.pinned = "@A@";
    tk::canvas::Frame g(kPaintSize);
    const auto placed = place_person_labels(g, two.context());
    ASSERT_EQ(placed.size(), 2u);
    // The first label ends at 200 - 6 = 194 and the second starts 2 below that. The pin's own k
    // cancels against the push of 19 - k, so the result is the same in both cases.
    EXPECT_FLOAT_EQ(placed[1].corner.y, 196);
    EXPECT_EQ(paint_ops<tk::op::StrokePath>(g).size(), push.leaders) << push.k;
  }
  // With a highlighted person every label of theirs is placed, top to bottom.
  PaintBench lit;
  for (int i = 0; i < 12; ++i) {
    LaidOutEvent e = paint_event("@A@", 400, 100 + 2.0f * i, EventKind::Residence, 1900 + i);
    // Just the last event is current. Twelve placed labels therefore also show that a highlighted
    // person's earlier events are labelled.
    e.current = i == 11;
    lit.layout->events.push_back(e);
  }
  lit.canvas.pinned = "@A@";
  // A count of 1 would leave a single label if it applied to priority labels.
  lit.canvas.label_count = 1;
  tk::canvas::Frame h(kPaintSize);
  const auto all = place_person_labels(h, lit.context());
  EXPECT_EQ(all.size(), 12u) << "priority labels ignore the count and never give up";
  // Labels are pushed downwards past those already placed, so going through the pins from the top
  // keeps the labels in the order of their pins.
  for (std::size_t i = 1; i < all.size(); ++i) EXPECT_GE(all[i].corner.y, all[i - 1].corner.y);
}

// Puts the given events into one place group by hand, without looking at their positions or keys.
// The group holds indices, so it is valid only with the same list in the same order.
MapPlaceGroup paint_group(const std::vector<LaidOutEvent>& events, float x, float y) {
  MapPlaceGroup g;
  g.key = MapPlaceKey{MapPlaceKey::Form::Entry, "here"};
  g.label = "Here";
  g.position = {x, y};
  for (std::size_t i = 0; i < events.size(); ++i) {
    g.events.push_back(i);
    // A person is entered once, at their first event, however many events they have here.
    if (std::find(g.persons.begin(), g.persons.end(), events[i].person_id) == g.persons.end())
      g.persons.push_back(events[i].person_id);
  }
  // The latest event is simply the last in the list, whatever its year. The list must not be
  // empty, because 0 - 1 wraps round to a huge index.
  g.latest = events.size() - 1;
  return g;
}

TEST(MapPaint, FanRows) {
  struct Case {
    int rows;
    std::size_t left, right, hidden;
    std::vector<float> left_tops, right_tops;
  } cases[] = {
      {2, 1, 1, 0, {-9.5f}, {-9.5f}},
      {5, 3, 2, 0, {-30.5f, -9.5f, 11.5f}, {-20, 1}},
      {24, 12, 12, 0, {}, {}},
      {25, 12, 11, 2, {}, {}},
  };
  // An odd row goes to the left column. There are 12 places a side: 24 rows fill them, and with 25
  // the last place goes to the "more" row, so 23 are shown and 2 are hidden.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows);
    PaintBench b;
    for (int i = 0; i < c.rows; ++i) b.layout->events.push_back(paint_event("@" + std::to_string(i) + "@", 400, 200));
    b.canvas.place_grouping = true;
    const MapPlaceGroup g = paint_group(b.layout->events, 400, 200);
    const FanLayout fan = layout_fan(b.canvas, g, kPaintSize.width, kPaintSize.height);
    std::size_t left = 0, right = 0;
    std::vector<float> lt, rt;
    for (const FanSlot& s : fan.slots) {
      (s.left ? left : right)++;
      (s.left ? lt : rt).push_back(s.y);
      if (s.left) {
        // Both columns leave 34 free beside the place. A left row must end at -34, so its start
        // depends on its own width.
        EXPECT_FLOAT_EQ(s.x, -34 - s.width);
      } else {
        EXPECT_FLOAT_EQ(s.x, 34);
      }
    }
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(right, c.right);
    EXPECT_EQ(fan.hidden, c.hidden);
    // The full columns give no expected tops in the table; for them the counts alone are checked.
    if (!c.left_tops.empty()) {
      EXPECT_EQ(lt, c.left_tops);
      EXPECT_EQ(rt, c.right_tops);
    }
    if (c.hidden) {
      ASSERT_TRUE(fan.more_slot);
      EXPECT_FALSE(fan.more_slot->left) << "the last row of the right column";
      EXPECT_EQ(*fan.more_text, "\xe2\x80\xa6 and 2 more");
    } else {
      EXPECT_FALSE(fan.more_slot);
    }
  }
  // 20 characters: 20 x 6.325 + 24 = 150.5.
  PaintBench b;
  LaidOutEvent e = paint_event("@A@", 400, 200);
  e.person_name = "Abcde";  // "Abcde · Birth · 1900": 20 characters
  b.layout->events = {e, paint_event("@B@", 400, 200)};
  const std::string caption = draw_event_caption(e, false, kMapCaptionOrdinary, *b.layout);
  // The count is in characters, not bytes: each middle dot takes two bytes in UTF-8, and a byte
  // count would give 22 and too wide a row.
  ASSERT_EQ(map_text_chars(caption), 20) << caption;
  const FanLayout fan = layout_fan(b.canvas, paint_group(b.layout->events, 400, 200), 800, 400);
  EXPECT_FLOAT_EQ(fan.items[0].rect.width, 150.5f);
}

// A crowded place near an edge of the canvas keeps every row on it (the
// Playback card lies above the canvas, and hid the top rows there); the
// leader lines still start at the place.
TEST(MapPaint, FanRowsStayOnTheCanvasNearItsEdges) {
  for (const float y : {6.0f, 200.0f, 394.0f}) {
    SCOPED_TRACE(y);
    PaintBench b;
    // Twenty rows make ten a side, about 208 high. Round y 200 they fit between 96 and 304; round
    // y 6 or 394 about half of them would fall off the canvas.
    for (int i = 0; i < 20; ++i) b.layout->events.push_back(paint_event("@" + std::to_string(i) + "@", 400, y));
    b.canvas.place_grouping = true;
    const FanLayout fan = layout_fan(b.canvas, paint_group(b.layout->events, 400, y), kPaintSize.width, kPaintSize.height);
    ASSERT_EQ(fan.items.size(), 20u);
    // The rows move but the centre does not, since the leader lines are drawn from it.
    EXPECT_FLOAT_EQ(fan.centre.y, y);
    for (const FanItem& item : fan.items) {
      EXPECT_GE(item.rect.y, 0) << item.caption;
      EXPECT_LE(item.rect.bottom(), kPaintSize.height) << item.caption;
    }
    if (y == 200.0f) {
      // A row's rectangle is the centre plus its slot. The two differ from that sum only when the
      // columns had to be moved.
      EXPECT_FLOAT_EQ(fan.items.front().rect.y, y + fan.slots.front().y) << "room enough: not moved";
    }
  }
}

// The same at the left and right edges and in the corners: both columns
// move in together until every row, the more row too, is on the canvas.
TEST(MapPaint, FanRowsStayOnTheCanvasAtEveryEdge) {
  const tk::Point pins[] = {{6, 200}, {794, 200}, {30, 10}, {770, 390}, {400, 200}};
  // Six rows fit without a "more" row and thirty do not, so both kinds of fan are tried at each
  // pin.
  for (const int rows : {6, 30}) {
    for (const tk::Point pin : pins) {
      SCOPED_TRACE(::testing::Message() << rows << " rows at " << pin.x << ", " << pin.y);
      PaintBench b;
      for (int i = 0; i < rows; ++i) {
        LaidOutEvent e = paint_event("@" + std::to_string(i) + "@", pin.x, pin.y, EventKind::Birth, 1965 + i);
        // Long names make wide rows, so that pins near the left and right edges really force the
        // columns to move sideways.
        e.person_name = "Krystyna Maria Wrona " + std::to_string(i);
        b.layout->events.push_back(e);
      }
      b.canvas.place_grouping = true;
      const FanLayout fan =
          layout_fan(b.canvas, paint_group(b.layout->events, pin.x, pin.y), kPaintSize.width, kPaintSize.height);
      EXPECT_FLOAT_EQ(fan.centre.x, pin.x) << "the leaders start at the place";
      std::vector<tk::Rect> shown;
      for (const FanItem& item : fan.items) shown.push_back(item.rect);
      // The "more" row is kept apart from the items, and its rectangle has a meaning only when its
      // slot is set.
      if (fan.more_slot) shown.push_back(fan.more_rect);
      for (const tk::Rect& r : shown) {
        EXPECT_GE(r.x, 0);
        EXPECT_LE(r.right(), kPaintSize.width);
        EXPECT_GE(r.y, 0);
        EXPECT_LE(r.bottom(), kPaintSize.height);
      }
      // Just the pin in the middle has room on both sides, so it alone can be held to the unmoved
      // x.
      if (pin.x == 400) {
        EXPECT_FLOAT_EQ(fan.items.front().rect.x, pin.x + fan.slots.front().x) << "room enough: not moved";
      }
    }
  }
}

// Place names never print over one another: of names that would, the
// most visited place keeps its name; each drawn name's box (as the text
// engine measures it) stays clear of every other.
TEST(MapPaint, PlaceNamesNeverPrintOverOneAnother) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, tk::Point>> places;
  } cases[] = {
      {"a cluster of towns a few pixels apart",
       {{"Lipowiec", {400, 200}},
        {"Krzeszowice", {404, 203}},
        {"Wieliczka", {396, 210}},
        {"Skawina", {410, 196}},
        {"Kraków", {402, 206}},
        {"Bochnia", {420, 212}},
        {"Tarnów", {470, 205}}}},
      {"a grid of towns 18 pixels apart", {}},
  };
  const char* towns[] = {"Springfield", "Columbus", "Lexington", "Franklin", "Greenville", "Madison", "Clinton",
                         "Georgetown", "Salem", "Fairview"};
  // Fills the second case with five rows of twelve towns. Names are wider than the step of 18, so
  // neighbours in a row would collide and many names have to give way.
  for (int i = 0; i < 60; ++i)
    cases[1].places.push_back(
        {towns[i % 10], {100 + 18.0f * static_cast<float>(i % 12), 100 + 18.0f * static_cast<float>(i / 12)}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PaintBench b;
    b.canvas.place_names = true;
    for (std::size_t i = 0; i < c.places.size(); ++i) {
      PlaceTally t;
      t.key = MapPlaceKey{MapPlaceKey::Form::Entry, fmt::format("p{}", i)};
      // Both labels are the same, so the drawn text can be compared with the name whichever of
      // them the painter takes.
      t.label = t.short_label = c.places[i].first;
      // A count of 9 against 1 makes the winner certain; equal counts would leave it to the tie
      // rule, which is not tested here.
      t.count = i == 1 ? 9 : 1;  // the second place is the most visited
      t.x = c.places[i].second.x;
      t.y = c.places[i].second.y;
      b.layout->places.push_back(t);
    }
    tk::canvas::Frame f(kPaintSize);
    draw_place_names(f, b.context());
    const auto texts = paint_ops<tk::op::Text>(f);
    ASSERT_FALSE(texts.empty());
    std::vector<tk::Rect> boxes;
    bool busiest = false;
    for (const tk::op::Text& t : texts) {
      // Measured with the size and line height the names are drawn in. A height of 11 x 1.2 = 13.2
      // follows from the same two numbers.
      const float w = tk::measure_line(t.text.content, tk::Font{}, 11, tk::LineHeight::factor(1.2f)).width;
      // The anchor is the middle of the text's top edge, so half the width is taken off to find
      // the left side.
      boxes.push_back(tk::Rect(t.text.anchor.x - w / 2, t.text.anchor.y, w, 13.2f));
      busiest = busiest || t.text.content == c.places[1].first;
    }
    EXPECT_TRUE(busiest) << "the most visited place keeps its name";
    for (std::size_t i = 0; i < boxes.size(); ++i)
      for (std::size_t j = i + 1; j < boxes.size(); ++j)
        EXPECT_FALSE(labels_overlap(boxes[i], boxes[j])) << texts[i].text.content << " over " << texts[j].text.content;
    // Seven places mark the first case. Its last town stands 50 to the right of the nearest other
    // pin, so dropping its name would mean that too much is cleared.
    if (c.places.size() == 7) {
      EXPECT_TRUE(std::ranges::any_of(texts, [](const tk::op::Text& t) { return t.text.content == "Tarnów"; }))
          << "a town clear of the cluster keeps its name";
    }
  }
}

// A person label's box holds its text as drawn, and no label's text runs
// into another label or a place name: the boxes are as wide as the
// measured texts, however many wide letters they hold.
TEST(MapPaint, PersonLabelsHoldTheirTextsAndStayApart) {
  PaintBench b;
  // No place name is painted in this test. The switch makes the label placement itself keep the
  // name's room free.
  b.canvas.place_names = true;
  b.canvas.crowd_labels = true;
  // W and M are far wider than the average letter, so a box sized by counting characters would be
  // too narrow for these names.
  const char* names[] = {"WWWWWW MMMMMMM", "Władysław Wawrzyniec", "MMMM WWWW 1999", "Mmmmmm Wwwwww"};
  for (int i = 0; i < 8; ++i) {
    // The pins step 6 right and 3 down, much less than a label's size, so the labels have to be
    // moved or dropped to stay apart.
    LaidOutEvent e = paint_event("@" + std::to_string(i) + "@", 300 + 6.0f * i, 200 + 3.0f * i);
    e.person_name = names[i % 4];
    b.layout->events.push_back(e);
  }
  PlaceTally t;
  t.key = MapPlaceKey{MapPlaceKey::Form::Entry, "p"};
  t.label = t.short_label = "Wawrzeńczyce";
  t.x = 330;
  // Below the pins: its name stands under it, where no pin covers it.
  t.y = 230;
  b.layout->places.push_back(t);
  tk::canvas::Frame f(kPaintSize);
  const auto placed = place_person_labels(f, b.context());
  // With few or no labels the loops below would pass without comparing anything.
  ASSERT_GE(placed.size(), 4u);
  const float name_w = tk::measure_line(t.short_label, tk::Font{}, 11, tk::LineHeight::factor(1.2f)).width;
  // The name's room starts 6 below its place and is centred on it. The 15 is a little more than
  // the 13.2 of the line itself.
  const tk::Rect name_box(t.x - name_w / 2, t.y + 6, name_w, 15);
  for (std::size_t i = 0; i < placed.size(); ++i) {
    const float text_w = tk::measure_line(placed[i].text, tk::Font{}, 11, tk::LineHeight::factor(1.2f)).width;
    // The box needs at least 6 more than the text, or the letters would touch its sides.
    EXPECT_GE(placed[i].size.width, text_w + 6) << placed[i].text;
    const tk::Rect box(placed[i].corner, placed[i].size);
    EXPECT_FALSE(labels_overlap(box, name_box)) << placed[i].text;
    for (std::size_t j = i + 1; j < placed.size(); ++j)
      EXPECT_FALSE(labels_overlap(box, tk::Rect(placed[j].corner, placed[j].size)))
          << placed[i].text << " / " << placed[j].text;
  }
}

// A label that would run past the canvas's right edge is set left of its
// pin, whole on the canvas; its leader (pushed down by a neighbour) runs to
// the box's corner on the pin's side.
TEST(MapPaint, PersonLabelsAtTheRightEdgeStayOnTheCanvas) {
  PaintBench b;
  b.canvas.crowd_labels = true;
  for (int i = 0; i < 3; ++i) {
    // The natural place starts at 780 + 7 = 787, which leaves 13 pixels to the edge, too few for
    // this name. The pins are 2 apart, so the labels are also pushed down.
    LaidOutEvent e = paint_event("@" + std::to_string(i) + "@", 780, 200 + 2.0f * i);
    e.person_name = "Krystyna Wrona";
    b.layout->events.push_back(e);
  }
  tk::canvas::Frame f(kPaintSize);
  const auto placed = place_person_labels(f, b.context());
  ASSERT_EQ(placed.size(), 3u);
  for (const PlacedLabel& l : placed) {
    EXPECT_GE(l.corner.x, 0) << l.text;
    EXPECT_LE(l.corner.x + l.size.width, kPaintSize.width) << l.text;
    // Mirrored, the same gap of 7 lies between the box's right side and the pin.
    EXPECT_FLOAT_EQ(l.corner.x + l.size.width, l.anchor.x - 7) << "left of its pin";
  }
  for (const tk::op::StrokePath& leader : paint_ops<tk::op::StrokePath>(f)) {
    const std::vector<tk::Point> ends = paint_points(leader.path);
    ASSERT_EQ(ends.size(), 2u);
    // The leader goes from the pin to 780 - 7 = 773. Had it kept to the box's left corner, it
    // would run through the label's text.
    EXPECT_FLOAT_EQ(ends[1].x, 773) << "the box's right corner";
  }
}

// Tells whether a box lies whole on the canvas, with half a pixel allowed on each side for
// rounding in the text measures.
bool paint_on_canvas(const tk::Rect& r) {
  return r.x >= -0.5f && r.y >= -0.5f && r.right() <= kPaintSize.width + 0.5f && r.bottom() <= kPaintSize.height + 0.5f;
}

// A place name or a person label is read whole or not at all: one that an
// edge of the canvas would cut is left out (a pin just off the canvas
// keeps its label off it too), a label that would stand over the top edge
// hangs below its pin instead, and one pushed down past the bottom edge by
// its neighbours is left out. Every text drawn lies on the canvas.
TEST(MapPaint, NamesAndLabelsAnEdgeWouldCutAreLeftOut) {
  PaintBench b;
  b.canvas.place_names = true;
  b.canvas.crowd_labels = true;
  // One name fits and three meet an edge: the left at x 12, the right at x 792, and the bottom,
  // where a name 6 below y 392 would start at 398.
  const std::pair<const char*, tk::Point> places[] = {
      {"Wawrzeńczyce", {12, 200}}, {"Kraków", {400, 200}}, {"Bochnia", {792, 100}}, {"Tarnów", {600, 392}}};
  for (const auto& [name, at] : places) {
    PlaceTally t;
    t.key = MapPlaceKey{MapPlaceKey::Form::Entry, name};
    t.label = t.short_label = name;
    t.x = at.x;
    t.y = at.y;
    b.layout->places.push_back(t);
  }
  const std::pair<const char*, tk::Point> pins[] = {
      {"@top@", {300, 4}}, {"@off@", {-30, 300}}, {"@low@", {200, 396}}, {"@mid@", {500, 300}}};
  for (const auto& [id, at] : pins) {
    LaidOutEvent e = paint_event(id, at.x, at.y);
    e.person_name = "Krystyna Wrona";
    b.layout->events.push_back(e);
  }
  // A column of the highlighted person's labels pushed down past the bottom.
  for (int i = 0; i < 6; ++i) b.layout->events.push_back(paint_event("@lit@", 700, 320 + 2.0f * i));
  b.canvas.pinned = "@lit@";
  tk::canvas::Frame f(kPaintSize);
  // Made after the pin is set, and used for names and labels alike, so both painters work from the
  // same view and draw into the same frame.
  const auto ctx = b.context();
  draw_place_names(f, ctx);
  const auto placed = place_person_labels(f, ctx);
  std::vector<std::string> names;
  for (const tk::op::Text& t : paint_ops<tk::op::Text>(f)) {
    EXPECT_TRUE(paint_on_canvas(testing::drawn_text_box(t.text))) << t.text.content;
    // Names start 6 below their place, so 206 picks those of the two places at y 200. One of them
    // is cut by the left edge, and the other must be left.
    if (t.text.anchor.y == 206) names.push_back(t.text.content);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Kraków"}));
  std::size_t lit = 0;
  for (const PlacedLabel& l : placed) {
    EXPECT_TRUE(paint_on_canvas(tk::Rect(l.corner, l.size))) << l.text;
    // No other pin stands at x 700, so the anchor is enough to recognise the highlighted person's
    // labels.
    lit += l.anchor.x == 700;
  }
  EXPECT_GE(lit, 3u) << "the lit person's labels that fit are placed";
  EXPECT_LT(lit, 6u) << "those pushed past the bottom are not";
}

// Without a highlighted person: the label of a pin at the top edge hangs
// below it, whole; the label of a pin just off the canvas is not drawn.
TEST(MapPaint, PersonLabelsAtTheTopEdgeHangBelowTheirPins) {
  PaintBench b;
  b.canvas.crowd_labels = true;
  // Above its pin at y 4 the first label would end at -2, off the canvas. The second pin is off
  // the left edge, and its label would start at -23.
  b.layout->events = {paint_event("@top@", 300, 4), paint_event("@off@", -30, 300)};
  tk::canvas::Frame f(kPaintSize);
  const auto placed = place_person_labels(f, b.context());
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_FLOAT_EQ(placed[0].anchor.x, 300);
  EXPECT_FLOAT_EQ(placed[0].corner.y, 10) << "6 below its pin";
  EXPECT_FLOAT_EQ(placed[0].corner.x, 307);
  EXPECT_TRUE(paint_ops<tk::op::StrokePath>(f).empty()) << "no leader line through its own box";
}

// A place's count badge stands above and right of its pin; at the right
// edge it stands left of it, at the top edge below it, and a pin at the
// very corner off the canvas has none.
TEST(MapPaint, CountBadgesTurnOntoTheCanvasAtItsEdges) {
  // The edges are optional. With them the call may return no badge at all; without them it gives
  // the plain rectangle.
  const std::optional<tk::Rect> edges = tk::Rect(0, 0, kPaintSize.width, kPaintSize.height);
  const tk::Rect plain = map_badge_rect({400, 200}, 15);
  EXPECT_EQ(map_badge_rect({400, 200}, 15, edges), std::optional<tk::Rect>(plain));
  const auto right = map_badge_rect({795, 200}, 15, edges);
  ASSERT_TRUE(right);
  // On the usual side the badge of 19 would run from 798.6 to 817.6. Turned over, it ends 3.6 to
  // the left of its pin, at 791.4.
  EXPECT_FLOAT_EQ(right->right(), 795 - 3.6f);
  EXPECT_FLOAT_EQ(right->y, plain.y);
  const auto top = map_badge_rect({400, 5}, 15, edges);
  ASSERT_TRUE(top);
  EXPECT_FLOAT_EQ(top->x, plain.x);
  // Above the pin it would start at 5 - 14.4 = -9.4, so it goes 0.4 below the pin instead.
  EXPECT_FLOAT_EQ(top->y, 5.4f);
  // To the right the badge would start at -4.4 and be cut; to the left it would lie wholly
  // outside. Neither side works, so there is none.
  EXPECT_FALSE(map_badge_rect({-8, 200}, 15, edges));
  EXPECT_EQ(map_badge_rect({795, 200}, 15, std::nullopt), std::optional<tk::Rect>(map_badge_rect({795, 200}, 15)));
}

// A fan's rows are as wide as their texts are drawn: a caption of wide
// letters stays inside its row, and so on the canvas at every edge.
TEST(MapPaint, FanRowsHoldTheirTextsAsDrawn) {
  const tk::Point pins[] = {{400, 200}, {6, 200}, {794, 200}, {400, 6}, {400, 394}};
  for (const int rows : {4, 30}) {
    for (const tk::Point pin : pins) {
      SCOPED_TRACE(::testing::Message() << rows << " rows at " << pin.x << ", " << pin.y);
      PaintBench b;
      for (int i = 0; i < rows; ++i) {
        LaidOutEvent e = paint_event("@" + std::to_string(i) + "@", pin.x, pin.y, EventKind::Death, 1900 + i);
        // Alternates very wide capitals with letters that take two bytes, so a width counted from
        // bytes or from average letters would show.
        e.person_name = i % 2 ? "WWWWWW MMMMMMM" : "Małgorzata Wawrzyniak";
        b.layout->events.push_back(e);
      }
      b.canvas.place_grouping = true;
      const FanLayout fan =
          layout_fan(b.canvas, paint_group(b.layout->events, pin.x, pin.y), kPaintSize.width, kPaintSize.height);
      tk::canvas::Frame f(kPaintSize);
      paint_open_fan(f, fan, b.layout->events, std::nullopt, std::nullopt);
      const auto texts = paint_ops<tk::op::Text>(f);
      // One text a row, with the "more" row drawn last. The loop below depends on this to match
      // texts with rectangles by index.
      ASSERT_EQ(texts.size(), fan.items.size() + (fan.more_text ? 1 : 0));
      for (std::size_t i = 0; i < texts.size(); ++i) {
        const tk::Rect box = testing::drawn_text_box(texts[i].text);
        const tk::Rect row = i < fan.items.size() ? fan.items[i].rect : fan.more_rect;
        EXPECT_GE(box.x, row.x) << texts[i].text.content;
        EXPECT_LE(box.right(), row.right()) << texts[i].text.content;
        EXPECT_TRUE(paint_on_canvas(box)) << texts[i].text.content;
      }
    }
  }
}

TEST(MapPaint, FanEntriesPerPersonOrEvent) {
  std::vector<LaidOutEvent> events;
  // The ids repeat after three, so person 0 has the events 0, 3, 6 and so on up to 27, the index
  // expected below.
  for (int i = 0; i < 30; ++i) events.push_back(paint_event("@" + std::to_string(i % 3) + "@", 400, 200, EventKind::Residence, 1900 + i));
  const MapPlaceGroup g = paint_group(events, 400, 200);
  const auto persons = fan_entries(g, events, false);
  ASSERT_EQ(persons.size(), 3u);
  EXPECT_EQ(persons[0].event, 27u) << "the person's latest event at the place";
  EXPECT_EQ(fan_entries(g, events, true).size(), 30u);
  PaintBench b;
  b.layout->events = events;
  b.canvas.fan_per_event = true;
  const FanLayout fan = layout_fan(b.canvas, g, 800, 400);
  // Thirty rows follow the same rule as other fans: 12 on the left, 11 on the right, and the last
  // place for the "more" row that stands for the other 7.
  EXPECT_EQ(fan.items.size(), 23u);
  EXPECT_EQ(fan.hidden, 7u);
}

TEST(MapPaint, ClusterModeAndBinning) {
  // 50 in view: no clusters at a threshold of 50; 51: clusters.
  for (int n : {50, 51}) {
    PaintBench b;
    b.canvas.cluster_threshold = 50;
    // The pins run from x 700 to at most 750 at y 400. They stand right on the bottom edge, which
    // still counts as in view.
    for (int i = 0; i < n; ++i) b.layout->events.push_back(paint_event("@" + std::to_string(i) + "@", 700 + i, 400));
    const tk::Rect view = visible_world_rect(b.canvas, kPaintSize);
    (void)view;
    // The threshold must be passed, not just reached: 50 is not enough and 51 is.
    EXPECT_EQ(clusters_shown(b.canvas, kPaintSize), n == 51);
    b.canvas.place_grouping = true;
    b.canvas.forced_clusters = true;
    EXPECT_FALSE(clusters_shown(b.canvas, kPaintSize)) << "grouping wins over forced clusters";
  }
  // 3 px outside the canvas counts, 4 px does not.
  PaintBench edge;
  // With a threshold of 0 a single event in view is enough, so the answer tells directly whether
  // that event was counted.
  edge.canvas.cluster_threshold = 0;
  const tk::Rect view = visible_world_rect(edge.canvas, kPaintSize);
  edge.layout->events = {paint_event("@A@", view.x - 4, 200)};
  EXPECT_FALSE(clusters_shown(edge.canvas, kPaintSize));
  // A new layout, as the map view's relayout makes one.
  edge.layout = std::make_shared<MapLayout>(*edge.layout);
  // The bench and the canvas hold separate pointers. Without this line the canvas would go on
  // using the layout with the event 4 px outside.
  edge.canvas.layout = edge.layout;
  edge.layout->events = {paint_event("@A@", view.x - 3, 200)};
  EXPECT_TRUE(clusters_shown(edge.canvas, kPaintSize));
  MapRoute r;
  r.person_id = "@A@";
  // The event is still in view and above the threshold, so the route alone turns clusters off.
  edge.layout->routes = {r};
  EXPECT_FALSE(clusters_shown(edge.canvas, kPaintSize)) << "routes: never automatic";
  // Cells at zoom 1 (42): 20.9 -> 0, 21.1 -> 1, 21 -> 1, -21 -> -1.
  std::vector<LaidOutEvent> events = {paint_event("@A@", 20.9f, 0), paint_event("@B@", 21.1f, 0),
                                      paint_event("@C@", 21, 0), paint_event("@D@", -21, 0)};
  LaidOutEvent old = paint_event("@E@", 20.9f, 0);
  old.current = false;
  events.push_back(old);
  // Positions are divided by 42 and rounded, with halves going away from zero: 20.9 gives cell 0,
  // 21 and 21.1 give 1, and -21 gives -1. The clusters come out in the order of their cells.
  const auto clusters = build_point_clusters(events, 42);
  ASSERT_EQ(clusters.size(), 3u);
  EXPECT_FLOAT_EQ(clusters[0].x, -21);
  // The old event stands on the same point as the first one. Had it been binned, this count would
  // be 2.
  EXPECT_EQ(clusters[1].count, 1u) << "an event that is not current is never binned";
  EXPECT_FLOAT_EQ(clusters[1].x, 20.9f);
  EXPECT_EQ(clusters[2].count, 2u);
  EXPECT_FLOAT_EQ(cluster_radius(1), 8);
  EXPECT_FLOAT_EQ(cluster_radius(400), 22);
}

TEST(MapPaint, PanelsByPerson) {
  // One person with the same birth twice and with events out of order, to show that the detail
  // drops duplicates and sorts.
  std::vector<LaidOutEvent> events = {paint_event("@A@", 10, 10, EventKind::Birth, 1850),
                                      paint_event("@A@", 10, 10, EventKind::Marriage, 1875),
                                      paint_event("@A@", 10, 10, EventKind::Baptism, 1850),
                                      paint_event("@A@", 10, 10, EventKind::Birth, 1850)};
  const MapPlaceGroup g = paint_group(events, 10, 10);
  const MapPanel panel = people_at_place_group(events, g);
  ASSERT_EQ(panel.entries.size(), 1u);
  // The two births appear once. Years come first in the order, and within 1850 the baptism is put
  // before the birth although it was given later.
  EXPECT_EQ(panel.entries[0].detail, "Baptism 1850 \xc2\xb7 Birth 1850 \xc2\xb7 Marriage 1875");
  EXPECT_EQ(panel.title, "Here");
  ASSERT_TRUE(panel.place);
  // A cell with that person's current event alone is titled by the name.
  const MapPanel cell = people_in_cluster_cell({events[3]}, 42, 10, 10);
  EXPECT_EQ(cell.title, "N@A@");
  // Two alike names: ordered by id, the plural title.
  std::vector<LaidOutEvent> two = {paint_event("@B@", 10, 10), paint_event("@A@", 10, 10)};
  two[0].person_name = two[1].person_name = "Same";
  const MapPanel both = people_in_cluster_cell(two, 42, 10, 10);
  ASSERT_EQ(both.entries.size(), 2u);
  EXPECT_EQ(both.entries[0].person_id, "@A@");
  EXPECT_EQ(both.title, "2 people here");
  // An empty cell is valid input and gets the plural title.
  EXPECT_EQ(people_in_cluster_cell({}, 42, 0, 0).title, "0 people here");
  // Other events by their own type.
  std::vector<LaidOutEvent> others = {paint_event("@A@", 10, 10, EventKind::Other, 1900),
                                      paint_event("@A@", 10, 10, EventKind::Other, 1900)};
  others[0].event_type = "Zeta";
  // Spaces round the type are dropped before sorting and printing; with them kept, the detail
  // would start with blanks.
  others[1].event_type = "  Alpha ";
  EXPECT_EQ(people_at_place_group(others, paint_group(others, 10, 10)).entries[0].detail,
            "Alpha 1900 \xc2\xb7 Zeta 1900");
}

TEST(MapPaint, CaptionTexts) {
  MapLayout layout;
  LaidOutEvent e = paint_event("@C@", 10, 10, EventKind::Birth, 1850);
  e.place_label = "Oslo";
  MapRoute focus;
  focus.person_id = "@F@";
  focus.role = MapRole::focus();
  // The focus hosts this person, which turns their birth into an event of the focus's own story:
  // "Birth of a child".
  focus.hosted = {"@C@"};
  layout.routes = {focus};
  // The ordinary caption names the person even when hosted. The next two replace the name by the
  // focus's view, with the place in one and without it in the other.
  EXPECT_EQ(draw_event_caption(e, true, kMapCaptionOrdinary, layout), "N@C@ \xc2\xb7 Birth \xc2\xb7 1850");
  EXPECT_EQ(draw_event_caption(e, true, 2, layout), "Birth of a child \xc2\xb7 Oslo \xc2\xb7 1850");
  EXPECT_EQ(draw_event_caption(e, true, 0, layout), "Birth of a child \xc2\xb7 1850");
  const CaptionText card = map_caption_date(e, layout, "Birth", false, true, kMapCaptionOrdinary);
  // The card puts the place after a dash and keeps the year on a line of its own, so that the two
  // can be set in different sizes.
  EXPECT_EQ(card.body, "Birth \xc2\xb7 N@C@ \xe2\x80\x94 Oslo");
  EXPECT_EQ(card.year_line, "1850");
  LaidOutEvent death = paint_event("@C@", 10, 10, EventKind::Death, 1900);
  // An age of 0 is real and is printed; a negative one stands for no usable age and prints
  // nothing.
  death.age = 0;
  EXPECT_EQ(event_age_text(death, true), " (0)");
  death.age = -1;
  EXPECT_EQ(event_age_text(death, true), "");
  e.age = 3;
  EXPECT_EQ(event_age_text(e, true), "") << "a birth never carries an age";
  EXPECT_TRUE(draw_event_matches_entries(false, e, layout.routes)) << "a hosted child's birth";
  EXPECT_FALSE(draw_event_matches_entries(false, death, layout.routes));
}

TEST(MapPaint, CaptionBlockLayout) {
  // A tall picture keeps 15% free at the left and 12% at the top, and uses 70% of the width and
  // 63% of the height: 162, 230.4, 756 and 1209.6.
  const tk::Rect safe = card_safe_frame(1080, 1920);
  EXPECT_FLOAT_EQ(safe.x, 162);
  EXPECT_FLOAT_EQ(safe.y, 230.4f);
  EXPECT_FLOAT_EQ(safe.width, 756);
  EXPECT_FLOAT_EQ(safe.height, 1209.6f);
  const tk::Rect wide = card_safe_frame(1920, 1080);
  // A wide picture has smaller margins: 5% of 1920 is 96, and 90% of 1080 is 972.
  EXPECT_FLOAT_EQ(wide.x, 96);
  EXPECT_FLOAT_EQ(wide.height, 972);
  EXPECT_FLOAT_EQ(card_safe_frame(100, 160).x, 15) << "exactly 1.6 is tall";
  // A zero or negative size gives an empty frame, so no width below zero reaches the caption
  // layout.
  EXPECT_FLOAT_EQ(card_safe_frame(0, 100).width, 0);
  EXPECT_FLOAT_EQ(card_safe_frame(-5, -5).width, 0);
  const tk::Rect f = card_safe_frame(1280, 800);
  const CaptionArea area{f.x, f.y, f.width, f.height, 1280, 800};
  // A short ordinary caption: T 28, S 15, 36 wider than its line, centred.
  CaptionText plain{"Birth \xe2\x80\x94 Oslo", std::string("1850"), std::nullopt};
  const auto a = layout_map_caption(area, plain, 1, 0, 100, 2);
  ASSERT_TRUE(a);
  EXPECT_FLOAT_EQ(a->title_size, 28);
  EXPECT_FLOAT_EQ(a->line_size, 15);
  // The width is estimated as 0.55 of the size for each character. The title has 12, so 12 x 0.55
  // x 28 = 184.8, and with the 36 of padding 220.8.
  EXPECT_NEAR(a->width, 12 * 0.55f * 28 + 36, 1e-3f);
  EXPECT_NEAR(a->x + a->width / 2, 640, 1e-3f);
  // Wider than the frame below 8: none.
  CaptionText huge{std::string(600, 'w'), std::string("1850"), std::nullopt};
  EXPECT_FALSE(layout_map_caption(area, huge, 1, 0, 100, 2));
  // A long note: three lines at 18 and an ellipsis with no space before it.
  std::string note;
  for (int i = 0; i < 80; ++i) note += "word ";
  CaptionText long_note{note, std::nullopt, std::string("Oslo \xc2\xb7 1850")};
  const auto n = layout_map_caption(area, long_note, 1, 0, 100, 2);
  ASSERT_TRUE(n);
  ASSERT_EQ(n->title_lines.size(), 3u);
  EXPECT_FLOAT_EQ(n->title_size, 18);
  // The ellipsis is one character but three bytes in UTF-8, so the last three bytes are compared
  // and the byte before them is the fourth from the end.
  EXPECT_EQ(n->title_lines[2].substr(n->title_lines[2].size() - 3), "\xe2\x80\xa6");
  EXPECT_NE(n->title_lines[2][n->title_lines[2].size() - 4], ' ');
  // A single long word is split by characters.
  CaptionText word{std::string(200, 'x'), std::nullopt, std::string("t")};
  const auto w = layout_map_caption(area, word, 1, 0, 100, 2);
  ASSERT_TRUE(w);
  EXPECT_GE(w->title_lines.size(), 2u);
  EXPECT_FLOAT_EQ(w->title_size, 18);
  // The entrance: P lower at appear 0.
  const auto early = layout_map_caption(area, plain, 0, 0, 100, 2);
  // The same caption fully shown is the reference, so the difference is the entrance's shift
  // alone: 18.
  EXPECT_NEAR(early->y - a->y, 18, 1e-3f);
  // A bottom reserve lifts the block G above it.
  const auto lifted = layout_map_caption(area, plain, 1, 300, 100, 2);
  // The block's bottom stands 4 above the reserved 300: 800 - 300 - 4 = 496.
  EXPECT_NEAR(lifted->y + lifted->height, 800 - 300 - 4, 1e-3f);
}

TEST(MapPaint, LayerListAndKeys) {
  PaintBench b;
  b.layout->events = {paint_event("@A@", 400, 200)};
  b.canvas.places_only = true;
  const tk::Rect bounds(0, 0, kPaintSize.width, kPaintSize.height);
  EXPECT_EQ(draw_map_layers(b.canvas, b.state, tk::Theme::light(), bounds, {}).size(), 2u);
  b.state.hover_target = MapPlaceKey{MapPlaceKey::Form::Entry, "x"};
  draw_map_layers(b.canvas, b.state, tk::Theme::light(), bounds, {});
  // The target has to be remembered in this mode as well, or the next frame would compare against
  // an old one.
  EXPECT_EQ(b.canvas.cache->remembered_target, (MapPlaceKey{MapPlaceKey::Form::Entry, "x"}))
      << "the slot is written in places-only mode too";
  // Cleared so that a hovered place adds nothing to the layer counts that follow.
  b.state.hover_target.reset();
  b.canvas.places_only = false;
  // Normal mode: base, overlay, markers; the hint in automatic cluster mode.
  EXPECT_EQ(draw_map_layers(b.canvas, b.state, tk::Theme::light(), bounds, {}).size(), 3u);
  // One event in view is more than 0, so the canvas goes into automatic cluster mode without being
  // forced.
  b.canvas.cluster_threshold = 0;
  const auto clustered = draw_map_layers(b.canvas, b.state, tk::Theme::light(), bounds, {});
  ASSERT_EQ(clustered.size(), 3u) << "no markers in cluster mode; the hint on top";
  // The checks sit inside a search for a rectangle. This flag makes the test fail when the layer
  // holds none and the checks never ran.
  bool hint = false;
  for (const tk::DrawOp& op : clustered[2]->ops())
    if (const auto* fill = std::get_if<tk::op::FillPath>(&op))
      for (const auto& c : fill->path.commands())
        if (const auto* r = std::get_if<tk::Path::RectangleCmd>(&c)) {
          EXPECT_NEAR(r->r.width, 203.4f, 1e-3f);
          // The hint is centred: (800 - 203.4) / 2 = 298.3 on either side.
          EXPECT_NEAR(r->r.x, (800 - 203.4f) / 2, 1e-3f);
          EXPECT_FLOAT_EQ(r->r.y, 8);
          hint = true;
        }
  EXPECT_TRUE(hint);
  b.canvas.forced_clusters = true;
  EXPECT_EQ(draw_map_layers(b.canvas, b.state, tk::Theme::light(), bounds, {}).size(), 2u)
      << "forced clusters: neither hint nor caption";
  // Keys.
  BaseLayerKey k1 = base_map_key(b.canvas, 800, 400);
  BaseLayerKey k2 = k1;
  // The blend has a meaning only between two years. Comparing it without a second year would
  // redraw the base map for nothing.
  k2.fade = 0.7f;
  EXPECT_TRUE(base_map_key_equal(k1, k2)) << "no second year: the blend is not compared";
  k2.from = 1234;
  EXPECT_TRUE(base_map_key_equal(k1, k2)) << "an unmatched era's stale years";
  // A field that does change the drawing has to make the keys differ, or the old picture would
  // stay.
  k2.country_names = !k2.country_names;
  EXPECT_FALSE(base_map_key_equal(k1, k2));
  b.canvas.zoom = std::nanf("");
  const BaseLayerKey nan_key = base_map_key(b.canvas, 800, 400);
  // NaN is unequal even to itself, so the key does not match its own copy and a base map drawn at
  // such a zoom is not reused.
  EXPECT_FALSE(base_map_key_equal(nan_key, nan_key)) << "a NaN zoom is drawn afresh";
}

}  // namespace
}  // namespace corvane::ui
