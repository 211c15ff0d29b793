/*
 * Finds the relief tiles the main tab's map needs for its camera, decodes them in a background job
 * and reports both endings with the same ReliefTilesReady message. The view test and the start
 * share one map lookup, so both apply the same conditions. The tile tables sit in the map's render
 * cache; their key and generation travel with the answer.
 */
#include "gui/jobs/relief_tiles.hpp"

#include <algorithm>
#include <memory>
#include <utility>

#include "gui/app/app.hpp"
#include "gui/app/messages/views.hpp"
#include "gui/background/spawn.hpp"
#include "gui/state/launch_slots.hpp"
#include "gui/views/map/relief.hpp"
#include "places/relief.hpp"

namespace corvane::ui {

namespace {

// The main tab's map when the relief is drawn on it: a render cache, a
// stage, the relief look, the wrapping world.
template <class AppRef>
auto* relief_map_screen(AppRef& app) {
  // `auto` lets one body serve the const App of the view test and the mutable App of the start.
  auto* ws = app.workspace();
  auto* map = ws ? ws->main_tab.template as<MapScreen>() : nullptr;
  if (!map || !map->render_cache || !map->stage || !map->view.look.relief) map = nullptr;
  return map_wrap_mode() == 1 ? map : nullptr;
}

tk::Task request_relief_tiles(App& app) {
  MapScreen* map = relief_map_screen(app);
  if (!map) return {};
  const std::shared_ptr<const InstalledRelief> relief = cached_installed_relief();
  if (!relief) return {};
  const float zoom = std::max(map->zoom, map->min_zoom);
  const Stage& stage = *map->stage;
  // Written as a negation so that a NaN zoom is refused too; `zoom <= 0` would let it pass.
  if (!(zoom > 0) || stage.viewport.width <= 0 || stage.viewport.height <= 0) return {};
  const WorldBounds bounds = camera_world_bounds(map->pan.x, map->pan.y, zoom, stage.viewport.width,
                                                 stage.viewport.height, stage.world.width, stage.world.height);
  ReliefTileCache& tables = render_cache_relief(*map->render_cache);
  ReliefDecodeRequest request = plan_relief_request(tables, *relief, bounds, zoom, app.clock->now());
  if (request.empty()) return {};
  // Built before the request moves into the job closure, because the crash handler has no other
  // way to tell which tiles were asked for.
  ReliefTiles crashed = relief_tiles_without_images(tables, request);
  // Taken by value, so the answer names the table state it was planned for without touching the
  // tables from the job.
  const std::uint64_t key = tables.key, generation = tables.generation;
  return spawn_job(
      [request = std::move(request)] { return decode_relief_tiles(request); },
      [key, generation](ReliefDecodeResult tiles) -> Message {
        return m::ReliefTilesReady{std::make_shared<const ReliefTiles>(ReliefTiles{key, generation, std::move(tiles)})};
      },
      [crashed = std::move(crashed)](std::string) -> Message {
        return m::ReliefTilesReady{std::make_shared<const ReliefTiles>(crashed)};
      });
}

}  // namespace

JobStarter relief_tiles_starter() {
  return JobStarter{
      .name = "relief tiles",
      .on_view = [](const App& app, const JobPass&) { return relief_map_screen(app) != nullptr; },
      .slots = {},
      .job = {},
      .start = [](App& app, const JobPass&) { return request_relief_tiles(app); },
  };
}

}  // namespace corvane::ui
