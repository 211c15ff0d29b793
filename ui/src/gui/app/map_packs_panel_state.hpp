#pragma once
// The era-maps panel's part of the open vault: the installed packs it
// lists and the form that adds one from the user's own GeoJSON file.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "places/worldmap_packs.hpp"

namespace corvane::ui {

struct MapPacksPanelState {
  // By first year, as list_installed_map_packs gives them.
  std::vector<InstalledMapPack> installed_packs;
  // The form is open while a file is picked; the inputs hold the texts as
  // typed.
  std::string pack_name_input;
  std::string pack_from_input;
  std::string pack_to_input;
  std::optional<std::filesystem::path> pack_file;
  std::optional<std::string> pack_form_error;
};

}  // namespace corvane::ui
