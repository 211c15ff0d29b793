/*
 * Reads map pack folders from disk into manifests and border layers. A pack is loaded in a fixed
 * order, manifest, admin0, admin1, and the first failure ends that pack. The two functions that
 * walk the maps folder turn such a failure into a warning and go on with the next folder, then
 * sort what is left by start year. Text passes through one bounded read with a UTF-8 check, while
 * gzip layers reach their decoder as raw bytes.
 */
#include "places/worldmap_packs.hpp"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "config/settings_file.hpp"
#include "files.hpp"
#include "logging.hpp"
#include "platform/file_ops.hpp"
#include "places/map_json.hpp"
#include "text.hpp"
#include "toml_writer.hpp"

namespace corvane {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kWorldmapPacksLog = "corvane_core::places::worldmap";
// The platform read puts the path into its own message, so that text is passed on unchanged. The
// UTF-8 check sees bytes alone, so the path is added here.
Result<std::string> read_utf8(const fs::path& path, std::uint64_t limit) {
  auto bytes = platform::read_file_bytes(path, limit);
  if (!bytes) return fail(bytes.error().message);
  if (auto bad = text::find_utf8_error(*bytes)) return fail(fmt::format("{}: {}", display_path(path), bad->message()));
  return std::move(*bytes);
}

// A TOML integer that fits a signed 32-bit year; a wider one would have to
// be cut to a wrong era, so it counts as missing.
std::optional<std::int32_t> year_value(const TomlTable& table, std::string_view key) {
  const TomlValue* v = table.find(key);
  if (!v || !v->is_integer()) return std::nullopt;
  std::int64_t year = v->as_integer();
  // The bounds themselves are accepted: 2147483647 passes, 2147483648 gives nothing and the caller
  // then reports the key as missing.
  if (year < std::numeric_limits<std::int32_t>::min() || year > std::numeric_limits<std::int32_t>::max())
    return std::nullopt;
  return static_cast<std::int32_t>(year);
}

// The folders of the maps folder that may be packs, in listing order: real
// folders only (a plain file, a link or an entry that cannot be read is
// passed over without a word).
std::vector<fs::path> pack_folders(const fs::path& maps_folder) {
  std::vector<fs::path> folders;
  std::error_code ec;
  fs::directory_iterator it(maps_folder, ec);
  // A maps folder that does not exist ends up here too, so having no packs gives an empty list and
  // no error.
  if (ec) return folders;
  for (fs::directory_iterator end; it != end; it.increment(ec)) {
    // A listing that breaks off keeps the folders found so far.
    if (ec) break;
    std::error_code kind_ec;
    // symlink_status does not follow a link, so a link to a folder has the type of a link and
    // fails the folder test below.
    fs::file_status status = it->symlink_status(kind_ec);
    if (kind_ec || !fs::is_directory(status)) continue;
    folders.push_back(it->path());
  }
  return folders;
}

template <class T, class From>
void sort_by_from(std::vector<T>& list, From from) {
  // Packs with the same start year keep their listing order, which the file system decides.
  std::stable_sort(list.begin(), list.end(), [&](const T& a, const T& b) { return from(a) < from(b); });
}

}  // namespace

Result<std::string> read_map_layer_text(const fs::path& path) { return read_utf8(path, kMaxLayerBytes); }

fs::path map_packs_dir() { return app_data_folder() / "maps"; }

Result<MapPackManifest> read_map_pack_manifest(const fs::path& folder) {
  auto text = read_utf8(folder / "manifest.toml", platform::kMaxSmallFileBytes);
  if (!text) return fail(fmt::format("manifest.toml: {}", text.error().message));
  auto table = parse_toml_document(*text);
  if (!table) return std::unexpected(table.error());
  auto from = year_value(*table, "from");
  if (!from) return fail("manifest.toml: missing integer `from`");
  auto to = year_value(*table, "to");
  if (!to) return fail("manifest.toml: missing integer `to`");
  // Both ends belong to the range, so from 1900 to 1900 is a valid one-year pack, while from 1914
  // to 1900 is refused.
  if (*from > *to) return fail(fmt::format("manifest.toml: from {} > to {}", *from, *to));

  MapPackManifest manifest{{}, *from, *to};
  // A missing name, or one that is not a string, is no error: the folder's name stands in, and
  // "era" when that is not UTF-8. An empty string in the manifest is kept as it is.
  if (const TomlValue* name = table->find("name"); name && name->is_string()) {
    manifest.name = name->as_string();
  } else {
    std::string folder_name = folder.filename().string();
    manifest.name = text::is_valid_utf8(folder_name) ? folder_name : "era";
  }
  return manifest;
}

