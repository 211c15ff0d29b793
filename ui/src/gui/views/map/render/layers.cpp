/*
 * Draws the relief ground beneath the interactive map and keeps the result in the scene's render
 * cache. Each draw builds a key from the scene, gathers the decoded tiles in view and compares
 * key, tile revision and opacity with those of the last drawing. On a difference the kept geometry
 * is cleared and the stored state replaced before painting. The painter takes its key, tiles and
 * opacity from that stored state, so the picture matches what later draws are compared with.
 */
#include "gui/views/map/render/layers.hpp"

#include <algorithm>
#include <utility>

#include "gui/views/map/render.hpp"
#include "places/relief.hpp"

namespace corvane::ui {

namespace {

// The interactive canvas's record as far as the base layer's key reads it.
MapCanvas layers_key_canvas(const MapScene& scene) {
  // Fields not set here keep their defaults, so whatever else the key comes to depend on has to be
  // copied here too, or a change in it would leave the old picture standing.
  MapCanvas canvas;
  canvas.layout = scene.layout;
  canvas.pan = scene.pan;
  canvas.zoom = scene.zoom;
  canvas.eras = scene.era_store;
  if (scene.layout) canvas.year = scene.year;
  if (scene.era_fade) {
    canvas.second_year = static_cast<std::int32_t>(scene.era_fade->first);
    canvas.blend = scene.era_fade->second;
  }
  canvas.look = scene.look;
  canvas.urban = scene.urban;
  canvas.provinces = scene.provinces;
  canvas.rivers = scene.rivers;
  canvas.annotations = scene.annotations;
  canvas.country_names = scene.countries;
  canvas.cities = scene.cities;
  return canvas;
}

void paint_relief_base(tk::canvas::Frame& frame, const ReliefBaseState& base) {
  const BaseLayerKey& key = base.key;
  // The key's offset is where the world's origin lies on the canvas; after this shift a world
  // point is drawn at its coordinates times the zoom.
  frame.translate(key.offset);
  const WorldBasemap& map = world_basemap();
  // Nothing is drawn over the land here, so it is filled as one outline
  // (no border between countries) cut to the view, in one fill.
  const tk::Path land = build_fill_path(selection_land_outline(map, key, key.era, key.from, key.to), key.zoom,
                                        key_world_view(key), 0.8f, 0.7f);
  const ReliefTileList relief{base.tiles, base.opacity};
  paint_basemap_ground(frame, map, key, land, &relief, LandFill::whole);
}

class MapLayersCanvasProgram final : public tk::canvas::Program {
 public:
  explicit MapLayersCanvasProgram(MapLayersCanvas canvas) : canvas_(std::move(canvas)) {}
  std::vector<tk::Geometry> draw(const std::any&, const tk::Theme&, tk::Rect bounds, tk::Cursor) const override;

 private:
  MapLayersCanvas canvas_;
};

std::vector<tk::Geometry> MapLayersCanvasProgram::draw(const std::any&, const tk::Theme&, tk::Rect bounds,
                                                       tk::Cursor) const {
  const MapScene& scene = canvas_.scene;
  const float w = bounds.width, h = bounds.height;
  // Written as negated comparisons so that a size that is not a number is turned away as well.
  if (!(w >= 1) || !(h >= 1) || !scene.render_cache) return {};
  if (!scene.look.relief) return {};
  const std::shared_ptr<const InstalledRelief> relief = cached_installed_relief();
  if (!relief) return {};
  MapRenderCache& cache = *scene.render_cache;

  const MapCanvas key_canvas = layers_key_canvas(scene);
  BaseLayerKey key = base_map_key(key_canvas, w, h);
  const float zoom = scene.zoom;
  // The inverse of screen = world × zoom + offset: with offset x −300, zoom 2 and width 800, the
  // view runs from 150 to 550.
  const WorldBounds view{(0 - key.offset.x) / zoom, (0 - key.offset.y) / zoom, (w - key.offset.x) / zoom,
                         (h - key.offset.y) / zoom};
  const VisibleReliefTiles visible = visible_relief_tiles(relief->manifest, view, zoom);
  std::vector<ReliefTileDraw> tiles = collect_relief_tile_draws(visible.tiles, relief->manifest, cache.relief);
  const float opacity = relief_tile_opacity(zoom);

  ReliefBaseState* stored = cache.relief_base_state.get();
  // The tile list itself is not compared; key and revision stand for it, so new images in the
  // tables show only once the revision moves.
  if (!stored || !base_map_key_equal(stored->key, key) || stored->revision != cache.relief.revision ||
      stored->opacity != opacity) {
    // Clearing and replacing belong together: with a new state alone, the cache could hand back
    // the geometry of the old one.
    cache.relief_base.clear();
    cache.relief_base_state = std::make_shared<ReliefBaseState>(
        ReliefBaseState{std::move(key), std::move(tiles), cache.relief.revision, opacity});
    stored = cache.relief_base_state.get();
  }
  const std::shared_ptr<const ReliefBaseState> base = cache.relief_base_state;
  return {cache.relief_base.draw({w, h}, [&](tk::canvas::Frame& frame) { paint_relief_base(frame, *base); })};
}

}  // namespace

ReliefTileCache& render_cache_relief(MapRenderCache& cache) { return cache.relief; }

std::vector<ReliefTileDraw> collect_relief_tile_draws(const std::vector<TileKey>& visible,
                                                      const ReliefManifest& manifest, const ReliefTileCache& tables) {
  std::vector<ReliefTileDraw> out;
  if (tables.decoded.empty()) return out;
  for (const TileKey& key : visible) {
    auto it = tables.decoded.find(key);
    // A tile without a decoded image is passed over, so the others can be shown without it.
    if (it == tables.decoded.end()) continue;
    const WorldTileRect r = relief_tile_world_rect(manifest, key);
    out.push_back(ReliefTileDraw{tk::Rect(r.x, r.y, r.width, r.height), it->second.image});
  }
  return out;
}

// The clamp keeps both ends flat; halfway, at zoom 10, the result is 0.55 − 0.3 × 0.5 = 0.4.
float relief_tile_opacity(float zoom) { return 0.55f - 0.3f * std::clamp((zoom - 4) / 12, 0.0f, 1.0f); }

std::shared_ptr<const tk::canvas::Program> map_layers_canvas_program(MapLayersCanvas canvas) {
  return std::make_shared<MapLayersCanvasProgram>(std::move(canvas));
}

}  // namespace corvane::ui
