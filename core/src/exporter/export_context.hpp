#pragma once
// What the callers of an export hand to the writers besides the family
// graph.
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "model/export_places.hpp"

namespace corvane {

struct ExportContext {
  // Coordinates of a place, keyed by the trimmed place text of the facts.
  PlaceCoordinatesTable place_coordinates;
  // Up to two wider names of a place (region, country), same keys;
  // appended to PLAC in this order.
  PlaceRegionsTable enclosing_places;
  // For a media path as stored on a record, the path to write in FILE
  // instead (the bundle puts its entry names here).
  std::map<std::string, std::string> media_file_paths;
  // The folder the stored media paths are relative to; read by the bundle
  // only.
  std::optional<std::filesystem::path> vault_folder;
};

}  // namespace corvane
