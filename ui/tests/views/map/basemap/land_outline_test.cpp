// The land filled as one merged outline: the outline winds round every
// point as the countries do (small tables and the built-in world), a ring
// cut to the view fills the view as before, the land filled tile by tile
// paints what its columns painted, and the relief base drawn from the
// outline (waterlines without the inner borders) paints what the
// countries' own fill and strokes painted, pixel by pixel on the gallery's
// scenes and the benchmark's (both drawings are kept in the gallery's
// relief folder).
#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "../../../gallery/gallery_support.hpp"
#include "gui/views/map/basemap/paint.hpp"
#include "gui/views/map/render/layers.hpp"
#include "../relief_fixture.hpp"
#include "../relief_scene.hpp"
#include "test_support.hpp"
#include "tk/coverage_paint.hpp"
#include "tk/direct_paint.hpp"
#include "tk/image_decode.hpp"
#include "tk/render.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;

// The rings of a path of moves, lines and closes.
std::vector<WorldRing> outline_rings_of(const tk::Path& path) {
  std::vector<WorldRing> rings;
  for (const tk::Path::Command& c : path.commands()) {
    if (const auto* m = std::get_if<tk::Path::MoveTo>(&c)) rings.push_back({m->p});
    else if (const auto* l = std::get_if<tk::Path::LineTo>(&c); l && !rings.empty()) rings.back().push_back(l->p);
  }
  return rings;
}

// The winding number of every sample x on the line y, by one sweep over
// the edges crossing it (each ring closed by its first point).
std::vector<int> outline_windings_on_row(const std::vector<WorldRing>& rings, double y,
                                         const std::vector<double>& xs) {
  std::vector<std::pair<double, int>> crossings;
  for (const WorldRing& r : rings) {
    if (r.size() < 2) continue;
    for (std::size_t i = 0; i < r.size(); ++i) {
      const tk::Point a = r[i], b = r[(i + 1) % r.size()];
      const bool up = a.y <= y && y < b.y, down = b.y <= y && y < a.y;
      if (!up && !down) continue;
      const double t = (y - a.y) / (double(b.y) - a.y);
      crossings.emplace_back(a.x + t * (double(b.x) - a.x), up ? 1 : -1);
    }
  }
  std::sort(crossings.begin(), crossings.end());
  std::vector<int> out;
  int w = 0;
  std::size_t k = 0;
  for (double x : xs) {  // xs ascending
    while (k < crossings.size() && crossings[k].first < x) w += crossings[k++].second;
    out.push_back(w);
  }
  return out;
}

std::size_t outline_edge_count(const std::vector<WorldRing>& rings) {
  std::size_t n = 0;
  for (const WorldRing& r : rings)
    for (std::size_t i = 0; r.size() >= 2 && i < r.size(); ++i) n += !(r[i] == r[(i + 1) % r.size()]);
  return n;
}

// Winding numbers of both ring lists on a grid over [x0, x1] x [y0, y1]
// (off every whole and half coordinate); the number of samples that differ.
std::size_t outline_winding_mismatches(const std::vector<WorldRing>& a, const std::vector<WorldRing>& b, float x0,
                                       float y0, float x1, float y1, int steps) {
  std::vector<double> xs;
  for (int i = 0; i < steps; ++i) xs.push_back(x0 + (x1 - x0) * (i + 0.3713) / steps);
  std::size_t off = 0;
  for (int j = 0; j < steps; ++j) {
    const double y = y0 + (y1 - y0) * (j + 0.5917) / steps;
    const std::vector<int> wa = outline_windings_on_row(a, y, xs), wb = outline_windings_on_row(b, y, xs);
    for (std::size_t i = 0; i < xs.size(); ++i) off += wa[i] != wb[i];
  }
  return off;
}

