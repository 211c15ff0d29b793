#pragma once
// The window's map SVG export: the status says "Exporting…", the job runs
// on a worker over the copies it is given and ends in one ExportWritten.
#include <filesystem>

#include "gui/app/app.hpp"
#include "gui/views/map/svg/map_svg_export.hpp"
#include "tk/task.hpp"

namespace corvane::ui {

// Fills in what the open vault gives (its shared graph and places, the
// privacy year the settings file asks for, the vault root a target inside
// which is refused) and starts the job; `inputs` brings the view, the
// basemap copy, the selection and the moment.
tk::Task start_map_svg_export(App& app, std::filesystem::path destination, MapSvgExportInputs inputs);

}  // namespace corvane::ui
