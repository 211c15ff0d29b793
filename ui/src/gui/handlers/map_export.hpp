#pragma once
// The window's map SVG export: the status says "Exporting…", the job runs
// on a worker over the copies it is given and ends in one ExportWritten.
#include <filesystem>
#include <optional>

#include "gui/app/app.hpp"
#include "gui/app/message.hpp"
#include "gui/views/map/svg/map_svg_export.hpp"
#include "tk/task.hpp"

namespace corvane::ui {

struct MapScreen;

// Fills in what the open vault gives (its shared graph and places, the
// privacy year the settings file asks for, the vault root a target inside
// which is refused) and starts the job; `inputs` brings the view, the
// basemap copy, the selection and the moment.
tk::Task start_map_svg_export(App& app, std::filesystem::path destination, MapSvgExportInputs inputs);

// What a map tab hands the export: its layer switches, its own basemap
// copy, the selection its geometry is built from, and its moment (the
// filter record's year and month, else the map clock's December of the
// layout's last year) with its groups, generations, deceased and points,
// as a stopped playback shows it.
MapSvgExportInputs map_svg_export_inputs(const MapScreen& map);

// ExportMapSvg opens the save dialog; ExportMapSvgTo with a path exports
// the map the main tab shows (a path for a tab no longer shown, or none,
// does nothing). None for any other message.
std::optional<tk::Task> map_export_arm(App& app, Message& message);

}  // namespace corvane::ui