TEST(LandOutline, MergedRingsWindEveryPointAsTheRingsDo) {
  using R = WorldRing;
  struct Case {
    const char* name;
    std::vector<WorldRing> rings;
    std::size_t outline_rings, outline_edges, inner_edges;
  };
  const std::vector<Case> cases = {
      {"two squares sharing a side",
       {R{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, R{{1, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 0}}}, 1, 6, 2},
      {"an enclave filling its neighbour's hole",
       {R{{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}}, R{{1, 1}, {1, 2}, {2, 2}, {2, 1}, {1, 1}},
        R{{1, 1}, {2, 1}, {2, 2}, {1, 2}, {1, 1}}},
       1, 4, 8},
      {"rings left open count their closing edge",
       {R{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, R{{1, 1}, {1, 0}, {2, 0}, {2, 1}}}, 1, 6, 2},
      {"squares touching at a corner", {R{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, R{{1, 1}, {2, 1}, {2, 2}, {1, 2}}}, 2, 8,
       0},
      {"a ring given twice stays twice", {R{{0, 0}, {1, 0}, {0, 1}}, R{{0, 0}, {1, 0}, {0, 1}}}, 2, 6, 0},
      {"a point and an empty ring", {R{{5, 5}}, R{}, R{{0, 0}, {1, 0}, {0, 1}}}, 1, 3, 0},
      {"a ring and its reverse cancel", {R{{0, 0}, {1, 0}, {0, 1}}, R{{0, 1}, {1, 0}, {0, 0}}}, 0, 0, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ShapeSet input = ring_bounds(c.rings);
    const LandOutline merged = merged_ring_outline(input);
    EXPECT_EQ(merged.outline.rings.size(), c.outline_rings);
    EXPECT_EQ(outline_edge_count(merged.outline.rings), c.outline_edges);
    EXPECT_EQ(merged.outline.bounds.size(), merged.outline.rings.size());
    for (const WorldRing& r : merged.outline.rings) EXPECT_EQ(r.front(), r.back()) << "closed by its first point";
    ASSERT_EQ(merged.inner_edges.size(), c.rings.size());
    std::size_t inner = 0, length = 0;
    for (std::size_t i = 0; i < c.rings.size(); ++i) {
      ASSERT_EQ(merged.inner_edges[i].size(), c.rings[i].size());
      for (std::size_t k = 0; c.rings[i].size() >= 2 && k < c.rings[i].size(); ++k) {
        const bool zero = c.rings[i][k] == c.rings[i][(k + 1) % c.rings[i].size()];
        length += !zero;
        inner += merged.inner_edges[i][k] && !zero;
      }
    }
    EXPECT_EQ(inner, c.inner_edges);
    EXPECT_EQ(length - inner, outline_edge_count(merged.outline.rings)) << "every edge kept is on the outline";
    EXPECT_EQ(outline_winding_mismatches(c.rings, merged.outline.rings, -0.5f, -0.5f, 4.5f, 4.5f, 60), 0u);
  }
}

TEST(LandOutline, TheWorldsCountriesMergeIntoOneCoast) {
  const WorldBasemap& map = world_basemap();
  ASSERT_TRUE(map.land_outline);
  const std::vector<WorldRing>& countries = map.countries.rings;
  const std::vector<WorldRing>& outline = map.land_outline->outline.rings;
  const std::size_t before = outline_edge_count(countries), after = outline_edge_count(outline);
  EXPECT_LT(after, before * 9 / 10) << after << " of " << before << " edges: the inner borders are gone";
  // The whole world and, closer, Europe: every sample wound as before.
  EXPECT_EQ(outline_winding_mismatches(countries, outline, 0, 0, 2000, 1000, 400), 0u);
  EXPECT_EQ(outline_winding_mismatches(countries, outline, 950, 150, 1200, 300, 300), 0u);
}

TEST(LandOutline, ARingCutToTheViewFillsTheViewAsBefore) {
  // Europe at zoom 4 on a 1920 x 1080 canvas; the outline runs on round
  // the whole of Eurasia and Africa far outside it.
  const float zoom = 4;
  const WorldView view{1061 - 240, 239 - 135, 1061 + 240, 239 + 135};
  const ShapeSet& land = world_basemap().land_outline->outline;
  const tk::Path whole = build_ring_path(land, zoom, view, 0.8f, 0.7f);
  const tk::Path cut = build_fill_path(land, zoom, view, 0.8f, 0.7f);
  EXPECT_LT(cut.commands().size(), whole.commands().size() * 3 / 4)
      << cut.commands().size() << " of " << whole.commands().size();
  const std::vector<WorldRing> a = outline_rings_of(whole), b = outline_rings_of(cut);
  EXPECT_EQ(outline_winding_mismatches(a, b, view.min_x * zoom - 2, view.min_y * zoom - 2, view.max_x * zoom + 2,
                                       view.max_y * zoom + 2, 500),
            0u);
  // Beyond the view the fill is not kept: the cut rings do wind otherwise.
  EXPECT_GT(outline_winding_mismatches(a, b, 0, 0, 2000 * zoom, 1000 * zoom, 200), 0u);
}

// The land as it was filled before the tiles: one path per 64-px column of
// the canvas, every ring cut to the column (2 px beyond each side) and the
// fill clipped to it.
void fill_land_in_columns(tk::canvas::Frame& frame, const tk::Path& land, const BaseLayerKey& key) {
  const std::vector<WorldRing> rings = outline_rings_of(land);
  for (int left = 0; left < key.size.width; left += 64) {
    const int right = std::min(static_cast<int>(std::ceil(key.size.width)), left + 64);
    const float x0 = static_cast<float>(left) - key.offset.x, x1 = static_cast<float>(right) - key.offset.x;
    tk::Path column;
    for (const WorldRing& r : rings) {
      const WorldRing cut = clip_ring_at_x(clip_ring_at_x(r, x0 - 2, true), x1 + 2, false);
      if (cut.size() < 3) continue;
      column.move_to(cut[0]);
      for (std::size_t i = 1; i < cut.size(); ++i) column.line_to(cut[i]);
      column.close();
    }
    if (column.commands().empty()) continue;
    frame.with_clip(tk::Rect(x0, -key.offset.y, x1 - x0, key.size.height), [&](tk::canvas::Frame& f) {
      f.fill(column, tk::Fill(tk::Background(map_palette::paper)));
    });
  }
}

enum class LandFillWay { columns, tiles, whole };

tk::Snapshot land_fill_render(const BaseLayerKey& key, const tk::Path& land, LandFillWay way) {
  tk::canvas::Frame frame(key.size);
  frame.translate(key.offset);
  frame.fill_rectangle({-key.offset.x, -key.offset.y}, key.size, map_palette::sea);
  if (way == LandFillWay::tiles) fill_land_in_tiles(frame, land, map_palette::paper, key);
  else if (way == LandFillWay::whole) frame.fill(land, tk::Fill(tk::Background(map_palette::paper)));
  else fill_land_in_columns(frame, land, key);
  tk::DrawList list;
  list.push(tk::op::DrawGeometry{frame.into_geometry(), {}, tk::Rect(0, 0, key.size.width, key.size.height)});
  return tk::render_list(list, key.size, tk::Color{1, 1, 1, 1});
}

// The land filled tile by tile, and in one fill (as the relief base fills
// it), paints what its columns painted.
TEST(LandOutline, TheLandFilledTileByTilePaintsWhatItsColumnsPainted) {
  // Views of the built-in world's outline at several zooms and canvas
  // sizes (not multiples of a tile, one narrower than a tile, a canvas one
  // pixel high), centred on whole and on fractional pixels; the squares of
  // the last cases fill whole tiles, touch tile edges and hold a hole.
  struct Case {
    const char* name;
    tk::Size size;
    float zoom, cx, cy;
  };
  const Case cases[] = {{"world", {1600, 800}, 0.8f, 1000, 500},
                        {"europe zoom 3", {1280, 800}, 3, 1066.67f, 244.44f},
                        {"alps zoom 8", {1280, 800}, 8, 1055.56f, 241.67f},
                        {"bench", {1920, 1080}, 4, 1061, 239},
                        {"aegean, fractional", {1000, 700}, 6.3f, 1135.37f, 283.91f},
                        {"narrow", {90, 333}, 5, 1040.5f, 250.25f},
                        {"one row", {517, 1}, 4, 1061.13f, 239.07f}};
  const ShapeSet& outline = world_basemap().land_outline->outline;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BaseLayerKey key;
    key.size = c.size;
    key.zoom = c.zoom;
    key.offset = {c.size.width / 2 - c.cx * c.zoom, c.size.height / 2 - c.cy * c.zoom};
    const tk::Path land = build_fill_path(outline, key.zoom, key_world_view(key), 0.8f, 0.7f);
    ASSERT_FALSE(land.commands().empty());
    const tk::Snapshot columns = land_fill_render(key, land, LandFillWay::columns);
    for (const LandFillWay way : {LandFillWay::tiles, LandFillWay::whole}) {
      SCOPED_TRACE(way == LandFillWay::tiles ? "tiles" : "whole");
      const tk::Snapshot filled = land_fill_render(key, land, way);
      ASSERT_EQ(filled.rgba.size(), columns.rgba.size());
      std::size_t differ = 0;
      int worst = 0;
      for (std::size_t i = 0; i < filled.rgba.size(); i += 4) {
        differ += !std::equal(filled.rgba.begin() + i, filled.rgba.begin() + i + 4, columns.rgba.begin() + i);
        for (std::size_t ch = 0; ch < 4; ++ch)
          worst = std::max(worst, std::abs(int(filled.rgba[i + ch]) - int(columns.rgba[i + ch])));
      }
      // Solid pixels are the same; a coast pixel within 2 px of a cut (the
      // columns' or the tiles') may be one level off, where the cut point
      // was rounded. Seen: at most 230 of 2,073,600 pixels (the bench view).
      EXPECT_LE(worst, 1) << differ << " pixels differ";
      EXPECT_LE(differ, filled.rgba.size() / 4 / 2000) << "pixels of " << filled.rgba.size() / 4;
    }
  }
  // Squares: one filling many whole tiles with a hole, one whose sides lie
  // on tile edges, one inside a single tile, two overlapping (winding 2).
  BaseLayerKey key;
  key.size = {700, 500};
  key.zoom = 1;
  key.offset = {0.5f, -0.25f};
  const auto square = [](tk::Path& p, float x, float y, float s, bool clockwise) {
    p.move_to({x, y});
    if (clockwise) p.line_to({x + s, y}).line_to({x + s, y + s}).line_to({x, y + s});
    else p.line_to({x, y + s}).line_to({x + s, y + s}).line_to({x + s, y});
    p.close();
  };
  tk::Path squares;
  square(squares, 10.3f, 20.6f, 460, true);
  square(squares, 200, 200, 70, false);
  square(squares, 511.5f, 127.25f, 128, true);
  square(squares, 600.2f, 300.7f, 40.4f, true);
  square(squares, 480, 380, 200, true);
  square(squares, 560, 400, 150, true);
  const tk::Snapshot columns = land_fill_render(key, squares, LandFillWay::columns);
  EXPECT_EQ(land_fill_render(key, squares, LandFillWay::tiles).rgba, columns.rgba);
  EXPECT_EQ(land_fill_render(key, squares, LandFillWay::whole).rgba, columns.rgba);
}

// The relief base as it was drawn from the countries: sea, the waterlines
// as opaque square-ended segments of every country ring near the view, one
// fill of every country ring, then the tiles on whole pixels.
tk::canvas::Frame countries_relief_base(const BaseLayerKey& key, const ReliefTileList& relief) {
  tk::canvas::Frame frame(key.size);
  frame.translate(key.offset);
  const float z = key.zoom;
  const WorldView v = key_world_view(key);
  frame.fill_rectangle({-key.offset.x, -key.offset.y}, key.size, map_palette::sea);
  const ShapeSet& countries = world_basemap().countries;
  const float m = 4 * 6.0f + 1;
  tk::Path coast;
  for (const WorldRing& ring : outline_rings_of(build_ring_path(countries, z, v, 8.0f, 4.0f)))
    for (std::size_t i = 0; i < ring.size(); ++i) {
      const tk::Point a = ring[i], b = ring[(i + 1) % ring.size()];
      if (std::max(a.x, b.x) >= v.min_x * z - m && std::min(a.x, b.x) <= v.max_x * z + m &&
          std::max(a.y, b.y) >= v.min_y * z - m && std::min(a.y, b.y) <= v.max_y * z + m)
        coast.move_to(a).line_to(b);
    }
  const tk::Color wide = blended_over(map_palette::sea, map_palette::waterline, 0.14f);
  frame.stroke(coast, tk::Stroke{}.with_color(wide).with_width(6.0f).with_cap(tk::LineCap::Square));
  frame.stroke(coast, tk::Stroke{}
                          .with_color(blended_over(wide, map_palette::waterline, 0.30f))
                          .with_width(1.8f)
                          .with_cap(tk::LineCap::Square));
  frame.fill(build_ring_path(countries, z, v, 0.8f, 0.7f), tk::Fill(tk::Background(map_palette::paper)));
  const auto snap = [](float world, float zoom, float offset) { return std::round(world * zoom + offset) - offset; };
  for (const ReliefTile& t : relief.tiles) {
    const float x0 = snap(t.world.x, z, key.offset.x), x1 = snap(t.world.x + t.world.width, z, key.offset.x);
    const float y0 = snap(t.world.y, z, key.offset.y), y1 = snap(t.world.y + t.world.height, z, key.offset.y);
    const tk::Rect at(x0, y0, x1 - x0, y1 - y0);
    frame.with_clip(at, [&](tk::canvas::Frame& f) { f.draw_image(t.image, at, {}, relief.opacity); });
  }
  return frame;
}

tk::Snapshot outline_render(tk::Geometry g, tk::Size size) {
  tk::DrawList list;
  list.push(tk::op::DrawGeometry{std::move(g), {}, tk::Rect(0, 0, size.width, size.height)});
  return tk::render_list(list, size, tk::Color{1, 1, 1, 1});
}

struct OutlineScene {
  const char* name;
  tk::Size size;
  float zoom, lon, lat;
};

TEST(LandOutline, TheReliefBaseFromTheOutlinePaintsWhatTheCountriesPainted) {
  const fs::path root = corvane::testing::fresh_test_dir("land-outline");
  corvane::testing::ScopedEnv config_home{"XDG_CONFIG_HOME", root.c_str()};
  testing::write_relief_fixture(relief_dir(), 64);
  clear_relief_cache();
  const auto relief = cached_installed_relief();
  ASSERT_NE(relief, nullptr);
  // The gallery's three scenes and the benchmark's (the Alps at zoom 4).
  const OutlineScene scenes[] = {{"world-1600x800", {1600, 800}, 0.8f, 0, 0},
                                 {"europe-1280x800-zoom3", {1280, 800}, 3, 12, 46},
                                 {"alps-1280x800-zoom8", {1280, 800}, 8, 10, 46.5f},
                                 {"bench-1920x1080-zoom4", {1920, 1080}, 4, 10.98f, 46.98f}};
  const fs::path dir = gallery::gallery_dir() / "relief";
  fs::create_directories(dir);
  for (const OutlineScene& sc : scenes) {
    SCOPED_TRACE(sc.name);
    const MapScene scene = testing::relief_scene_at(*relief, sc.size, sc.zoom, sc.lon, sc.lat);
    const auto& cache = scene.render_cache;
    const auto drawn = map_layers_canvas_program(MapLayersCanvas{scene})
                           ->draw(std::any{}, tk::Theme::light(), tk::Rect(0, 0, sc.size.width, sc.size.height), {});
    ASSERT_EQ(drawn.size(), 1u);
    ASSERT_TRUE(cache->relief_base_state);
    const ReliefBaseState& state = *cache->relief_base_state;
    ASSERT_FALSE(state.tiles.empty());
    const tk::Snapshot now = outline_render(drawn.front(), sc.size);
    const tk::Snapshot before =
        outline_render(countries_relief_base(state.key, ReliefTileList{state.tiles, state.opacity}).into_geometry(),
                       sc.size);
    tk::write_rgba_image({now.width, now.height, now.rgba}, dir / (std::string("outline-") + sc.name + ".png"), "png");
    tk::write_rgba_image({before.width, before.height, before.rgba},
                         dir / (std::string("countries-") + sc.name + ".png"), "png");
    std::size_t off = 0, far_off = 0, land = 0;
    float worst = 0;
    for (std::uint32_t y = 0; y < now.height; ++y)
      for (std::uint32_t x = 0; x < now.width; ++x) {
        const tk::Color p = now.pixel(x, y), q = before.pixel(x, y);
        const float d = std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)}) * 255;
        land += std::abs(q.r - map_palette::sea.r) > 0.02f;
        off += d > 2.5f;
        far_off += d > 24.5f;
        worst = std::max(worst, d);
      }
    ASSERT_GT(land, now.width * now.height / 20) << "the scene shows land";
    // Only along the coasts, where the outline's points are thinned from
    // another start than a country's, and where a waterline along an inner
    // border reached past the coast, may a pixel differ.
    // Seen: at most 0.19 % more than 2 levels off and 0.011 % more than 24
    // (the whole world, where the coasts are densest), worst 54 levels.
    EXPECT_LT(off, now.width * now.height / 400) << off << " pixels more than 2 levels off, worst " << worst;
    EXPECT_LT(far_off, now.width * now.height / 4000) << far_off << " pixels more than 24 levels off";
  }
  clear_relief_cache();
  fs::remove_all(root);
}

