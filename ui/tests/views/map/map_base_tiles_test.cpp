// The base layer kept in tiles: a frame drawn after a pan from the kept
// tiles shows what a canvas drawn afresh shows, and a pan paints only the
// tiles it uncovers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "gui/views/map/basemap/stores.hpp"
#include "gui/views/map/render.hpp"
#include "tk/render.hpp"

namespace corvane::ui {
namespace {

constexpr tk::Size kTilesView{1280, 800};

MapCanvas tiles_canvas(float zoom, tk::Vector pan) {
  auto layout = std::make_shared<MapLayout>();
  layout->world_w = 2000;
  layout->world_h = 1000;
  MapCanvas canvas;
  canvas.layout = layout;
  canvas.zoom = zoom;
  canvas.pan = clamp_map_pan(pan, zoom, kTilesView, {2000, 1000});
  // Names, rivers, cities and the rest: every part of the layer drawn.
  canvas.provinces = canvas.rivers = canvas.urban = canvas.cities = true;
  return canvas;
}

tk::Snapshot tiles_render(const MapCanvas& canvas, tk::Rect bounds) {
  tk::DrawList list;
  for (const tk::Geometry& g : draw_map_layers(canvas, MapCanvasState{}, tk::Theme::light(), bounds, tk::Cursor()))
    list.push(tk::op::DrawGeometry{g, {bounds.x, bounds.y}, bounds});  // as the toolkit places a canvas
  return tk::render_list(list, kTilesView, tk::Color{1, 1, 1, 1});
}

struct TilesDiff {
  int worst = 0;           // the largest difference of a channel, 0-255
  std::size_t pixels = 0;  // pixels off by more than 4 in a channel (rounding)
};

// Pixels within `inset` of the picture's edge are left out.
TilesDiff tiles_diff(const tk::Snapshot& a, const tk::Snapshot& b, std::uint32_t inset = 0) {
  TilesDiff d;
  for (std::size_t i = 0; i + 3 < a.rgba.size() && i + 3 < b.rgba.size(); i += 4) {
    const std::size_t x = (i / 4) % a.width, y = (i / 4) / a.width;
    if (x < inset || y < inset || x + inset >= a.width || y + inset >= a.height) continue;
    int w = 0;
    for (std::size_t c = 0; c < 4; ++c) w = std::max(w, std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])));
    d.worst = std::max(d.worst, w);
    d.pixels += w > 4;
  }
  return d;
}

TEST(MapBaseTiles, APannedFrameFromTheTilesEqualsAFreshPaint) {
  (void)world_basemap();
  struct Case {
    const char* what;
    float zoom;
    tk::Vector from, to;
    bool repaints_all;  // the pan changes the sub-pixel phase
  } cases[] = {
      {"whole world, one pixel", 0.8f, {0, 0}, {1, 0}, false},
      {"whole world, back", 0.8f, {1, 0}, {-150, 0}, false},
      {"Europe, across tiles", 3.3f, {-400, 900}, {-1000, 1290}, false},
      {"Europe, a small step", 3.3f, {-400, 900}, {-417, 893}, false},
      {"closer, far and down", 8, {-3000, 2300}, {-3600, 1800}, false},
      {"half a pixel", 3.3f, {-400, 900}, {-400.5f, 900}, true},
  };
  const tk::Rect bounds(0, 0, kTilesView.width, kTilesView.height);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MapCanvas kept = tiles_canvas(c.zoom, c.from);
    (void)tiles_render(kept, bounds);
    const std::uint64_t before = kept.cache->base_tiles.painted;
    ASSERT_GT(before, 0u);
    kept.pan = tiles_canvas(c.zoom, c.to).pan;
    const tk::Snapshot panned = tiles_render(kept, bounds);
    const std::uint64_t painted = kept.cache->base_tiles.painted - before;

    MapCanvas fresh = tiles_canvas(c.zoom, c.to);
    const tk::Snapshot drawn = tiles_render(fresh, bounds);
    const std::uint64_t all = fresh.cache->base_tiles.painted;
    if (c.repaints_all) {
      EXPECT_EQ(painted, all);
    } else {
      EXPECT_LT(painted, all) << "the tiles the pan keeps are copied";
    }

    const TilesDiff d = tiles_diff(panned, drawn);
    EXPECT_LE(d.worst, 24);
    EXPECT_LE(d.pixels, 200u) << "of " << kTilesView.width * kTilesView.height;
  }
}

