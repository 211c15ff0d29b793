#pragma once
// The relief download button's text, shared by the map side panel and the
// settings dialog's map card; the decoding of relief tiles into tinted
// images off the GUI thread, and the map view's tables of decoded, pending
// and failed tiles that decide what to decode next.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "gui/app/clock.hpp"
#include "places/relief.hpp"
#include "tk/image.hpp"

namespace corvane::ui {

// "Download terrain relief (5 MB)" in English.
std::string relief_download_label();

// The decoder may allocate this much for one tile (a larger picture counts
// as undecodable); a tile file larger than the cap is not read.
inline constexpr int kReliefDecodeLimitMib = 512;
inline constexpr std::uint64_t kReliefTileMaxBytes = 64u * 1024u * 1024u;
// The brown of the relief shading; a tile's grey level is its alpha.
inline constexpr std::uint8_t kReliefShade[3] = {74, 59, 41};

// The tiles to decode, in the caller's order, each with its file.
using ReliefDecodeRequest = std::vector<std::pair<TileKey, std::filesystem::path>>;
// One entry per request in the same order; no image when the file would not
// read or decode.
using ReliefDecodeResult = std::vector<std::pair<TileKey, std::optional<tk::ImageHandle>>>;

// Reads each tile (regular files only, at most kReliefTileMaxBytes: a FIFO
// or a folder in a tile's place is refused, never waited on), decodes it
// under kReliefDecodeLimitMib and tints it: every pixel kReliefShade with
// the tile's grey as alpha. A tile that fails logs "relief tile <path>
// would not decode" once and gets no image; the others go on. Runs on the
// worker pool; it blocks on the disk.
ReliefDecodeResult decode_relief_tiles(const ReliefDecodeRequest& request);

// The decoding job's answer as ReliefTilesReady carries it: the tables'
// generation the request was made for, and the tiles.
struct ReliefTiles {
  std::uint64_t tables = 0;
  std::uint64_t generation = 0;
  ReliefDecodeResult tiles;
};

// A failed tile is asked for again once, this long after its failure.
inline constexpr std::chrono::seconds kReliefRetryAfter{10};

// The map view's relief tables, filled on the GUI thread only: by the
// request step after each message and by the merge of ReliefTilesReady.
struct ReliefTileCache {
  struct Decoded {
    tk::ImageHandle image;
    std::uint64_t last_use = 0;
  };
  struct Failed {
    Instant at{};
    bool retried = false;
  };
  // The installed relief the tables were filled from (folder and pack
  // stamp); another empties them and raises the generation.
  std::optional<std::string> identity;
  std::uint64_t generation = 0;
  std::unordered_map<TileKey, Decoded, TileKeyHash> decoded;
  std::unordered_set<TileKey, TileKeyHash> in_flight;
  std::unordered_map<TileKey, Failed, TileKeyHash> failed;
  // The tiles the last request step saw, in its order.
  std::vector<TileKey> wanted;
  std::uint64_t use_counter = 0;
  // Raised whenever decoded tiles are added.
  std::uint64_t revision = 0;
  // Process-unique: an answer names the tables it was asked for.
  std::uint64_t key = next_relief_tables_key();

  static std::uint64_t next_relief_tables_key();
};

// The identity text of an installed relief: its folder and its pack stamp.
std::string relief_identity(const InstalledRelief& relief);

// The request step: empties the tables for another relief, lists the tiles
// of `bounds` at `zoom`, stamps the decoded ones as used, skips those in
// flight, asks once more for a failed one at least kReliefRetryAfter after
// its failure, and marks every other one in flight. The tiles to decode
// now (empty when none), each with its file in `relief`.
ReliefDecodeRequest plan_relief_request(ReliefTileCache& tables, const InstalledRelief& relief, WorldBounds bounds,
                                        float zoom, Instant now);

// The merge of a decoding job's answer: nothing for other tables or an
// older generation;
// otherwise each tile leaves the in-flight set and its image joins the
// decoded tiles (raising the revision once) or the tile is recorded as
// failed at `now` (a retried one stays retried).
void merge_relief_tiles(ReliefTileCache& tables, const ReliefTiles& answer, Instant now);

// The answer of a request whose job did not complete: no image for any tile.
ReliefTiles relief_tiles_without_images(const ReliefTileCache& tables, const ReliefDecodeRequest& request);

// The world rectangle a camera shows on a canvas of `canvas` size: origin =
// pan + canvas / 2 - zoom x world / 2, then (0 - origin) / zoom to
// (canvas - origin) / zoom.
WorldBounds camera_world_bounds(float pan_x, float pan_y, float zoom, float canvas_w, float canvas_h, float world_w,
                                float world_h);

struct MapRenderCache;
// The relief tables of a map view's render cache, for the request step,
// which runs below the views and sees the cache only by name (defined with
// the layers canvas, which draws from the same tables).
ReliefTileCache& render_cache_relief(MapRenderCache& cache);

}  // namespace corvane::ui
