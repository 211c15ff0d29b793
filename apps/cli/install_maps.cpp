// install-maps: the historical border packs into the shared data folder, a
// line per pack as the run goes.
#include <cstdio>

#include <fmt/format.h>

#include "cli.hpp"
#include "config/settings_file.hpp"
#include "places/era_packs.hpp"

namespace corvane::cli {

std::optional<std::string> cli_install_maps() {
  const std::filesystem::path maps = app_data_folder() / "maps";
  bool line_open = false;  // "world-{year} … " printed, its outcome not yet
  auto report = [&](const EraPackProgress& progress) {
    switch (progress.step) {
      case EraPackStep::Fetching:
        fmt::print("{} … ", progress.folder);
        std::fflush(stdout);  // the download may take a while
        line_open = true;
        return;
      case EraPackStep::Installed: fmt::print("installed\n"); break;
      case EraPackStep::AlreadyInstalled: fmt::print("{} … already installed\n", progress.folder); break;
      case EraPackStep::Skipped: fmt::print("{} … skipped: {}\n", progress.folder, progress.detail); break;
    }
    line_open = false;
  };
  auto installed = install_era_map_packs(maps, report);
  if (!installed) {
    if (line_open) fmt::print("failed\n");
    return installed.error().message;
  }
  fmt::print("installed {} historical map pack(s) into {}\n", *installed, maps.string());
  return std::nullopt;
}

}  // namespace corvane::cli
