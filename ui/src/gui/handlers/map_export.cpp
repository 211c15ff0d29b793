/*
 * Turns a request to save the map as an SVG into a background job. The message arm finds the map
 * the main tab shows and gathers its switches, basemap, selection and moment into one inputs
 * value; the starter adds the vault's data and moves that value into the job.
 */
#include "gui/handlers/map_export.hpp"

#include <utility>

#include "gui/app/messages/views.hpp"
#include "gui/app/screens/map.hpp"
#include "gui/app/workspace.hpp"
#include "gui/handlers/tree.hpp"
#include "gui/views/map/basemap/stores.hpp"
#include "gui/views/map/layout.hpp"
#include "i18n/locale.hpp"

namespace corvane::ui {

tk::Task start_map_svg_export(App& app, std::filesystem::path destination, MapSvgExportInputs inputs) {
  inputs.destination = std::move(destination);
  inputs.reference_year = tree_export_reference_year(app);
  if (const VaultWorkspace* ws = app.workspace()) {
    inputs.vault_root = ws->vault_root;
    inputs.places = ws->place_index;
  }
  inputs.family = app.vault_model_shared_snapshot();
  app.replace_status(StatusLine::ordinary(lookup_text("status.exporting")));
  // The lambda is mutable so that the inputs it holds can be moved into the run instead of copied.
  return export_result_task([in = std::move(inputs)]() mutable { return run_map_svg_export(std::move(in)); });
}

MapSvgExportInputs map_svg_export_inputs(const MapScreen& map) {
  MapSvgExportInputs in;
  const MapViewState& v = map.view;
  in.view.look = v.look;
  in.view.trails = v.trails;
  in.view.places = v.places;
  in.view.provinces = v.provinces;
  in.view.countries = v.countries;
  in.view.historical_names = v.historical_names;
  in.view.annotations = v.annotations;
  in.basemap = map.basemap ? *map.basemap : map_view_basemap();
  if (map.selection) in.selection = *map.selection;
  const MapFilterState& f = map.filters;
  for (EventBucket bucket : f.hidden_buckets) in.request.hidden_groups.insert(static_cast<std::uint8_t>(bucket));
  // Zero stands for a year not set: with a layout ending in 1950 it exports 1950, and with no
  // layout it stays 0.
  in.request.year = f.year != 0 ? f.year : map.layout ? map.layout->max_year : 0;
  in.request.month = f.month != 0 ? f.month : 12;
  in.request.journey_generations = f.journey_generations;
  in.request.show_deceased = f.deceased;
  in.request.points_at_places = f.points == MapPoints::Places;
  in.request.life_story = false;
  return in;
}

std::optional<tk::Task> map_export_arm(App& app, Message& message) {
  if (message.get_if<m::ExportMapSvg>()) return map_svg_save_dialog();
  auto* m = message.get_if<m::ExportMapSvgTo>();
  if (!m) return std::nullopt;
  // An empty task means the message was taken and nothing is to run; nullopt is kept for messages
  // of other kinds.
  if (!m->v0) return tk::Task{};
  VaultWorkspace* ws = app.workspace();
  const MapScreen* map = ws ? ws->main_tab.as<MapScreen>() : nullptr;
  if (!map) return tk::Task{};
  return start_map_svg_export(app, std::move(*m->v0), map_svg_export_inputs(*map));
}

}  // namespace corvane::ui
