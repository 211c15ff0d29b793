#pragma once
// The installed relief pack: square PNG tiles at several levels of detail
// under the data folder's geodata/relief-v1, described by manifest.toml;
// the check that decides whether a pack is usable, tile paths, and the one
// process-wide cache that answers "is relief installed, and where".
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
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

// Reads relief_dir() afresh (a missing folder silently gives none, an
// unusable pack a warning and none) and stores the outcome in the cache.
std::shared_ptr<const InstalledRelief> load_installed_relief();

// The cached outcome, loading it on first use.
std::shared_ptr<const InstalledRelief> cached_installed_relief();

// Forgets the cached outcome; holders keep their record.
void clear_relief_cache();

}  // namespace corvane
