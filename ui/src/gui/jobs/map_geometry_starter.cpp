/*
 * Hands the map's geometry work from the GUI thread to a worker. A pass is let in by on_view,
 * slots turns stale geometry into a dirty slot, and job gathers an input that the spawned closure
 * owns, so the run reads neither App nor the screen. Both answers carry the token the run was
 * given.
 */
#include "gui/jobs/map_geometry_starter.hpp"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "gui/app/app.hpp"
#include "gui/app/messages/views.hpp"
#include "gui/background/spawn.hpp"
#include "gui/jobs/map_geometry_job.hpp"

namespace corvane::ui {

namespace {

// Null without a workspace or with another kind of main tab. The slots and job steps dereference
// the result unchecked, so they rely on on_view having accepted the pass.
MapScreen* active_map_screen(App& app) {
  VaultWorkspace* ws = app.workspace();
  return ws ? ws->main_tab.as<MapScreen>() : nullptr;
}

}  // namespace

JobStarter map_geometry_starter() {
  return JobStarter{
      .name = "map geometry",
      .on_view =
          [](const App& app, const JobPass&) {
            const VaultWorkspace* ws = app.workspace();
            return ws && ws->main_tab.as<MapScreen>() != nullptr;
          },
      .slots =
          [](App& app) {
            MapScreen* map = active_map_screen(app);
            // Geometry laid out for older places is built again.
            if (map->geometry_stale && !map->geometry_job.running) {
              // Cleared only while no run is out: places that change during a run leave the flag
              // set, and a later pass marks the slot.
              map->geometry_stale = false;
              map->geometry_job.mark_dirty();
            }
            return std::vector<SlotHandle>{slot_handle(map->geometry_job)};
          },
      .job =
          [](App& app, const JobPass&, std::size_t, JobToken token) {
            const VaultWorkspace& ws = *app.workspace();
            const MapScreen& map = *active_map_screen(app);
            MapGeometryJobInput input;
            input.tree = app.vault_model_shared_snapshot();
            input.places = ws.place_index;
            // Read beside the index, so the revision given to the geometry belongs to those
            // places.
            input.places_rev = ws.place_revision;
            if (map.selection) input.selection = *map.selection;
            // A person's map (a life story's cards among it) shows that
            // person's portrait: the job makes it from their pictures.
            if (map.person)
              if (auto found = ws.tree->persons.find(*map.person); found != ws.tree->persons.end())
                input.portrait = PortraitRequest{ws.vault_root, found->second.media};
            // A person missing from the tree leaves the portrait request empty, and the geometry
            // is still built.
            return spawn_job([input = std::move(input)] { return run_map_geometry_job(input); },
                             [token](MapGeometryJobOutput out) {
                               return m::MapGeometryReady{token, std::move(out.geometry), std::move(out.portrait)};
                             },
                             [token](std::string) { return m::MapGeometryFailed{token}; });
          },
      .start = {},
  };
}

}  // namespace corvane::ui
