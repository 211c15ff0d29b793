// The base layer's paths and painting read back from the frame's drawing
// operations: culling, thinning, zoom thresholds, fades, graticule, cities,
// overlay points and symbols; and the real world painted to PNGs.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <optional>
#include <set>
#include <variant>

#include <fmt/format.h>

#include "../../../gallery/gallery_support.hpp"
#include "gui/views/map/basemap/map_labels.hpp"
#include "gui/views/map/basemap/paint.hpp"
#include "places/world_tables.hpp"
#include "tk/render.hpp"
#include "tk/text.hpp"

namespace corvane::ui {
namespace {

using Cmds = std::vector<tk::Path::Command>;

std::vector<tk::Point> path_points(const tk::Path& p) {
  std::vector<tk::Point> out;
  for (const auto& c : p.commands()) {
    if (auto* m = std::get_if<tk::Path::MoveTo>(&c)) out.push_back(m->p);
    if (auto* l = std::get_if<tk::Path::LineTo>(&c)) out.push_back(l->p);
  }
  return out;
}

int subpaths(const tk::Path& p) {
  int n = 0;
  for (const auto& c : p.commands()) n += std::holds_alternative<tk::Path::MoveTo>(c);
  return n;
}

const WorldView kWholeWorld{0, 0, 2000, 1000};

TEST(BasemapPaths, CullSizeAndThinning) {
  // A square 0.8 px across at zoom 1 is drawn; 0.79 px is not.
  struct Case {
    float side;
    int drawn;
  } sizes[] = {{0.8f, 1}, {0.79f, 0}};
  for (const Case& c : sizes) {
    const ShapeSet s = ring_bounds({{{10, 10}, {10 + c.side, 10}, {10 + c.side, 10 + c.side}}});
    EXPECT_EQ(subpaths(build_ring_path(s, 1, kWholeWorld, 0.8f, 0.7f)), c.drawn) << c.side;
  }
  // One point is skipped; two close points stay (the last is always kept).
  const ShapeSet small = ring_bounds({{{5, 5}}, {{50, 50}, {50.1f, 50.1f}}});
  const tk::Path two = build_ring_path(small, 10, kWholeWorld, 0.8f, 0.7f);
  EXPECT_EQ(subpaths(two), 1);
  EXPECT_EQ(path_points(two).size(), 2u);
  // A box left of the view touching its left edge is drawn; one just beyond is not.
  const ShapeSet left = ring_bounds({{{-10, 5}, {0, 5}, {0, 15}}, {{-10, 5}, {-0.01f, 5}, {-0.01f, 15}}});
  EXPECT_EQ(subpaths(build_ring_path(left, 1, kWholeWorld, 0.8f, 0.7f)), 1);
  // More rings than boxes: only as many as there are boxes.
  ShapeSet extra = ring_bounds({{{1, 1}, {9, 9}}, {{1, 1}, {9, 9}}});
  extra.bounds.pop_back();
  EXPECT_EQ(subpaths(build_line_path(extra, 1, kWholeWorld)), 1);
  // Thinning per axis against the last kept point.
  struct Thin {
    WorldRing ring;
    std::vector<tk::Point> kept;
  } thins[] = {
      {{{0, 0}, {0.5f, 0.5f}, {0.6f, 0.1f}, {5, 5}}, {{0, 0}, {5, 5}}},
      {{{0, 0}, {0.8f, 0.1f}, {1.0f, 0.2f}}, {{0, 0}, {0.8f, 0.1f}, {1.0f, 0.2f}}},
  };
  for (const Thin& t : thins) {
    tk::Path p;
    append_ring_points(t.ring, 1, 0.7f, p);
    EXPECT_EQ(path_points(p), t.kept);
  }
}

TEST(BasemapPaths, DomeSpansItsArch) {
  const tk::Path dome = dome_path(10, 3, 20);
  const auto& cmds = dome.commands();
  ASSERT_TRUE(std::holds_alternative<tk::Path::MoveTo>(cmds.front()));
  EXPECT_EQ(std::get<tk::Path::MoveTo>(cmds.front()).p, (tk::Point{7, 20}));
  float top = 20, lo = 20, hi = 0;
  for (const auto& c : cmds)
    if (auto* a = std::get_if<tk::Path::Arc>(&c)) {
      EXPECT_NEAR(a->center.x, 10, 1e-4);
      EXPECT_NEAR(a->center.y, 18.2f, 1e-4);
      EXPECT_NEAR(a->radius, 3, 1e-6);
      for (float t = 0; t <= 1.0f; t += 0.125f) {
        const float ang = a->start + (a->end - a->start) * t;
        const float y = a->center.y + a->radius * std::sin(ang);
        const float x = a->center.x + a->radius * std::cos(ang);
        top = std::min(top, y), lo = std::min(lo, x), hi = std::max(hi, x);
      }
    }
  EXPECT_NEAR(top, 15.2f, 1e-4);
  EXPECT_NEAR(lo, 7, 1e-4);
  EXPECT_NEAR(hi, 13, 1e-4);
}

// A small world: one country, a lake of each kind, one built-up area, one
// river, two cities; an era with its own borders.
WorldBasemap paint_test_world() {
  WorldBasemap m;
  const WorldRing square = {{900, 400}, {1100, 400}, {1100, 600}, {900, 600}};
  m.countries = ring_bounds({square});
  m.regions = ring_bounds({{{950, 450}, {1050, 450}, {1050, 550}}});
  m.rivers = ring_bounds({{{950, 500}, {1050, 510}}});
  m.urban_areas = ring_bounds({{{990, 490}, {1010, 490}, {1010, 510}}});
  m.lakes = ring_bounds({{{920, 420}, {960, 420}, {960, 460}}});
  m.detail_lakes = ring_bounds({{{1020, 420}, {1060, 420}, {1060, 460}}});
  m.city_labels = {{"Capital", {1000, 500}, true, 1}, {"Hamlet", {1005, 505}, false, 7}};
  auto caches = make_drawing_caches();
  m.name_cache = caches.name_cache;
  m.local_name_cache = caches.local_name_cache;
  m.placement_cache = caches.placement_cache;
  EraStore eras(1);
  eras[0].name = "Old";
  eras[0].from = 1600;
  eras[0].to = 1700;
  eras[0].borders = ring_bounds({{{800, 300}, {1200, 300}, {1200, 700}}});
  m.eras = std::make_shared<const EraStore>(std::move(eras));
  m.overlay = std::make_shared<const OverlayStore>();
  return m;
}

BaseLayerKey paint_test_key(float zoom, tk::Point centre = {1000, 500}) {
  BaseLayerKey k;
  k.size = {800, 600};
  k.zoom = zoom;
  k.offset = {400 - centre.x * zoom, 300 - centre.y * zoom};
  k.names = k.country_names = false;  // the names have their own tests
  return k;
}

struct PaintedOps {
  std::vector<tk::op::StrokePath> strokes;
  std::vector<tk::op::FillPath> fills;
  std::vector<std::string> texts;
};

PaintedOps painted(const WorldBasemap& m, const BaseLayerKey& k) {
  tk::canvas::Frame f(k.size);
  paint_base_layer(f, m, k);
  const tk::Geometry g = f.into_geometry();
  PaintedOps out;
  for (const tk::DrawOp& op : g->ops()) {
    if (auto* s = std::get_if<tk::op::StrokePath>(&op)) out.strokes.push_back(*s);
    if (auto* fl = std::get_if<tk::op::FillPath>(&op)) out.fills.push_back(*fl);
    if (auto* t = std::get_if<tk::op::Text>(&op)) out.texts.push_back(t->text.content);
  }
  return out;
}

bool same_rgb(tk::Color a, tk::Color b) {
  return std::abs(a.r - b.r) < 1e-6f && std::abs(a.g - b.g) < 1e-6f && std::abs(a.b - b.b) < 1e-6f;
}

std::vector<tk::op::StrokePath> strokes_of(const PaintedOps& ops, tk::Color rgb) {
  std::vector<tk::op::StrokePath> out;
  for (const auto& s : ops.strokes)
    if (same_rgb(s.stroke.color, rgb)) out.push_back(s);
  return out;
}

TEST(BasemapPaint, DetailFromZoomFour) {
  const WorldBasemap m = paint_test_world();
  for (float z : {4.0f, 3.99f}) {
    SCOPED_TRACE(z);
    const PaintedOps ops = painted(m, paint_test_key(z));
    const bool detail = z >= 4;
    EXPECT_EQ(strokes_of(ops, map_palette::river).size(), detail ? 1u : 0u);
    EXPECT_EQ(strokes_of(ops, map_palette::urban_edge).size(), detail ? 1u : 0u);
    // Lakes: one stroke per set shown.
    EXPECT_EQ(strokes_of(ops, map_palette::lake_shore).size(), detail ? 2u : 1u);
  }
}

TEST(BasemapPaint, FadeAlphasAndEraNames) {
  const WorldBasemap m = paint_test_world();
  BaseLayerKey k = paint_test_key(1);
  const PaintedOps still = painted(m, k);
  auto borders = strokes_of(still, map_palette::border);
  ASSERT_EQ(borders.size(), 1u);
  EXPECT_EQ(borders[0].stroke.color.a, 1.0f);
  EXPECT_EQ(borders[0].stroke.width, 0.8f);
  k.era = 1, k.from = 1600, k.to = 1700;
  k.second_era = 0;
  k.fade = 0.25f;
  borders = strokes_of(painted(m, k), map_palette::border);
  ASSERT_EQ(borders.size(), 2u);
  EXPECT_FLOAT_EQ(borders[0].stroke.color.a, 0.75f);  // the built-in world fading out
  EXPECT_FLOAT_EQ(borders[1].stroke.color.a, 0.25f);  // the era fading in
  // The era's land is the second stroke: its first point is the era's corner.
  EXPECT_EQ(path_points(borders[1].path).front(), (tk::Point{800, 300}));
  // Years that match no era draw the built-in borders.
  k.second_era = 2, k.from = 1601;
  borders = strokes_of(painted(m, k), map_palette::border);
  ASSERT_EQ(borders.size(), 1u);
  EXPECT_EQ(path_points(borders[0].path).front(), (tk::Point{900, 400}));
}

TEST(BasemapPaint, GroundLeftToReliefAndGraticule) {
  const WorldBasemap m = paint_test_world();
  BaseLayerKey k;
  k.size = {1000, 500};
  k.zoom = 0.5f;
  const PaintedOps ops = painted(m, k);
  auto grid = strokes_of(ops, map_palette::graticule);
  ASSERT_EQ(grid.size(), 2u);
  EXPECT_EQ(grid[0].stroke.width, 0.5f);
  EXPECT_EQ(grid[1].stroke.width, 0.8f);
  EXPECT_EQ(subpaths(grid[0].path), 14);  // 10 meridians and 4 parallels besides the major two
  EXPECT_EQ(subpaths(grid[1].path), 2);
  std::vector<float> xs;
  for (const tk::Point& p : path_points(grid[0].path)) xs.push_back(p.x);
  EXPECT_EQ(*std::min_element(xs.begin(), xs.end()), 0.0f);  // parallels start at the world's edge
  EXPECT_NE(std::find(xs.begin(), xs.end(), (-150.0f + 180) / 360 * 2000 * 0.5f), xs.end());
  bool sea = false;
  for (const auto& f : ops.fills)
    sea |= same_rgb(f.fill.style.color, map_palette::sea) && f.path.commands().size() == 1 &&
           std::holds_alternative<tk::Path::RectangleCmd>(f.path.commands()[0]);
  EXPECT_TRUE(sea);
  // West of the world: no graticule at all.
  BaseLayerKey west = paint_test_key(1, {-1000, 500});
  EXPECT_TRUE(strokes_of(painted(m, west), map_palette::graticule).empty());
  // With the ground painted elsewhere: no sea, waterline or land from here.
  k.relief_elsewhere = true;
  const PaintedOps bare = painted(m, k);
  EXPECT_TRUE(strokes_of(bare, map_palette::waterline).empty());
  for (const auto& f : bare.fills) EXPECT_FALSE(same_rgb(f.fill.style.color, map_palette::paper));
}

TEST(BasemapPaint, CitiesByTierAndPointsNearTheView) {
  WorldBasemap m = paint_test_world();
  EXPECT_EQ(painted(m, paint_test_key(0.5f)).texts, (std::vector<std::string>{"Capital"}));
  EXPECT_EQ(painted(m, paint_test_key(25)).texts, (std::vector<std::string>{"Capital", "Hamlet"}));
  // Overlay points 200 px beyond the canvas edge are drawn, 400 px are not.
  for (float z : {1.0f, 8.0f}) {
    BaseLayerKey k = paint_test_key(z);
    k.cities = false;
    OverlayStore o;
    const float right_edge = (k.size.width - k.offset.x) / z;
    o.pois.push_back({"near", 0, {right_edge + 200 / z, 500}, 4});
    o.pois.push_back({"far", 1, {right_edge + 400 / z, 500}, 4});
    o.pois.push_back({"", 2, {1000, 500}, 4});
    m.overlay = std::make_shared<const OverlayStore>(std::move(o));
    k.overlay = m.overlay;
    EXPECT_EQ(painted(m, k).texts, (std::vector<std::string>{"near"})) << z;
  }
}

// A city's name is read whole or not at all: right of its dot, left of it
// where the view's right edge would cut it, and not drawn (the dot stays)
// where neither side or the view's height has room for it.
TEST(BasemapPaint, CityNamesAreReadWholeOrNotAtAll) {
  struct Case {
    const char* name;
    tk::Point centre;  // the world point at the view's centre (the city at 1000, 500)
    float width;
    std::optional<tk::Alignment> align;  // none: no name
  } cases[] = {
      {"in the middle", {1000, 500}, 800, tk::Alignment::Start},
      {"10 px from the right edge", {610, 500}, 800, tk::Alignment::End},
      {"4 px from the top edge", {1000, 796}, 800, std::nullopt},
      {"4 px from the bottom edge", {1000, 204}, 800, std::nullopt},
      {"in a view too narrow for it", {1000, 500}, 60, std::nullopt},
  };
  WorldBasemap m = paint_test_world();
  m.city_labels = {{"Konstantynopol", {1000, 500}, true, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BaseLayerKey k = paint_test_key(1, c.centre);
    k.size.width = c.width;
    k.offset.x = c.width / 2 - c.centre.x;
    tk::canvas::Frame f(k.size);
    paint_base_marks(f, m, k);
    std::vector<tk::op::Text> texts;
    std::size_t dots = 0;
    for (const tk::DrawOp& op : f.list().ops()) {
      if (const auto* t = std::get_if<tk::op::Text>(&op)) texts.push_back(*t);
      dots += std::holds_alternative<tk::op::FillPath>(op);
    }
    EXPECT_EQ(dots, 1u) << "the dot";
    if (!c.align) {
      EXPECT_TRUE(texts.empty());
      continue;
    }
    ASSERT_EQ(texts.size(), 1u);
    const tk::TextPrimitive& t = texts[0].text;
    EXPECT_EQ(t.align_x, *c.align);
    const float w = tk::measure_line(t.content, t.font, t.size, t.line_height).width;
    const float left = k.offset.x + (t.align_x == tk::Alignment::End ? t.anchor.x - w : t.anchor.x);
    EXPECT_GE(left, 0);
    EXPECT_LE(left + w, c.width);
  }
}

TEST(BasemapSymbols, CastleKeepsItsPixelSize) {
  for (float z : {1.0f, 20.0f}) {
    tk::canvas::Frame f({100, 100});
    paint_poi_symbol(f, static_cast<std::uint8_t>(PoiSymbol::Castle), {50, 50}, "");
    const tk::Geometry g = f.into_geometry();
    float lo = 1e9f, hi = -1e9f;
    int parts = 0;
    for (const tk::DrawOp& op : g->ops())
      if (auto* fl = std::get_if<tk::op::FillPath>(&op)) {
        ++parts;
        for (const auto& c : fl->path.commands())
          if (auto* r = std::get_if<tk::Path::RectangleCmd>(&c)) lo = std::min(lo, r->r.x), hi = std::max(hi, r->r.right());
      }
    EXPECT_EQ(parts, 4) << z;
    EXPECT_FLOAT_EQ(hi - lo, 8) << z;
  }
  // A Cave cuts its opening in paper; a Port's ring is an outline.
  tk::canvas::Frame cave({40, 40});
  paint_poi_symbol(cave, static_cast<std::uint8_t>(PoiSymbol::Cave), {20, 20}, "Den");
  const tk::Geometry g = cave.into_geometry();
  ASSERT_EQ(g->ops().size(), 3u);
  EXPECT_TRUE(same_rgb(std::get<tk::op::FillPath>(g->ops()[1]).fill.style.color, map_palette::paper));
  EXPECT_EQ(std::get<tk::op::Text>(g->ops()[2]).text.content, "Den");
}

MapLabel placed_label(std::string name, float x, std::uint8_t kind = 0, float width = 20) {
  MapLabel l;
  l.name = std::move(name);
  l.pos = {x, 500};
  l.kind = kind;
  l.value_cache.get_or_fill([width] { return width; });
  return l;
}

TEST(BasemapLabels, ZoomStepsAndSpacing) {
  EXPECT_EQ(label_scale_step(2.0f), 4);
  EXPECT_EQ(label_scale_step(2.3f), 4);
  EXPECT_EQ(label_scale_step(2.38f), 5);
  EXPECT_EQ(label_scale_step(std::nanf("")), 0);
  EXPECT_EQ(label_zoom_band(1.5f), 2u);
  EXPECT_EQ(label_zoom_band(0.5f), 1u);
  struct Case {
    float second_x;
    std::size_t placed;
  } cases[] = {{122.0f, 2}, {121.9f, 1}};  // boxes 2.0 and 1.9 px apart at zoom 1
  for (const Case& c : cases) {
    PlacementCache cache;
    const std::vector<MapLabel> a = {placed_label("A", 100), placed_label("B", c.second_x)};
    EXPECT_EQ(place_map_labels(cache, a, {}, 1).size(), c.placed) << c.second_x;
  }
  // A label not yet shown at this zoom neither shows nor blocks.
  PlacementCache cache;
  std::vector<MapLabel> a = {placed_label("A", 100), placed_label("B", 105)};
  a[0].min_zoom = 3;
  EXPECT_EQ(place_map_labels(cache, a, {}, 1), (std::vector<std::uint32_t>{1}));
}

TEST(BasemapLabels, CacheKeepsFourPlacements) {
  PlacementCache cache;
  std::vector<std::vector<MapLabel>> lists;
  for (int i = 0; i < 5; ++i) lists.push_back({placed_label(fmt::format("L{}", i), 100)});
  for (int i = 0; i < 5; ++i) place_map_labels(cache, lists[i], {}, 1);
  ASSERT_EQ(cache.entries.size(), 4u);
  EXPECT_EQ(cache.entries.front().hash_a, label_list_hash(lists[1]));  // the first went
  place_map_labels(cache, lists[1], {}, 1.1f);                        // a hit moves to the end
  EXPECT_EQ(cache.entries.back().hash_a, label_list_hash(lists[1]));
  EXPECT_EQ(cache.entries.size(), 4u);
}

TEST(BasemapLabels, DrawnInsideTheViewWithTheirAlphas) {
  const WorldView view{0, 0, 2000, 1000};
  auto ops_of = [](tk::canvas::Frame& f) { return f.into_geometry()->ops(); };
  {
    // Alpha B 0: the feature is placed (it blocks the next) but not drawn.
    PlacementCache cache;
    tk::canvas::Frame f({2000, 1000});
    draw_map_labels(f, cache, std::vector<MapLabel>{placed_label("Land", 100)},
                    std::vector<MapLabel>{placed_label("Sea", 300, 2), placed_label("Bay", 305, 2)}, 1, view, 1, 0);
    const auto ops = ops_of(f);
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(std::get<tk::op::Text>(ops[0]).text.content, "Land");
    EXPECT_EQ(place_map_labels(cache, std::vector<MapLabel>{placed_label("Land", 100)},
                               std::vector<MapLabel>{placed_label("Sea", 300, 2), placed_label("Bay", 305, 2)}, 1)
                  .size(),
              2u);
  }
  {
    // Letter-spaced: three letters, the space only advances; a rotated
    // label's transform is restored; one crossing the edge is not drawn.
    PlacementCache cache;
    tk::canvas::Frame f({2000, 1000});
    MapLabel ocean;
    ocean.name = "AB C";
    ocean.kind = 1;
    ocean.pos = {1000, 500};
    MapLabel tilted = placed_label("Tilted", 500);
    tilted.angle = 0.5f;
    draw_map_labels(f, cache, std::vector<MapLabel>{tilted, placed_label("Edge", 1)}, std::vector<MapLabel>{ocean}, 1,
                    view, 1, 1);
    int letters = 0, pushes = 0, pops = 0;
    std::vector<std::string> texts;
    for (const tk::DrawOp& op : ops_of(f)) {
      if (auto* t = std::get_if<tk::op::Text>(&op)) texts.push_back(t->text.content), letters += t->text.content.size() == 1;
      pushes += std::holds_alternative<tk::op::PushTransform>(op);
      pops += std::holds_alternative<tk::op::PopTransform>(op);
    }
    EXPECT_EQ(letters, 3);
    EXPECT_EQ(pushes, 1);
    EXPECT_EQ(pops, 1);
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "Edge"), texts.end());
  }
}

// What a frame drew for a reader: each text's box and each city dot, in
// canvas pixels, following the frame's translations and rotations.
struct DrawnName {
  std::string text;
  std::array<tk::Point, 4> corners;
};
struct DrawnNames {
  std::vector<DrawnName> names;
  std::vector<DrawnName> dots;
};

DrawnNames drawn_names(const tk::DrawList& list) {
  struct Affine {
    float a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;  // x' = a x + c y + e, y' = b x + d y + f
    tk::Point apply(tk::Point p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
  };
  std::vector<Affine> stack{Affine{}};
  DrawnNames out;
  const auto quad = [&](float x0, float y0, float w, float h) {
    const Affine& m = stack.back();
    return std::array<tk::Point, 4>{m.apply({x0, y0}), m.apply({x0 + w, y0}), m.apply({x0 + w, y0 + h}),
                                    m.apply({x0, y0 + h})};
  };
  for (const tk::DrawOp& op : list.ops()) {
    Affine& m = stack.back();
    if (std::holds_alternative<tk::op::PushTransform>(op)) stack.push_back(stack.back());
    else if (std::holds_alternative<tk::op::PopTransform>(op)) stack.pop_back();
    else if (const auto* t = std::get_if<tk::op::Translate>(&op)) m.e += m.a * t->v.x + m.c * t->v.y, m.f += m.b * t->v.x + m.d * t->v.y;
    else if (const auto* r = std::get_if<tk::op::Rotate>(&op)) {
      const float cs = std::cos(r->radians), sn = std::sin(r->radians);
      m = {m.a * cs + m.c * sn, m.b * cs + m.d * sn, -m.a * sn + m.c * cs, -m.b * sn + m.d * cs, m.e, m.f};
    } else if (const auto* t = std::get_if<tk::op::Text>(&op)) {
      const tk::TextPrimitive& p = t->text;
      const tk::Size size = tk::measure_line(p.content, p.font, p.size, p.line_height);
      const float x = p.align_x == tk::Alignment::End      ? p.anchor.x - size.width
                      : p.align_x == tk::Alignment::Center ? p.anchor.x - size.width / 2
                                                           : p.anchor.x;
      const float y = p.align_y == tk::Alignment::Center ? p.anchor.y - size.height / 2 : p.anchor.y;
      out.names.push_back({p.content, quad(x, y, size.width, size.height)});
    } else if (const auto* fl = std::get_if<tk::op::FillPath>(&op)) {
      if (fl->path.commands().size() != 1 || !same_rgb(fl->fill.style.color, map_palette::city_dot)) continue;
      if (const auto* c = std::get_if<tk::Path::Circle>(&fl->path.commands()[0]))
        out.dots.push_back({"dot", quad(c->center.x - c->radius, c->center.y - c->radius, 2 * c->radius, 2 * c->radius)});
    }
  }
  return out;
}

// Two convex quadrilaterals overlap by more than `slack` px: no axis of
// their edges separates them.
bool quads_overlap(const std::array<tk::Point, 4>& p, const std::array<tk::Point, 4>& q, float slack = 0.5f) {
  for (const auto* shape : {&p, &q})
    for (int i = 0; i < 4; ++i) {
      const tk::Point a = (*shape)[i], b = (*shape)[(i + 1) % 4];
      const float nx = -(b.y - a.y), ny = b.x - a.x, len = std::hypot(nx, ny);
      if (len == 0) continue;
      float p0 = INFINITY, p1 = -INFINITY, q0 = INFINITY, q1 = -INFINITY;
      for (const tk::Point& v : p) p0 = std::min(p0, (v.x * nx + v.y * ny) / len), p1 = std::max(p1, (v.x * nx + v.y * ny) / len);
      for (const tk::Point& v : q) q0 = std::min(q0, (v.x * nx + v.y * ny) / len), q1 = std::max(q1, (v.x * nx + v.y * ny) / len);
      if (p1 - slack <= q0 || q1 - slack <= p0) return false;
    }
  return true;
}

// Every name the base layer draws keeps clear of every other, cities'
// names and dots included: over Europe at the zooms a reader goes through,
// no two names' boxes overlap and no name but a country's lies on a dot.
// The Elbe and the Vistula are named at zoom 9.
TEST(BasemapNames, NoTwoDrawnNamesOverlapOverEurope) {
  const WorldBasemap& m = world_basemap();
  struct View {
    const char* where;
    double lat, lon;
    float zoom;
  } views[] = {
      {"Europe", 50, 12, 4},     {"Paris", 48.86, 2.35, 6},   {"Paris", 48.86, 2.35, 9},
      {"Amsterdam", 52.37, 4.9, 9}, {"Amsterdam", 52.37, 4.9, 12}, {"Poland", 51.5, 17.5, 9},
      {"Vienna", 48.2, 16.37, 16}, {"Istanbul", 41, 29, 9},
  };
  std::set<std::string> at_nine;
  for (const View& view : views) {
    SCOPED_TRACE(fmt::format("{} at zoom {}", view.where, view.zoom));
    BaseLayerKey k;
    k.size = {1024, 768};
    k.zoom = view.zoom;
    const tk::Point centre = project_point(view.lat, view.lon);
    k.offset = {512 - centre.x * view.zoom, 384 - centre.y * view.zoom};
    tk::canvas::Frame f(k.size);
    paint_base_marks(f, m, k);
    const DrawnNames drawn = drawn_names(f.list());
    ASSERT_GT(drawn.names.size(), 5u);
    const std::set<std::string> countries = [&] {
      std::set<std::string> out;
      for (const CountryLabel& c : builtin_country_labels()) out.insert(c.names[0]);
      return out;
    }();
    for (std::size_t i = 0; i < drawn.names.size(); ++i) {
      for (std::size_t j = i + 1; j < drawn.names.size(); ++j)
        EXPECT_FALSE(quads_overlap(drawn.names[i].corners, drawn.names[j].corners))
            << '"' << drawn.names[i].text << "\" and \"" << drawn.names[j].text << '"';
      if (countries.contains(drawn.names[i].text)) continue;
      for (const DrawnName& dot : drawn.dots)
        EXPECT_FALSE(quads_overlap(drawn.names[i].corners, dot.corners, 0.2f))
            << '"' << drawn.names[i].text << "\" on a city's dot at " << dot.corners[0].x << ", " << dot.corners[0].y;
    }
    if (view.zoom == 9 && std::string_view(view.where) == "Poland")
      for (const DrawnName& n : drawn.names) at_nine.insert(n.text);
  }
  for (const char* river : {"Elbe", "Vistula"}) EXPECT_TRUE(at_nine.contains(river)) << river;
}

// A river the data cuts into stretches between its lakes is named once in
// a view, on the longest stretch the view shows whole; rivers of one name
// that are not one river (the Red rivers of Texas and of Dakota) are each
// named.
TEST(BasemapNames, ARiverIsNamedOnceInAViewAndNamesakesEach) {
  const WorldBasemap& m = world_basemap();
  struct View {
    const char* what;
    double south, west, north, east;  // what the view shows, with room round it
    float zoom;
    const char* name;
    std::size_t times;
  } views[] = {
      {"the whole Volga", 44, 31, 59, 51, 12, "Volga", 1},
      {"the whole Volga, nearer", 44, 31, 59, 51, 16, "Volga", 1},
      {"the Volga above its reservoirs", 55.3, 31.5, 57.2, 37.5, 12, "Volga", 1},
      {"the Volga below Volgograd", 45.5, 43.5, 51, 48.5, 12, "Volga", 1},
      {"the Missouri", 37, -113, 50, -88, 12, "Missouri", 1},
      {"the two Red rivers of the United States", 29, -104, 51, -88, 12, "Red", 2},
  };
  for (const View& view : views) {
    SCOPED_TRACE(fmt::format("{} at zoom {}", view.what, view.zoom));
    const tk::Point nw = project_point(view.north, view.west), se = project_point(view.south, view.east);
    BaseLayerKey k;
    k.zoom = view.zoom;
    k.size = {std::ceil((se.x - nw.x) * view.zoom), std::ceil((se.y - nw.y) * view.zoom)};
    k.offset = {-nw.x * view.zoom, -nw.y * view.zoom};
    tk::canvas::Frame f(k.size);
    paint_base_marks(f, m, k);
    std::size_t times = 0;
    for (const DrawnName& n : drawn_names(f.list()).names) times += n.text == view.name;
    EXPECT_EQ(times, view.times) << view.name;
    tk::canvas::Frame whole(k.size);
    paint_base_layer(whole, m, k);
    tk::DrawList list;
    list.push(tk::op::DrawGeometry{whole.into_geometry(), {}, tk::Rect(0, 0, k.size.width, k.size.height)});
    const std::filesystem::path dir = gallery::gallery_dir() / "map-basemap";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(tk::save_png(tk::render_list(list, k.size, tk::Color{1, 1, 1, 1}),
                             dir / fmt::format("river-once-{}.png", &view - views)));
  }
}

// The built-in world at three zooms, with two eras fading, a drawn country
// and river and all twenty symbols. The map's palette is one for both
// themes, so one picture per zoom.
TEST(BasemapGallery, BaseLayerAtThreeZooms) {
  const std::filesystem::path dir = gallery::gallery_dir() / "map-basemap";
  std::filesystem::create_directories(dir);
  WorldBasemap m = world_basemap();
  EraStore eras(2);
  eras[0].name = "Square realm";
  eras[0].from = 1600, eras[0].to = 1700;
  eras[0].borders = project_area_rings({{{55, 5}, {55, 25}, {45, 25}, {45, 5}}});
  eras[1].name = "Round realm";
  eras[1].from = 1701, eras[1].to = 1800;
  Ring round;
  for (int i = 0; i < 36; ++i)
    round.push_back({50 + 6 * std::sin(i * std::numbers::pi / 18), 15 + 9 * std::cos(i * std::numbers::pi / 18)});
  eras[1].borders = project_area_rings({round});
  m.eras = std::make_shared<const EraStore>(std::move(eras));
  MapOverlay overlay;
  for (int i = 0; i < 20; ++i)
    overlay.push_back({OverlayFeature::Poi{static_cast<PoiSymbol>(i), 52 - (i / 5) * 0.5, 17 + (i % 5) * 0.7,
                                           std::string(kPoiSymbolCodes[static_cast<std::size_t>(i)])}});
  overlay.push_back({OverlayFeature::River{"Drawn", {{53, 14}, {51.5, 16}, {50.5, 19}}}});
  overlay.push_back({OverlayFeature::Country{"Drawnland", {{{53.5, 13}, {53.5, 21}, {50, 21}, {50, 13}}}}});
  m.overlay = std::make_shared<const OverlayStore>(build_overlay_store(overlay));
  for (float z : {0.5f, 4.0f, 8.0f}) {
    {
      BaseLayerKey k = paint_test_key(z, project_point(51.2, 18.2));
      k.size = {1200, 700};
      k.names = k.country_names = true;
      k.offset = {600 - project_point(51.2, 18.2).x * z, 350 - project_point(51.2, 18.2).y * z};
      k.eras = m.eras;
      k.overlay = m.overlay;
      // The round realm fades out into the built-in world.
      k.era = 0;
      k.second_era = 1, k.second_from = 1701, k.second_to = 1800, k.fade = 0.6f;
      tk::canvas::Frame f(k.size);
      paint_base_layer(f, m, k);
      tk::DrawList list;
      list.push(tk::op::DrawGeometry{f.into_geometry(), {}, tk::Rect(0, 0, k.size.width, k.size.height)});
      const auto shot = tk::render_list(list, k.size, tk::Color{1, 1, 1, 1});
      const std::string name = fmt::format("base-zoom-{}.png", z);
      ASSERT_TRUE(tk::save_png(shot, dir / name)) << name;
    }
  }
}

}  // namespace
}  // namespace corvane::ui
