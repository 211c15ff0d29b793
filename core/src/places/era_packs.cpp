/*
 * Downloads historical border maps one era at a time and writes each as a pack folder the map
 * readers can load. install_era_map_packs walks the years in order, passes over what is installed
 * or not a folder, and hands the rest to install_era, which checks the text before it writes.
 * Because the manifest is written last and is also the test for "installed", a run that stopped
 * early can simply be started again.
 */
#include "places/era_packs.hpp"

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include <fmt/format.h>

#include "files.hpp"
#include "net/http_get.hpp"
#include "places/worldmap.hpp"
#include "places/worldmap_packs.hpp"
#include "text.hpp"

namespace corvane {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kDefaultEraSourceBase =
    "https://raw.githubusercontent.com/aourednik/historical-basemaps/master/geojson";

// The disk is not touched until the download has parsed, so a bad answer leaves no folder behind.
Status install_era(const fs::path& pack, std::int32_t year, std::int32_t to) {
  const std::string address = fmt::format("{}/world_{}.geojson", era_source_base(), year);
  auto body = http_get(address, HttpGetOptions{.timeout = std::chrono::seconds(60),
                                                .body_cap = kEraPackBodyCap,
                                                .too_big_message = "response too big for into_string",
                                                .user_agent = {}});
  if (!body) return fail(fmt::format("world_{}: {}", year, body.error().message));
  std::string text = text::decode_utf8_lossy(*body);
  // Written back without a byte-order mark, which the pack readers refuse.
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  // Drops the raw body before the parse, so that two copies of up to 10 MiB are not held beside
  // the parsed map.
  body->clear();
  body->shrink_to_fit();
  // Only the check matters here: the pack readers parse the file again.
  if (auto checked = parse_basemap_geojson(text); !checked)
    return fail(fmt::format("world_{}: {}", year, checked.error().message));

  std::error_code ec;
  fs::create_directories(pack, ec);
  if (ec) return fail(fmt::format("{}: {}", display_path(pack), ec.message()));
  // The borders go first: if the run is cut off here, there is no manifest yet, and the next run
  // fetches the era again.
  if (auto st = write_file_atomically(pack / "admin0.geojson", text); !st) return st;
  auto manifest = serialize_map_pack_manifest(fmt::format("World {} (historical-basemaps)", year), year, to);
  if (!manifest) return std::unexpected(manifest.error());
  return write_file_atomically(pack / "manifest.toml", *manifest);
}

}  // namespace

std::string era_source_base() {
  std::string base(kDefaultEraSourceBase);
  // An empty variable counts as unset.
  if (const char* over = std::getenv("CORVANE_HISTORICAL_BASEMAPS_URL"); over && *over) base = over;
  while (base.ends_with('/')) base.pop_back();
  return base;
}

Result<std::uint64_t> install_era_map_packs(const fs::path& maps_dir, const EraPackReport& report) {
  // The views in the progress record point at strings local to this run, so a `report` that keeps
  // them has to copy them.
  auto tell = [&](std::string_view folder, EraPackStep step, std::string_view detail = {}) {
    if (report) report(EraPackProgress{folder, step, detail});
  };
  std::error_code ec;
  fs::create_directories(maps_dir, ec);
  if (ec) return fail(fmt::format("{}: {}", display_path(maps_dir), ec.message()));
  std::uint64_t installed = 0;
  for (std::size_t i = 0; i < era_pack_years.size(); ++i) {
    const std::int32_t year = era_pack_years[i];
    const std::string folder = fmt::format("world-{}", year);
    const fs::path pack = maps_dir / folder;
    // A link or a file in the pack's place is left whatever it leads to:
    // the readers skip such packs, and nothing is written through it.
    const fs::file_status st = fs::symlink_status(pack, ec);
    // A pack that does not exist yet fails both this test and the next, and goes on to the
    // manifest check.
    if (!ec && fs::is_symlink(st)) {
      tell(folder, EraPackStep::Skipped, "it is a link, not a folder");
      continue;
    }
    if (!ec && fs::exists(st) && !fs::is_directory(st)) {
      tell(folder, EraPackStep::Skipped, "it is a file, not a folder");
      continue;
    }
    // Installed means a manifest that can be read: a link to nowhere is none.
    if (fs::is_regular_file(fs::status(pack / "manifest.toml", ec))) {
      tell(folder, EraPackStep::AlreadyInstalled);
      continue;
    }
    // The era starting in 1279 ends in 1299, as the next starts in 1300. The last has no successor
    // to read, so its end is fixed.
    const std::int32_t to = i + 1 < era_pack_years.size() ? era_pack_years[i + 1] - 1 : 1999;
    tell(folder, EraPackStep::Fetching);
    if (auto done = install_era(pack, year, to); !done) return std::unexpected(done.error());
    tell(folder, EraPackStep::Installed);
    ++installed;
  }
  return installed;
}

}  // namespace corvane
