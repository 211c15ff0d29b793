/*
 * Finds, checks and caches the installed relief pack, and maps its tiles to the world rectangles
 * they cover. Control runs from load_installed_relief to load_relief_manifest, which parses the
 * manifest, rejects levels the tile edge does not divide evenly and looks up each tile on disk;
 * check_relief_pack adds a header check per tile. The outcome, a null pointer included, goes into
 * one process-wide cache behind a shared mutex. The tile geometry touches neither disk nor cache,
 * but needs a manifest that passed those checks, since it divides by its tile edge and level
 * sizes.
 */
#include "places/relief.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <mutex>
#include <shared_mutex>

#include <fmt/format.h>

#include "config/settings_file.hpp"
#include "logging.hpp"
#include "platform/file_ops.hpp"
#include "text.hpp"
#include "toml_writer.hpp"

namespace corvane {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kReliefLog = "corvane_core::places::relief";

Result<std::uint32_t> u32_value(const TomlValue& v, std::string_view what) {
  if (!v.is_integer()) return fail(fmt::format("{} must be an integer, not {}", what, toml_value_description(v)));
  std::int64_t n = v.as_integer();
  // The range is tested on the signed 64-bit value, since the cast below would wrap: -1 would
  // become 4294967295.
  if (n < 0 || n > std::numeric_limits<std::uint32_t>::max())
    return fail(fmt::format("{} {} is not an unsigned 32-bit integer", what, n));
  return static_cast<std::uint32_t>(n);
}

const TomlValue* required(const TomlTable& table, std::string_view key, std::string& error) {
  const TomlValue* v = table.find(key);
  if (!v) error = fmt::format("missing key `{}`", key);
  return v;
}

// The record from the manifest's top-level table; the error is the text
// that follows "relief manifest: ".
Result<ReliefManifest> manifest_from(const TomlTable& table) {
  std::string missing;
  // Each look-up runs only when the one before found its key, so the message names the first
  // missing key in this order. A manifest without `tile` and `made` reports `tile`, and testing
  // `made` alone proves that all five are there.
  const TomlValue* format = required(table, "format", missing);
  const TomlValue* levels = format ? required(table, "levels", missing) : nullptr;
  const TomlValue* tile = levels ? required(table, "tile", missing) : nullptr;
  const TomlValue* source = tile ? required(table, "source", missing) : nullptr;
  const TomlValue* made = source ? required(table, "made", missing) : nullptr;
  if (!made) return fail(missing);

  ReliefManifest m;
  auto f = u32_value(*format, "`format`");
  if (!f) return std::unexpected(f.error());
  m.format = *f;
  if (!levels->is_array()) return fail(fmt::format("`levels` must be an array, not {}", toml_value_description(*levels)));
  for (const TomlValue& level : levels->as_array()) {
    if (!level.is_array() || level.as_array().size() != 2)
      return fail("every entry of `levels` must be an array of two integers");
    auto width = u32_value(level.as_array()[0], "a level's width");
    if (!width) return std::unexpected(width.error());
    auto height = u32_value(level.as_array()[1], "a level's height");
    if (!height) return std::unexpected(height.error());
    m.levels.emplace_back(*width, *height);
  }
  auto t = u32_value(*tile, "`tile`");
  if (!t) return std::unexpected(t.error());
  m.tile = *t;
  if (!source->is_string()) return fail(fmt::format("`source` must be a string, not {}", toml_value_description(*source)));
  if (!made->is_string()) return fail(fmt::format("`made` must be a string, not {}", toml_value_description(*made)));
  m.source = source->as_string();
  m.made = made->as_string();
  return m;
}

// Zero is ruled out first because the remainders divide by the tile edge. With a tile of 256, a
// level of 2048 x 1024 passes and gives 8 x 4 tiles, while 2000 x 1000 fails, as 2000 leaves 208.
bool whole_tiles(const ReliefManifest& m) {
  if (m.tile == 0 || m.levels.empty()) return false;
  for (auto [width, height] : m.levels)
    if (width == 0 || height == 0 || width % m.tile != 0 || height % m.tile != 0) return false;
  return true;
}

// A null relief with loaded set means the disk was looked at and gave no usable pack, which spares
// later callers another look. Both fields are read and written under the lock.
struct ReliefCache {
  std::shared_mutex lock;
  bool loaded = false;
  std::shared_ptr<const InstalledRelief> relief;
};

ReliefCache& relief_cache() {
  static ReliefCache cache;
  return cache;
}

// A float converted to u32 with saturation: negative and NaN give 0.
std::uint32_t saturating_u32(float v) {
  // Written as a negated test so that NaN, which compares false, takes this branch too.
  if (!(v > 0)) return 0;
  // The bound is 2 to the 32nd, which a float holds exactly; casting a float at or above it to 32
  // bits would be undefined behaviour.
  if (v >= 4294967296.0f) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(v);
}

// [first, end) of the tiles of `span` world units along an axis cut into
// `count` tiles of `size` units.
std::pair<std::uint32_t, std::uint32_t> tile_range(float from, float to, float size, std::uint32_t count) {
  // Only the end is cut to the count, so a span past the last tile gives first >= end, which the
  // caller must read as empty. With tiles of 250 units and a count of 8, a span from 300 to 600
  // gives floor(1.2) = 1 and ceil(2.4) = 3, so tiles 1 and 2.
  const std::uint32_t first = saturating_u32(std::floor(from / size));
  const std::uint32_t end = std::min(saturating_u32(std::ceil(to / size)), count);
  return {first, end};
}

}  // namespace

