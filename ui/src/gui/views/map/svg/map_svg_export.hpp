#pragma once
// The map SVG export's job: the map laid out again from a privacy view of
// the vault at the export's moment, written as one SVG document through
// the atomic write (a failed write keeps the older file). The window's
// export and the vault tool's map-svg run this one body.
#include <cstdint>
#include <filesystem>
#include <optional>

#include "gui/background/export_jobs.hpp"
#include "gui/views/map/geometry.hpp"
#include "gui/views/map/svg/map_svg.hpp"
#include "places/gazetteer.hpp"

namespace corvane::ui {

struct MapSvgExportInputs {
  MapSvgView view;
  WorldBasemap basemap;
  std::shared_ptr<const Gazetteer> places;
  MapSelection selection;
  MapLayoutRequest request;  // year, month, filters; never playing
  SharedTree family;
  std::optional<std::int32_t> reference_year;  // living persons hidden as at this year
  std::filesystem::path destination;
  std::optional<std::filesystem::path> vault_root;  // a destination inside it is refused
};

// The document alone, for the given inputs (no file).
std::string map_svg_export_document(const MapSvgExportInputs& in);
ExportOutcome run_map_svg_export(MapSvgExportInputs in);

}  // namespace corvane::ui
