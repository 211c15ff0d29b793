/*
 * Copies name and year range from each pack's manifest, keeping the order of the listing and
 * caching nothing.
 */
#include "gui/jobs/era_bands.hpp"

#include "places/worldmap_packs.hpp"

namespace corvane::ui {

std::vector<EraBand> installed_era_pack_list() {
  std::vector<EraBand> bands;
  for (const InstalledMapPack& pack : list_installed_map_packs())
    bands.push_back({pack.manifest.name, pack.manifest.from, pack.manifest.to});
  return bands;
}

}  // namespace corvane::ui