// The relief base's sea, waterlines and land are rasterised by the
// painter itself; Qt's own drawing of the same list (the painter's drawing
// switched off) is the reference, within the levels the checks above allow.
TEST(LandOutline, TheReliefBasePaintedByThePainterItselfIsQtsWithinTheChecksLevels) {
  const fs::path root = corvane::testing::fresh_test_dir("relief-own-paint");
  corvane::testing::ScopedEnv config_home{"XDG_CONFIG_HOME", root.c_str()};
  testing::write_relief_fixture(relief_dir(), 64);
  clear_relief_cache();
  const auto relief = cached_installed_relief();
  ASSERT_NE(relief, nullptr);
  const OutlineScene scenes[] = {{"world-1600x800", {1600, 800}, 0.8f, 0, 0},
                                 {"europe-1280x800-zoom3", {1280, 800}, 3, 12, 46},
                                 {"alps-1280x800-zoom8", {1280, 800}, 8, 10, 46.5f},
                                 {"bench-1920x1080-zoom4", {1920, 1080}, 4, 10.98f, 46.98f},
                                 {"aegean-off-pixel-1001x777-zoom5.3", {1001, 777}, 5.3f, 25.13f, 38.71f}};
  const fs::path dir = gallery::gallery_dir() / "relief";
  fs::create_directories(dir);
  for (const OutlineScene& sc : scenes) {
    SCOPED_TRACE(sc.name);
    const MapScene scene = testing::relief_scene_at(*relief, sc.size, sc.zoom, sc.lon, sc.lat);
    const auto program = map_layers_canvas_program(MapLayersCanvas{scene});
    // A base built afresh each time: a kept one is rasterised only once.
    const auto painted = [&] {
      scene.render_cache->relief_base_state.reset();
      const auto drawn =
          program->draw(std::any{}, tk::Theme::light(), tk::Rect(0, 0, sc.size.width, sc.size.height), {});
      EXPECT_EQ(drawn.size(), 1u);
      return drawn.empty() ? tk::Snapshot{} : outline_render(drawn.front(), sc.size);
    };
    const bool was = tk::set_direct_paint(true);
    const std::uint64_t before = tk::painted_own_coverage();
    const tk::Snapshot own = painted();
    const std::uint64_t drawn_own = tk::painted_own_coverage() - before;
    tk::set_direct_paint(false);
    const tk::Snapshot qt = painted();
    tk::set_direct_paint(was);
    EXPECT_GT(drawn_own, 1u) << "the waterlines and the land's coast tiles are the painter's own";
    tk::write_rgba_image({own.width, own.height, own.rgba}, dir / (std::string("own-") + sc.name + ".png"), "png");
    tk::write_rgba_image({qt.width, qt.height, qt.rgba}, dir / (std::string("qt-") + sc.name + ".png"), "png");
    ASSERT_EQ(own.rgba.size(), qt.rgba.size());
    std::size_t differ = 0, off = 0;
    float worst = 0;
    for (std::uint32_t y = 0; y < own.height; ++y)
      for (std::uint32_t x = 0; x < own.width; ++x) {
        const tk::Color p = own.pixel(x, y), q = qt.pixel(x, y);
        const float d = std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)}) * 255;
        differ += d > 0.5f;  // a level or more
        off += d > 2.5f;
        worst = std::max(worst, d);
      }
    // Seen: 0.8 to 1.5 % of the pixels differ (along the coasts), by 2
    // levels at most but for one pixel of the benchmark's view (3 levels).
    EXPECT_LE(off, own.width * own.height / 100000) << off << " pixels more than 2 levels off, worst " << worst;
    EXPECT_LT(worst, 4.5f);
    EXPECT_LT(differ, own.width * own.height / 40) << differ << " pixels differ";
  }
  clear_relief_cache();
  fs::remove_all(root);
}

}  // namespace
}  // namespace corvane::ui
