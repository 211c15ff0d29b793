#pragma once
// A relief-on scene of the 2000 × 1000 world centred on a longitude and
// latitude, with the tiles its view needs decoded into the scene's cache as
// the window's decode job would.
#include <memory>
#include <utility>

#include "gui/views/map/relief.hpp"
#include "gui/views/map/render/layers.hpp"
#include "gui/views/map/scene.hpp"

namespace corvane::ui::testing {

// The 2000 × 1000 world at a zoom, relief on, drawing through `cache`.
inline MapScene relief_world_scene(std::shared_ptr<MapRenderCache> cache, float zoom) {
  MapScene scene;
  auto layout = std::make_shared<MapLayout>();
  layout->world_w = 2000;
  layout->world_h = 1000;
  scene.layout = layout;
  scene.render_cache = std::move(cache);
  scene.zoom = zoom;
  scene.look.relief = true;
  return scene;
}

inline MapScene relief_scene_at(const InstalledRelief& relief, tk::Size size, float zoom, float lon, float lat) {
  auto cache = std::make_shared<MapRenderCache>();
  MapScene scene = relief_world_scene(cache, zoom);
  const float cx = (lon + 180) / 360 * 2000, cy = (90 - lat) / 180 * 1000;
  scene.pan = {(1000 - cx) * zoom, (500 - cy) * zoom};
  const WorldBounds view = camera_world_bounds(scene.pan.x, scene.pan.y, zoom, size.width, size.height, 2000, 1000);
  const ReliefDecodeRequest request = plan_relief_request(cache->relief, relief, view, zoom, Instant{});
  merge_relief_tiles(cache->relief, ReliefTiles{cache->relief.key, cache->relief.generation, decode_relief_tiles(request)},
                     Instant{});
  return scene;
}

}  // namespace corvane::ui::testing
