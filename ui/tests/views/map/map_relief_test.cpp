// Relief tiles: decoding a request into tinted images (missing, broken and
// FIFO tiles give no image and one warning each, never a hang), and the map
// view's tables that decide what to decode next (a tile never queued twice,
// a failed one asked for again once after 10 s, another relief empties
// them).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "gui/views/map/relief.hpp"
#include "logging.hpp"
#include "test_support.hpp"
#include "tk/image_decode.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;

// Writes a square PNG of one colour and hands back its path. The write is checked with EXPECT, so
// a failed write marks the test as failed but still returns the path. The default side of 2 is the
// width the decode test looks for later.
fs::path relief_test_png(const fs::path& dir, const std::string& name, std::array<std::uint8_t, 4> colour,
                         std::uint32_t side = 2) {
  tk::DecodedRgba image{side, side, {}};
  for (std::uint32_t i = 0; i < side * side; ++i) image.pixels.insert(image.pixels.end(), colour.begin(), colour.end());
  const fs::path path = dir / name;
  EXPECT_TRUE(tk::write_rgba_image(image, path, "png"));
  return path;
}

// Reading one pixel is enough because the fixtures are a single colour throughout. The kind is
// checked first since the four bytes only mean red, green, blue and alpha in an Rgba handle.
std::array<std::uint8_t, 4> relief_first_pixel(const tk::ImageHandle& image) {
  const auto* data = image.data();
  EXPECT_NE(data, nullptr);
  EXPECT_EQ(data->kind, tk::ImageHandle::Kind::Rgba);
  return {data->bytes[0], data->bytes[1], data->bytes[2], data->bytes[3]};
}

// The tint's colour is the same for each tile, and the grey level becomes the alpha: grey 128
// gives (74, 59, 41) at alpha 128, and black gives alpha 0.
TEST(ReliefDecode, TilesAreTintedByTheirGrey) {
  const fs::path dir = corvane::testing::fresh_test_dir("relief-decode");
  struct Case {
    std::string what;
    std::array<std::uint8_t, 4> colour;
    std::array<std::uint8_t, 4> tinted;
  };
  const std::vector<Case> cases = {
      {"grey 128", {128, 128, 128, 255}, {74, 59, 41, 128}},
      {"white: opaque brown", {255, 255, 255, 255}, {74, 59, 41, 255}},
      {"black: transparent", {0, 0, 0, 255}, {74, 59, 41, 0}},
  };
  ReliefDecodeRequest request;
  // The column is the case's index, so each key is distinct and the loop below can check that
  // results come back in request order.
  for (std::size_t i = 0; i < cases.size(); ++i)
    request.emplace_back(TileKey{static_cast<std::uint16_t>(i), 0, 1}, relief_test_png(dir, fmt::format("{}.png", i),
                                                                                        cases[i].colour));
  log::Capture capture;
  const ReliefDecodeResult result = decode_relief_tiles(request);
  ASSERT_EQ(result.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(result[i].first, request[i].first) << cases[i].what;
    // Fatal, because the next lines dereference the optional image.
    ASSERT_TRUE(result[i].second) << cases[i].what;
    EXPECT_EQ(result[i].second->data()->width, 2u);
    EXPECT_EQ(relief_first_pixel(*result[i].second), cases[i].tinted) << cases[i].what;
  }
  EXPECT_EQ(capture.count(log::Level::Warn), 0u);
  fs::remove_all(dir);
}