// The canvas placed at a fraction of a pixel in the window: the shapes'
// tiles land on whole pixels of the window, and the picture equals the
// shapes painted in one piece at the canvas's place. (The marks, names and
// cities, stay one kept piece of the canvas's size, placed as the canvas
// is; they are left out here.)
TEST(MapBaseTiles, ACanvasAtAFractionOfAPixelEqualsOnePaintedWhole) {
  (void)world_basemap();
  MapCanvas canvas = tiles_canvas(2.1f, {-100, 300});
  canvas.country_names = canvas.cities = false;
  canvas.look.names = false;
  const tk::Rect bounds(0.5f, 0.25f, kTilesView.width - 1, kTilesView.height - 1);
  const tk::Snapshot tiled = tiles_render(canvas, bounds);
  const BaseLayerKey key = base_map_key(canvas, bounds.width, bounds.height);
  tk::canvas::Cache whole;
  tk::DrawList list;
  list.push(tk::op::DrawGeometry{whole.draw(kTilesView,
                                            [&](tk::canvas::Frame& f) {
                                              f.with_clip(bounds, [&](tk::canvas::Frame& in) {
                                                in.translate({bounds.x, bounds.y});
                                                paint_base_layer(in, world_basemap(), key);
                                              });
                                            }),
                                 {}, tk::Rect(0, 0, kTilesView.width, kTilesView.height)});
  const tk::Snapshot drawn = tk::render_list(list, kTilesView, tk::Color{1, 1, 1, 1});
  // The canvas's edge rows and columns, half covered, are clipped alike
  // but not rounded alike: left out.
  const TilesDiff d = tiles_diff(tiled, drawn, 2);
  EXPECT_LE(d.worst, 24);
  EXPECT_LE(d.pixels, 200u);
}

// A layout of many places and their events over Europe, each place named.
std::shared_ptr<MapLayout> tiles_crowded_layout() {
  auto layout = std::make_shared<MapLayout>();
  layout->world_w = 2000;
  layout->world_h = 1000;
  for (int i = 0; i < 400; ++i) {
    const float x = 960 + static_cast<float>((i * 37) % 160), y = 180 + static_cast<float>((i * 53) % 110);
    LaidOutEvent e;
    e.person_id = "@P" + std::to_string(i) + "@";
    e.person_name = "Person " + std::to_string(i);
    e.x = e.place_x = x;
    e.y = e.place_y = y;
    e.kind = static_cast<std::uint8_t>(EventKind::Birth);
    e.year = 1900;
    e.current = true;
    e.place = MapPlaceKey{MapPlaceKey::Form::Entry, "Place " + std::to_string(i % 90)};
    layout->events.push_back(e);
    if (i < 90) {
      PlaceTally p;
      p.key = e.place;
      p.label = p.short_label = "Place " + std::to_string(i);
      p.count = 1;
      p.x = x;
      p.y = y;
      layout->places.push_back(p);
      layout->placed_places.push_back({p.key, p.label, p.short_label, x, y, 0, std::nullopt});
    }
  }
  return layout;
}

// The overlay while it hangs only on the world (clusters, places only) is
// kept in tiles too: a pan paints only the tiles it uncovers, and the frame
// equals one drawn afresh.
TEST(MapBaseTiles, AClusteredOrPlacesOnlyOverlayPansFromItsTiles) {
  (void)world_basemap();
  const auto layout = tiles_crowded_layout();
  struct Case {
    const char* what;
    bool places_only;
    float zoom;
    tk::Vector from, to;
  } cases[] = {
      {"clusters, whole world", false, 0.8f, {0, 0}, {-90, 0}},
      {"clusters, Europe", false, 3.3f, {-400, 900}, {-1000, 1190}},
      {"places only, Europe", true, 3.3f, {-400, 900}, {-700, 1000}},
  };
  const tk::Rect bounds(0, 0, kTilesView.width, kTilesView.height);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto make = [&](tk::Vector pan) {
      MapCanvas canvas = tiles_canvas(c.zoom, pan);
      canvas.layout = layout;
      canvas.places_only = c.places_only;
      canvas.cluster_threshold = 0;
      canvas.routes = false;
      return canvas;
    };
    MapCanvas kept = make(c.from);
    (void)tiles_render(kept, bounds);
    const std::uint64_t before = kept.cache->overlay_tiles.painted;
    ASSERT_GT(before, 0u);
    kept.pan = make(c.to).pan;
    const tk::Snapshot panned = tiles_render(kept, bounds);
    MapCanvas fresh = make(c.to);
    const tk::Snapshot drawn = tiles_render(fresh, bounds);
    EXPECT_LT(kept.cache->overlay_tiles.painted - before, fresh.cache->overlay_tiles.painted);
    const TilesDiff d = tiles_diff(panned, drawn);
    EXPECT_LE(d.worst, 24);
    EXPECT_LE(d.pixels, 200u);
    // And the tiles show the overlay drawn in one kept piece, as before tiles.
    MapPaintContext ctx = map_paint_context(fresh, MapCanvasState{}, tk::Theme::light(), bounds, tk::Cursor());
    tk::canvas::Cache whole;
    tk::DrawList list;
    list.push(tk::op::DrawGeometry{whole.draw(kTilesView, [&](tk::canvas::Frame& f) { draw_overlay(ctx, f); }), {},
                                   bounds});
    tk::DrawList tiles_only;
    const auto layers = draw_map_layers(fresh, MapCanvasState{}, tk::Theme::light(), bounds, tk::Cursor());
    ASSERT_GE(layers.size(), 2u);
    tiles_only.push(tk::op::DrawGeometry{layers[1], {}, bounds});
    const TilesDiff o = tiles_diff(tk::render_list(tiles_only, kTilesView, tk::Color{1, 1, 1, 1}),
                                   tk::render_list(list, kTilesView, tk::Color{1, 1, 1, 1}));
    EXPECT_LE(o.worst, 24);
    EXPECT_LE(o.pixels, 200u);
  }
}

}  // namespace
}  // namespace corvane::ui
