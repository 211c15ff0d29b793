#pragma once
// The installed relief pack: square PNG tiles at several levels of detail
// under the data folder's geodata/relief-v1, described by manifest.toml;
// the check that decides whether a pack is usable, tile paths, and the one
// process-wide cache that answers "is relief installed, and where".
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "result.hpp"

namespace corvane {

// The only pack format this build reads.
inline constexpr std::uint32_t RELIEF_FORMAT = 1;

struct ReliefManifest {
  std::uint32_t format = 0;
  // Width and height in pixels of each level's whole-world image, coarsest
  // first; the level number is the position.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> levels;
  std::uint32_t tile = 0;  // edge of the square tiles in pixels
  std::string source;
  std::string made;  // tells one pack from another

  // (columns, rows) of a level: width / tile, height / tile. The level must
  // exist and tile must not be 0 (the manifest check ensures both).
  std::pair<std::uint32_t, std::uint32_t> tile_grid(std::size_t level) const;
};

// A usable installed pack; never changed once built.
struct InstalledRelief {
  std::filesystem::path folder;
  ReliefManifest manifest;
};

// <data folder>/geodata/relief-v1; pure path arithmetic.
std::filesystem::path relief_dir();

// <folder>/tiles/L<level>/<x>_<y>.png
std::filesystem::path relief_tile_path(const std::filesystem::path& folder, std::size_t level, std::uint32_t x,
                                       std::uint32_t y);

// Reads and checks the pack in `folder`: the manifest, its format, whole
// tiles per level, and that every tile is a regular file (looked up, not
// opened). Errors: the file's own read error, "relief manifest: <toml
// text>", "relief pack format F — this build reads 1", "relief manifest:
// levels are not whole tiles", "relief pack: no tile L<l> <x>_<y>".
Result<std::shared_ptr<const InstalledRelief>> load_relief_manifest(const std::filesystem::path& folder);

// The files a relief pack holds (manifest.toml, tiles/L<l>/<x>_<y>.png);
// an install takes no others.
bool is_relief_pack_file(std::string_view name);

// load_relief_manifest, and every tile a PNG of the manifest's tile edge
// (its header read, not the image): what an install checks before the
// pack replaces the installed one. Errors also "relief pack: tile L<l>
// <x>_<y> is not a <n> px PNG".
Result<std::shared_ptr<const InstalledRelief>> check_relief_pack(const std::filesystem::path& folder);

// Reads relief_dir() afresh (a missing folder silently gives none, an
// unusable pack a warning and none) and stores the outcome in the cache.
std::shared_ptr<const InstalledRelief> load_installed_relief();

// The cached outcome, loading it on first use.
std::shared_ptr<const InstalledRelief> cached_installed_relief();

// Forgets the cached outcome; holders keep their record.
void clear_relief_cache();

// One tile of a level: column 0 at x = 0, row 0 at y = 0.
struct TileKey {
  std::uint16_t column = 0;
  std::uint16_t row = 0;
  std::uint16_t level = 0;
  bool operator==(const TileKey&) const = default;
  auto operator<=>(const TileKey&) const = default;
};

struct TileKeyHash {
  std::size_t operator()(const TileKey& k) const noexcept {
    return (std::size_t(k.level) << 32) ^ (std::size_t(k.row) << 16) ^ std::size_t(k.column);
  }
};

// A rectangle of the 2000 x 1000 world in world units; it may reach
// outside the world.
struct WorldBounds {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

struct VisibleReliefTiles {
  std::size_t level = 0;
  std::vector<TileKey> tiles;  // row by row from the top, columns rising
};

// The level for the zoom (below 2: 0, below 4: 1, else 2, never past the
// last level) and its tiles that meet `bounds`, half-open at the right and
// bottom edges. The manifest must be one the pack check accepted (at least
// one level, a tile edge of at least 1).
VisibleReliefTiles visible_relief_tiles(const ReliefManifest& manifest, WorldBounds bounds, float zoom);

// A tile's rectangle in world units: (column x tw, row x th, tw, th) with
// tw = tile x 2000 / level width, th = tile x 1000 / level height.
struct WorldTileRect {
  float x = 0, y = 0, width = 0, height = 0;
};
WorldTileRect relief_tile_world_rect(const ReliefManifest& manifest, const TileKey& key);

}  // namespace corvane