VisibleReliefTiles visible_relief_tiles(const ReliefManifest& manifest, WorldBounds bounds, float zoom) {
  VisibleReliefTiles out;
  const std::size_t wanted = zoom < 2 ? 0 : zoom < 4 ? 1 : 2;
  out.level = std::min(wanted, manifest.levels.size() - 1);
  const auto [width, height] = manifest.levels[out.level];
  const float tile_w = static_cast<float>(manifest.tile) * 2000.0f / static_cast<float>(width);
  const float tile_h = 1000.0f * static_cast<float>(manifest.tile) / static_cast<float>(height);
  const auto [rows_first, rows_end] = tile_range(bounds.y0, bounds.y1, tile_h, height / manifest.tile);
  const auto [cols_first, cols_end] = tile_range(bounds.x0, bounds.x1, tile_w, width / manifest.tile);
  // Must come before the reserve, whose unsigned differences would wrap on a reversed range.
  if (rows_first >= rows_end || cols_first >= cols_end) return out;
  out.tiles.reserve(std::size_t(rows_end - rows_first) * (cols_end - cols_first));
  for (std::uint32_t row = rows_first; row < rows_end; ++row)
    for (std::uint32_t column = cols_first; column < cols_end; ++column)
      out.tiles.push_back(TileKey{static_cast<std::uint16_t>(column), static_cast<std::uint16_t>(row),
                                  static_cast<std::uint16_t>(out.level)});
  return out;
}

WorldTileRect relief_tile_world_rect(const ReliefManifest& manifest, const TileKey& key) {
  const auto [width, height] = manifest.levels.at(key.level);
  const float tw = static_cast<float>(manifest.tile) * 2000.0f / static_cast<float>(width);
  const float th = static_cast<float>(manifest.tile) * 1000.0f / static_cast<float>(height);
  return {static_cast<float>(key.column) * tw, static_cast<float>(key.row) * th, tw, th};
}

std::pair<std::uint32_t, std::uint32_t> ReliefManifest::tile_grid(std::size_t level) const {
  auto [width, height] = levels.at(level);
  return {width / tile, height / tile};
}

fs::path relief_dir() { return app_data_folder() / "geodata" / fmt::format("relief-v{}", RELIEF_FORMAT); }

fs::path relief_tile_path(const fs::path& folder, std::size_t level, std::uint32_t x, std::uint32_t y) {
  return folder / "tiles" / fmt::format("L{}", level) / fmt::format("{}_{}.png", x, y);
}

Result<std::shared_ptr<const InstalledRelief>> load_relief_manifest(const fs::path& folder) {
  auto bytes = platform::read_file_bytes(folder / "manifest.toml");
  if (!bytes) return fail(bytes.error().message);
  if (auto bad = text::find_utf8_error(*bytes)) return fail(bad->message());
  auto table = parse_toml_document(*bytes);
  if (!table) return fail(fmt::format("relief manifest: {}", table.error().message));
  auto manifest = manifest_from(*table);
  if (!manifest) return fail(fmt::format("relief manifest: {}", manifest.error().message));
  if (manifest->format != RELIEF_FORMAT)
    return fail(fmt::format("relief pack format {} — this build reads {}", manifest->format, RELIEF_FORMAT));
  // Has to pass before the loop below, because tile_grid divides by the tile edge.
  if (!whole_tiles(*manifest)) return fail("relief manifest: levels are not whole tiles");

  for (std::size_t level = 0; level < manifest->levels.size(); ++level) {
    auto [columns, rows] = manifest->tile_grid(level);
    for (std::uint32_t y = 0; y < rows; ++y) {
      for (std::uint32_t x = 0; x < columns; ++x) {
        std::error_code ec;
        if (!fs::is_regular_file(relief_tile_path(folder, level, x, y), ec))
          return fail(fmt::format("relief pack: no tile L{} {}_{}", level, x, y));
      }
    }
  }
  return std::make_shared<const InstalledRelief>(InstalledRelief{folder, std::move(*manifest)});
}