// The order of the two years is not checked here, but read_map_pack_manifest refuses a file whose
// from is above its to.
Result<std::string> serialize_map_pack_manifest(std::string_view name, std::int32_t from, std::int32_t to) {
  TomlTable table;
  table.set("name", TomlValue(std::string(name)));
  if (auto st = toml_table_set_integer(table, "from", from); !st) return std::unexpected(st.error());
  if (auto st = toml_table_set_integer(table, "to", to); !st) return std::unexpected(st.error());
  return write_toml_document(table);
}

// Three outcomes: no value when none of the files exists, an error when the one found cannot be
// read or parsed, otherwise its shapes.
std::optional<Result<BasemapShapes>> load_base_layer_file(const fs::path& folder, std::string_view stem) {
  for (std::string_view suffix : {".geojson", ".json", ".json.gz"}) {
    fs::path path = folder / fmt::format("{}{}", stem, suffix);
    std::error_code ec;
    // Exists when its metadata reads (a folder of that name counts).
    if (fs::file_status st = fs::status(path, ec); ec || !fs::exists(st)) continue;
    if (suffix == ".geojson") {
      auto text = read_map_layer_text(path);
      if (!text) return std::unexpected(text.error());
      return parse_basemap_geojson(*text);
    }
    if (suffix == ".json") {
      auto text = read_map_layer_text(path);
      if (!text) return std::unexpected(text.error());
      auto rings = parse_ring_array_json(*text);
      if (!rings) return std::unexpected(rings.error());
      return BasemapShapes{std::move(*rings), {}};
    }
    // Compressed bytes are not text, so the UTF-8 check is left out. The limit bounds the
    // compressed size on disk.
    auto bytes = platform::read_file_bytes(path, kMaxLayerBytes);
    if (!bytes) return fail(bytes.error().message);
    auto rings = decode_gzip_ring_array(*bytes);
    if (!rings) return std::unexpected(rings.error());
    return BasemapShapes{std::move(*rings), {}};
  }
  return std::nullopt;
}

Result<WorldBaseLayers> load_world_base_layers(const fs::path& folder) {
  auto manifest = read_map_pack_manifest(folder);
  if (!manifest) return std::unexpected(manifest.error());
  auto admin0 = load_base_layer_file(folder, "admin0");
  // The outer optional says whether a file was found, the inner result whether it could be read;
  // both must be tested before the rings are taken.
  if (!admin0) return fail("no admin0.{geojson,json,json.gz}");
  if (!*admin0) return std::unexpected(admin0->error());
  WorldBaseLayers layers{std::move(manifest->name), manifest->from, manifest->to,
                         std::move((*admin0)->rings), std::move((*admin0)->features), {}};
  // Without an admin1 file the rings stay empty, but one that is present and broken fails the
  // whole pack.
  if (auto admin1 = load_base_layer_file(folder, "admin1")) {
    if (!*admin1) return std::unexpected(admin1->error());
    layers.admin1_rings = std::move((*admin1)->rings);
  }
  return layers;
}

std::vector<WorldBaseLayers> load_era_packs() {
  std::vector<WorldBaseLayers> packs;
  for (const fs::path& folder : pack_folders(map_packs_dir())) {
    auto layers = load_world_base_layers(folder);
    if (!layers) {
      LOG_WARN(kWorldmapPacksLog, "skipping map pack {}: {}", display_path(folder), layers.error().message);
      continue;
    }
    packs.push_back(std::move(*layers));
  }
  sort_by_from(packs, [](const WorldBaseLayers& p) { return p.from; });
  // Tested once up front, so the loop and the quoting of names are skipped when info messages are
  // off.
  if (log::enabled(log::Level::Info)) {
    for (const WorldBaseLayers& p : packs)
      LOG_INFO(kWorldmapPacksLog, "map era pack: {} [{}..={}], {} rings", text::debug_quoted(p.name), p.from, p.to,
               p.admin0_rings.size());
  }
  return packs;
}

std::vector<InstalledMapPack> list_installed_map_packs() {
  std::vector<InstalledMapPack> packs;
  for (const fs::path& folder : pack_folders(map_packs_dir())) {
    auto manifest = read_map_pack_manifest(folder);
    if (!manifest) {
      LOG_WARN(kWorldmapPacksLog, "skipping map pack {}: {}", display_path(folder), manifest.error().message);
      continue;
    }
    std::string name = folder.filename().string();
    // The row stays in the list with an empty name; folder_path still leads to the folder.
    if (!text::is_valid_utf8(name)) name.clear();
    packs.push_back({folder, std::move(name), std::move(*manifest)});
  }
  sort_by_from(packs, [](const InstalledMapPack& p) { return p.manifest.from; });
  return packs;
}

}  // namespace corvane
