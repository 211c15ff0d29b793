#pragma once
// The historical border packs: one folder "world-{year}" per era under the
// maps folder, holding the era's borders as admin0.geojson and a
// three-line manifest.toml. The manifest's presence marks a pack installed.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "result.hpp"

namespace corvane {

// The start year of each era; an era ends the year before the next one
// starts, the last in 1999.
inline constexpr std::array<std::int32_t, 25> era_pack_years = {
    1000, 1100, 1200, 1279, 1300, 1400, 1492, 1500, 1530, 1600, 1650, 1700, 1715,
    1783, 1800, 1815, 1880, 1900, 1914, 1920, 1930, 1938, 1945, 1960, 1994};

// The largest body one era may have, counted after gzip decoding.
inline constexpr std::size_t kEraPackBodyCap = 10'485'760;

// The address of the data set's geojson folder, without a final "/" (one
// given with it loses it): CORVANE_HISTORICAL_BASEMAPS_URL when it is set
// and not empty, else the public raw-file address. Only https, or http to
// this computer.
std::string era_source_base();

// What happens to one era, told as the run goes: 25 downloads take a while.
enum class EraPackStep {
  Fetching,          // the download starts; Installed follows unless the run fails
  Installed,
  AlreadyInstalled,  // its manifest.toml is there
  Skipped,           // a link or no folder in its place; `detail` says which
};
struct EraPackProgress {
  std::string_view folder;  // "world-{year}"
  EraPackStep step = EraPackStep::Fetching;
  std::string_view detail;
};
using EraPackReport = std::function<void(const EraPackProgress&)>;

// Fetches and installs every era whose manifest.toml is missing (a link to
// no file counts as missing), one after the other, and gives how many it
// installed. The first failure ends the run and leaves the eras installed
// before it: "world_{year}: ..." for the download and the check of an era's
// text, "<path>: <system text>" for folders and files. A body's UTF-8
// byte-order mark is dropped. admin0.geojson and then manifest.toml are each
// written through the atomic write. A "world-{year}" that is a link or not a
// folder is never written through: it is reported as skipped and the run
// goes on. Blocks; no threads, no logging; `report` hears of every era.
Result<std::uint64_t> install_era_map_packs(const std::filesystem::path& maps_dir,
                                            const EraPackReport& report = {});

}  // namespace corvane