bool is_relief_pack_file(std::string_view name) {
  if (name == "manifest.toml") return true;
  // tiles/L<digits>/<digits>_<digits>.png
  auto digits = [&](std::string_view& rest) {
    // Drops the leading digits and tells whether there was at least one. They are not turned into
    // a number, so a long run of digits cannot overflow.
    std::size_t n = 0;
    while (n < rest.size() && rest[n] >= '0' && rest[n] <= '9') ++n;
    rest.remove_prefix(n);
    return n > 0;
  };
  if (!name.starts_with("tiles/L")) return false;
  name.remove_prefix(7);
  if (!digits(name) || !name.starts_with('/')) return false;
  name.remove_prefix(1);
  if (!digits(name) || !name.starts_with('_')) return false;
  name.remove_prefix(1);
  // digits has to run first, as it cuts the name down to what the comparison sees. For
  // "tiles/L2/3_1.png" the steps leave "2/3_1.png", "/3_1.png", "3_1.png", "_1.png", "1.png" and
  // at last ".png".
  return digits(name) && name == ".png";
}

Result<std::shared_ptr<const InstalledRelief>> check_relief_pack(const fs::path& folder) {
  auto relief = load_relief_manifest(folder);
  if (!relief) return relief;
  const ReliefManifest& manifest = (*relief)->manifest;
  for (std::size_t level = 0; level < manifest.levels.size(); ++level) {
    auto [columns, rows] = manifest.tile_grid(level);
    for (std::uint32_t y = 0; y < rows; ++y)
      for (std::uint32_t x = 0; x < columns; ++x) {
        // The signature, then IHDR's length, type, width and height.
        unsigned char head[24] = {};
        std::ifstream in(relief_tile_path(folder, level, x, y), std::ios::binary);
        in.read(reinterpret_cast<char*>(head), sizeof head);
        // PNG stores its numbers with the high byte first, so the value is built byte by byte and
        // does not depend on the machine's byte order: 00 00 01 00 gives 256.
        auto be32 = [&](int at) {
          return std::uint32_t(head[at]) << 24 | std::uint32_t(head[at + 1]) << 16 | std::uint32_t(head[at + 2]) << 8 |
                 std::uint32_t(head[at + 3]);
        };
        static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
        if (in.gcount() != sizeof head || std::memcmp(head, kSignature, 8) != 0 || std::memcmp(head + 12, "IHDR", 4) != 0 ||
            be32(16) != manifest.tile || be32(20) != manifest.tile)
          return fail(fmt::format("relief pack: tile L{} {}_{} is not a {} px PNG", level, x, y, manifest.tile));
      }
  }
  return relief;
}

std::shared_ptr<const InstalledRelief> load_installed_relief() {
  fs::path folder = relief_dir();
  std::shared_ptr<const InstalledRelief> outcome;
  std::error_code ec;
  if (fs::is_directory(folder, ec)) {
    auto loaded = load_relief_manifest(folder);
    if (loaded) {
      outcome = std::move(*loaded);
    } else {
      LOG_WARN(kReliefLog, "relief pack at {} not usable: {}", text::decode_utf8_lossy(folder.string()),
               loaded.error().message);
    }
  }
  // The lock is taken only after the disk work, so readers of the cache do not wait for it. A
  // failed load is stored as well and marks the cache as loaded.
  ReliefCache& cache = relief_cache();
  std::unique_lock lock(cache.lock);
  cache.loaded = true;
  cache.relief = outcome;
  return outcome;
}

std::shared_ptr<const InstalledRelief> cached_installed_relief() {
  ReliefCache& cache = relief_cache();
  {
    // The shared lock ends with this block. load_installed_relief takes the same mutex
    // exclusively, and a thread that still held it shared could block itself.
    std::shared_lock lock(cache.lock);
    if (cache.loaded) return cache.relief;
  }
  return load_installed_relief();
}

void clear_relief_cache() {
  ReliefCache& cache = relief_cache();
  // Declared before the lock so that it is destroyed after it: if the cache was the last holder,
  // the record is freed once the mutex is released.
  std::shared_ptr<const InstalledRelief> dropped;
  std::unique_lock lock(cache.lock);
  cache.loaded = false;
  dropped = std::exchange(cache.relief, nullptr);
}

}  // namespace corvane