// The bad tile sits between two good ones, so a failure that ended the batch or shifted the later
// results would show up.
TEST(ReliefDecode, AnUnreadableTileHasNoImageAndOneWarning) {
  const fs::path dir = corvane::testing::fresh_test_dir("relief-decode-bad");
  const fs::path good = relief_test_png(dir, "good.png", {128, 128, 128, 255});
  corvane::testing::spit(dir / "text.png", "not a picture");
  fs::create_directories(dir / "folder.png");
  // Nothing ever opens the write end. A plain blocking open for reading would wait forever here,
  // so a decoder that did that would hang the test.
  ASSERT_EQ(::mkfifo((dir / "fifo.png").c_str(), 0600), 0);
  struct Case {
    std::string what;
    fs::path second;
  };
  const std::vector<Case> cases = {
      {"missing", dir / "missing.png"},
      {"not a picture", dir / "text.png"},
      {"a folder", dir / "folder.png"},
      {"a FIFO (never waited on)", dir / "fifo.png"},
  };
  for (const Case& c : cases) {
    const ReliefDecodeRequest request = {{TileKey{0, 0, 0}, good}, {TileKey{1, 0, 0}, c.second}, {TileKey{2, 0, 0}, good}};
    // A fresh capture for each case keeps the warning count from adding up over the loop.
    log::Capture capture;
    const ReliefDecodeResult result = decode_relief_tiles(request);
    ASSERT_EQ(result.size(), 3u) << c.what;
    EXPECT_EQ(result[0].first.column, 0);
    EXPECT_EQ(result[1].first.column, 1);
    EXPECT_EQ(result[2].first.column, 2);
    EXPECT_TRUE(result[0].second) << c.what;
    EXPECT_FALSE(result[1].second) << c.what;
    EXPECT_TRUE(result[2].second) << c.what;
    // This total and the exact message below work together: one warning, and it names the bad
    // tile's full path.
    EXPECT_EQ(capture.count(log::Level::Warn), 1u) << c.what;
    EXPECT_EQ(capture.count(log::Level::Warn, fmt::format("relief tile {} would not decode", c.second.string())), 1u)
        << c.what;
  }
  fs::remove_all(dir);
}

// A relief of one 4 x 2 level of 256-pixel tiles (500 world units each).
InstalledRelief relief_tables_pack(std::string made = "one") {
  InstalledRelief r;
  r.folder = "/relief";
  r.manifest.format = 1;
  r.manifest.levels = {{1024, 512}};
  r.manifest.tile = 256;
  // The one field that differs between the packs these tests build. Folder, levels and tile size
  // stay equal, so only this value can tell the tables that the relief has changed.
  r.manifest.made = std::move(made);
  return r;
}

std::vector<int> relief_requested_columns(const ReliefDecodeRequest& request) {
  std::vector<int> out;
  for (const auto& entry : request) out.push_back(entry.first.column);
  return out;
}

// Stands in for the background decode. The answer takes its identity from the tables as they are
// at this moment, and a tile whose flag is false keeps no image, which counts as a failure. The
// flags go by position, one for each requested tile.
ReliefTiles relief_answer(const ReliefTileCache& tables, const ReliefDecodeRequest& request,
                          std::vector<bool> decoded) {
  ReliefTiles answer = relief_tiles_without_images(tables, request);
  for (std::size_t i = 0; i < answer.tiles.size(); ++i)
    if (decoded[i]) answer.tiles[i].second = tk::ImageHandle::from_rgba(1, 1, {74, 59, 41, 255});
  return answer;
}

