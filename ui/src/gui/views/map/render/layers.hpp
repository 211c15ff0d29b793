#pragma once
// The canvas beneath the interactive map: the relief base (sea, waterlines,
// land and the decoded relief tiles of the view), one geometry kept in the
// render cache and drawn again only when what it shows changes.
#include <cstdint>
#include <memory>
#include <vector>

#include "gui/views/map/basemap/paint.hpp"
#include "gui/views/map/scene.hpp"
#include "tk/canvas.hpp"

namespace corvane::ui {

// The relief base under the map; draws nothing without relief.
struct MapLayersCanvas {
  MapScene scene;
};
std::shared_ptr<const tk::canvas::Program> map_layers_canvas_program(MapLayersCanvas canvas);

// A decoded tile over its world rectangle.
using ReliefTileDraw = ReliefTile;

// What the kept relief base was drawn for.
struct ReliefBaseState {
  BaseLayerKey key;
  std::vector<ReliefTileDraw> tiles;
  std::uint64_t revision = 0;
  float opacity = 0;
};

// The visible tiles, in their order, that the tables hold an image for,
// each over its world rectangle.
std::vector<ReliefTileDraw> collect_relief_tile_draws(const std::vector<TileKey>& visible,
                                                      const ReliefManifest& manifest, const ReliefTileCache& tables);

// 0.55 up to zoom 4, falling linearly to 0.25 at zoom 16 and beyond.
float relief_tile_opacity(float zoom);

}  // namespace corvane::ui
