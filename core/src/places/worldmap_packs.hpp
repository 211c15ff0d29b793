#pragma once
// Historical border map packs: one folder per era under the maps folder,
// each with a manifest.toml (name, from, to) and the admin0 / admin1 base
// layers as ".geojson", ".json" or ".json.gz". Nothing here creates the
// folders or keeps state: every call reads the folder afresh.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "places/worldmap.hpp"
#include "result.hpp"

namespace corvane {

struct MapPackManifest {
  std::string name;
  std::int32_t from = 0;
  std::int32_t to = 0;
  bool operator==(const MapPackManifest&) const = default;
};

// One row of the installed-pack list.
struct InstalledMapPack {
  std::filesystem::path folder_path;
  std::string folder_name;  // "" when the name is not UTF-8
  MapPackManifest manifest;
};

// One pack loaded for the map.
struct WorldBaseLayers {
  std::string name;
  std::int32_t from = 0;
  std::int32_t to = 0;
  std::vector<Ring> admin0_rings;
  std::vector<BasemapFeature> admin0_features;  // only from GeoJSON
  std::vector<Ring> admin1_rings;
};

// Border layers of a whole era run to tens of megabytes; nothing is read
// without a bound.
inline constexpr std::uint64_t kMaxLayerBytes = 512u * 1024u * 1024u;

// A layer file read whole as UTF-8 text; one over kMaxLayerBytes is
// refused unread.
Result<std::string> read_map_layer_text(const std::filesystem::path& path);

// The data folder's "maps" folder; not checked.
std::filesystem::path map_packs_dir();

// The folder's manifest.toml. Errors: "manifest.toml: <read error>", the
// TOML reader's text, "manifest.toml: missing integer `from`" (also for a
// value outside the 32-bit range), the same for `to`, and
// "manifest.toml: from F > to T".
Result<MapPackManifest> read_map_pack_manifest(const std::filesystem::path& folder);

// The three lines name, from, to.
Result<std::string> serialize_map_pack_manifest(std::string_view name, std::int32_t from, std::int32_t to);

// The first of <stem>.geojson, <stem>.json, <stem>.json.gz that exists,
// read; nothing when none exists. A later suffix is never tried after an
// earlier file fails.
std::optional<Result<BasemapShapes>> load_base_layer_file(const std::filesystem::path& folder,
                                                          std::string_view stem);

// Manifest, admin0 (required) and admin1 (optional) of one pack.
Result<WorldBaseLayers> load_world_base_layers(const std::filesystem::path& folder);

// Every pack of the maps folder that loads, by `from` (stable). A pack that
// does not load is logged and left out. Pack folders that are symbolic
// links are skipped: the installer refuses to write through them.
std::vector<WorldBaseLayers> load_era_packs();

// Every pack whose manifest reads, by `from` (stable); the layers are not
// looked at.
std::vector<InstalledMapPack> list_installed_map_packs();

}  // namespace corvane
