// install-maps: the historical border packs into the shared data folder.
#include <fmt/format.h>

#include "cli.hpp"
#include "config/settings_file.hpp"
#include "places/era_packs.hpp"

namespace corvane::cli {

std::optional<std::string> cli_install_maps() {
  const std::filesystem::path maps = app_data_folder() / "maps";
  auto installed = install_era_map_packs(maps);
  if (!installed) return installed.error().message;
  fmt::print("installed {} historical map pack(s) into {}\n", *installed, maps.string());
  return std::nullopt;
}

}  // namespace corvane::cli
