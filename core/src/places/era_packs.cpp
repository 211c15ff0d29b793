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

Status install_era(const fs::path& pack, std::int32_t year, std::int32_t to) {
  const std::string address = fmt::format("{}/world_{}.geojson", era_source_base(), year);
  auto body = http_get(address, HttpGetOptions{.timeout = std::chrono::seconds(60),
                                                .body_cap = kEraPackBodyCap,
                                                .too_big_message = "response too big for into_string",
                                                .user_agent = {}});
  if (!body) return fail(fmt::format("world_{}: {}", year, body.error().message));
  const std::string text = text::decode_utf8_lossy(*body);
  body->clear();
  body->shrink_to_fit();
  // Only the check matters here: the pack readers parse the file again.
  if (auto checked = parse_basemap_geojson(text); !checked)
    return fail(fmt::format("world_{}: {}", year, checked.error().message));

  std::error_code ec;
  fs::create_directories(pack, ec);
  if (ec) return fail(ec.message());
  if (auto st = write_file_atomically(pack / "admin0.geojson", text); !st) return st;
  auto manifest = serialize_map_pack_manifest(fmt::format("World {} (historical-basemaps)", year), year, to);
  if (!manifest) return std::unexpected(manifest.error());
  return write_file_atomically(pack / "manifest.toml", *manifest);
}

}  // namespace

std::string era_source_base() {
  if (const char* over = std::getenv("CORVANE_HISTORICAL_BASEMAPS_URL"); over && *over) return over;
  return std::string(kDefaultEraSourceBase);
}

Result<std::uint64_t> install_era_map_packs(const fs::path& maps_dir) {
  std::error_code ec;
  fs::create_directories(maps_dir, ec);
  if (ec) return fail(ec.message());
  std::uint64_t installed = 0;
  for (std::size_t i = 0; i < era_pack_years.size(); ++i) {
    const std::int32_t year = era_pack_years[i];
    const fs::path pack = maps_dir / fmt::format("world-{}", year);
    // A link or a file in the pack's place is refused whatever it leads
    // to: the readers skip such packs, and nothing is written through it.
    const fs::file_status st = fs::symlink_status(pack, ec);
    if (!ec && fs::exists(st) && (fs::is_symlink(st) || !fs::is_directory(st)))
      return fail(fmt::format("{}: not a folder (a link or a file); left as it is", pack.string()));
    if (fs::exists(fs::symlink_status(pack / "manifest.toml", ec))) continue;
    const std::int32_t to = i + 1 < era_pack_years.size() ? era_pack_years[i + 1] - 1 : 1999;
    if (auto done = install_era(pack, year, to); !done) return std::unexpected(done.error());
    ++installed;
  }
  return installed;
}

}  // namespace corvane