TEST(ReliefTables, EachTileIsAskedForOnceAndAFailedOneOnceMoreAfterTenSeconds) {
  const InstalledRelief relief = relief_tables_pack();
  ReliefTileCache tables;
  const Instant t0{};
  // The right edge, 1500, falls exactly where column 3 begins, and that column must not be asked
  // for. The height of 400 stays inside the first 500-unit row.
  const WorldBounds three{0, 0, 1500, 400};  // columns 0, 1, 2 of row 0

  const ReliefDecodeRequest first = plan_relief_request(tables, relief, three, 1, t0);
  EXPECT_EQ(relief_requested_columns(first), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(first[1].second, fs::path("/relief") / "tiles" / "L0" / "1_0.png");
  EXPECT_EQ(tables.in_flight.size(), 3u);
  EXPECT_TRUE(plan_relief_request(tables, relief, three, 1, t0).empty()) << "in flight: not again";

  // The second would not decode.
  merge_relief_tiles(tables, relief_answer(tables, first, {true, false, true}), t0);
  EXPECT_EQ(tables.decoded.size(), 2u);
  // Two images arrived in one merge, yet the revision rose by one: it counts merges that add
  // something, not tiles.
  EXPECT_EQ(tables.revision, 1u);
  EXPECT_TRUE(tables.in_flight.empty());
  ASSERT_EQ(tables.failed.size(), 1u);

  // One millisecond short of the wait gives nothing, while exactly 10 s is already enough.
  EXPECT_TRUE(plan_relief_request(tables, relief, three, 1, t0 + std::chrono::milliseconds(9999)).empty());
  const ReliefDecodeRequest retry = plan_relief_request(tables, relief, three, 1, t0 + std::chrono::seconds(10));
  EXPECT_EQ(relief_requested_columns(retry), (std::vector<int>{1})) << "retried after 10 s";
  merge_relief_tiles(tables, relief_answer(tables, retry, {false}), t0 + std::chrono::seconds(10));
  EXPECT_EQ(tables.revision, 1u) << "nothing added";
  EXPECT_TRUE(plan_relief_request(tables, relief, three, 1, t0 + std::chrono::seconds(60)).empty())
      << "retried once only";

  // Decoded tiles are stamped as used, in the order seen.
  const std::uint64_t before = tables.decoded.at(TileKey{2, 0, 0}).last_use;
  // Called for its side effect: planning stamps the visible decoded tiles even when it has nothing
  // to request.
  plan_relief_request(tables, relief, three, 1, t0 + std::chrono::seconds(61));
  EXPECT_GT(tables.decoded.at(TileKey{2, 0, 0}).last_use, before);
  EXPECT_GT(tables.decoded.at(TileKey{2, 0, 0}).last_use, tables.decoded.at(TileKey{0, 0, 0}).last_use);
  // The failed tile still counts as wanted, though only two are decoded.
  EXPECT_EQ(tables.wanted.size(), 3u);
}

TEST(ReliefTables, AnotherReliefEmptiesThemAndItsOldAnswersAreDropped) {
  ReliefTileCache tables;
  const Instant t0{};
  const WorldBounds two{0, 0, 1000, 400};
  const ReliefDecodeRequest asked = plan_relief_request(tables, relief_tables_pack("one"), two, 1, t0);
  ASSERT_EQ(asked.size(), 2u);
  // Built before the pack changes, so it carries the old pack's identity.
  const ReliefTiles late = relief_answer(tables, asked, {true, true});

  const ReliefDecodeRequest again = plan_relief_request(tables, relief_tables_pack("two"), two, 1, t0);
  EXPECT_EQ(again.size(), 2u) << "the new pack's tiles are asked for afresh";
  merge_relief_tiles(tables, late, t0);
  EXPECT_TRUE(tables.decoded.empty()) << "an answer for the old pack is dropped";
  // The late answer has the same tile keys as the new requests, so keys alone could not tell them
  // apart. Dropping it must also leave the new requests in flight.
  EXPECT_EQ(tables.in_flight.size(), 2u);

  ReliefTileCache other;
  merge_relief_tiles(other, relief_answer(tables, again, {true, true}), t0);
  EXPECT_TRUE(other.decoded.empty()) << "an answer names its own tables";
  merge_relief_tiles(tables, relief_answer(tables, again, {true, true}), t0);
  EXPECT_EQ(tables.decoded.size(), 2u);
}

TEST(ReliefTables, CameraBoundsOfACanvas) {
  // The world centred on a 1000 x 500 canvas at zoom 0.5 fills it exactly.
  const WorldBounds whole = camera_world_bounds(0, 0, 0.5f, 1000, 500, 2000, 1000);
  EXPECT_FLOAT_EQ(whole.x0, 0);
  EXPECT_FLOAT_EQ(whole.y0, 0);
  EXPECT_FLOAT_EQ(whole.x1, 2000);
  EXPECT_FLOAT_EQ(whole.y1, 1000);
  // Panned right by 100 px at zoom 2: the view moves 50 units left.
  const WorldBounds panned = camera_world_bounds(100, 0, 2, 1000, 500, 2000, 1000);
  // Half the canvas is 500 px, or 250 units at zoom 2, and the 100 px pan is 50 units, so the view
  // runs from 700 to 1200.
  EXPECT_FLOAT_EQ(panned.x0, 1000 - 250 - 50);
  EXPECT_FLOAT_EQ(panned.x1, 1000 + 250 - 50);
}

}  // namespace
}  // namespace corvane::ui
