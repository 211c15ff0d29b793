/*
 * Turns the camera's view into a list of relief tiles to decode, decodes them into tinted images,
 * and files the results in the map view's tables. plan_relief_request marks tiles in flight,
 * decode_relief_tiles does the blocking work without touching the tables, and merge_relief_tiles
 * takes the answer back. The tables' key and generation travel with the answer, so one made for
 * other tables or a replaced relief is dropped.
 */
#include "gui/views/map/relief.hpp"

#include <atomic>
#include <string_view>

#include "i18n/text_args.hpp"
#include "logging.hpp"
#include "platform/file_ops.hpp"
#include "text.hpp"
#include "tk/image_decode.hpp"

namespace corvane::ui {

namespace {

constexpr std::string_view kReliefViewLog = "corvane_ui::gui::views::map::relief";

std::optional<tk::ImageHandle> decode_one_relief_tile(const std::filesystem::path& path) {
  auto bytes = platform::read_file_bytes(path, kReliefTileMaxBytes);
  if (!bytes) return std::nullopt;
  std::optional<tk::DecodedGrey> grey = tk::decode_image_grey(*bytes, kReliefDecodeLimitMib);
  if (!grey) return std::nullopt;
  std::vector<std::uint8_t> rgba(grey->pixels.size() * 4);
  for (std::size_t i = 0; i < grey->pixels.size(); ++i) {
    rgba[i * 4] = kReliefShade[0];
    rgba[i * 4 + 1] = kReliefShade[1];
    rgba[i * 4 + 2] = kReliefShade[2];
    // Grey 0 leaves the map showing through and 255 covers it with solid brown.
    rgba[i * 4 + 3] = grey->pixels[i];
  }
  return tk::ImageHandle::from_rgba(grey->width, grey->height, std::move(rgba));
}

}  // namespace

std::string relief_download_label() { return lookup_text_with_args("map.look_relief_install", {{"mb", "5"}}); }

ReliefDecodeResult decode_relief_tiles(const ReliefDecodeRequest& request) {
  ReliefDecodeResult out;
  out.reserve(request.size());
  for (const auto& [key, path] : request) {
    std::optional<tk::ImageHandle> image = decode_one_relief_tile(path);
    if (!image) LOG_WARN(kReliefViewLog, "relief tile {} would not decode", text::decode_utf8_lossy(path.string()));
    // A failed tile keeps its entry, since the merge needs the key to end its in-flight mark and
    // record the failure.
    out.emplace_back(key, std::move(image));
  }
  return out;
}

std::uint64_t ReliefTileCache::next_relief_tables_key() {
  static std::atomic<std::uint64_t> counter{0};
  // The first key is 1, so an answer left at its default of 0 matches no tables.
  return ++counter;
}

WorldBounds camera_world_bounds(float pan_x, float pan_y, float zoom, float canvas_w, float canvas_h, float world_w,
                                float world_h) {
  // With pan 0, zoom 2, a canvas 800 wide and a world 2000 wide, ox is -1600 and the view spans x
  // 800 to 1200. Zoom must not be 0.
  const float ox = pan_x + canvas_w / 2 - zoom * world_w / 2;
  const float oy = pan_y + canvas_h / 2 - zoom * world_h / 2;
  return {(0 - ox) / zoom, (0 - oy) / zoom, (canvas_w - ox) / zoom, (canvas_h - oy) / zoom};
}

std::string relief_identity(const InstalledRelief& relief) {
  return relief.folder.string() + '\n' + relief.manifest.made;
}

ReliefDecodeRequest plan_relief_request(ReliefTileCache& tables, const InstalledRelief& relief, WorldBounds bounds,
                                        float zoom, Instant now) {
  std::string identity = relief_identity(relief);
  // An unset identity differs from any text, so the first call also lands here and raises the
  // generation to 1.
  if (tables.identity != identity) {
    tables.decoded.clear();
    tables.in_flight.clear();
    tables.failed.clear();
    tables.identity = std::move(identity);
    ++tables.generation;
  }
  VisibleReliefTiles visible = visible_relief_tiles(relief.manifest, bounds, zoom);
  tables.wanted = std::move(visible.tiles);
  ReliefDecodeRequest request;
  for (const TileKey& key : tables.wanted) {
    const std::uint64_t use = ++tables.use_counter;
    if (auto it = tables.decoded.find(key); it != tables.decoded.end()) {
      it->second.last_use = use;
      continue;
    }
    if (tables.in_flight.contains(key)) continue;
    if (auto it = tables.failed.find(key); it != tables.failed.end()) {
      // The retried mark goes only with a successful decode or a change of relief, so a second
      // failure is final until then.
      if (it->second.retried || now - it->second.at < kReliefRetryAfter) continue;
      it->second.retried = true;
    }
    // Until an answer naming this key is merged, later calls skip the tile.
    tables.in_flight.insert(key);
    request.emplace_back(key, relief_tile_path(relief.folder, key.level, key.column, key.row));
  }
  return request;
}

void merge_relief_tiles(ReliefTileCache& tables, const ReliefTiles& answer, Instant now) {
  if (answer.tables != tables.key || answer.generation != tables.generation) return;
  bool added = false;
  for (const auto& [key, image] : answer.tiles) {
    tables.in_flight.erase(key);
    if (image) {
      tables.failed.erase(key);
      tables.decoded[key] = ReliefTileCache::Decoded{*image, tables.use_counter};
      added = true;
    } else {
      // A first failure creates the entry with retried false; a later one finds it and changes
      // only the time.
      ReliefTileCache::Failed& failed = tables.failed[key];
      failed.at = now;
    }
  }
  if (added) ++tables.revision;
}

ReliefTiles relief_tiles_without_images(const ReliefTileCache& tables, const ReliefDecodeRequest& request) {
  ReliefTiles out;
  out.tables = tables.key;
  out.generation = tables.generation;
  out.tiles.reserve(request.size());
  for (const auto& entry : request) out.tiles.emplace_back(entry.first, std::nullopt);
  return out;
}

}  // namespace corvane::ui
