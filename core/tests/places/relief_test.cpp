/*
 * Checks the relief pack code end to end: where tile files lie, which manifests and folders are
 * accepted, how the installed pack is cached, and which tiles a view needs. The fixture tests
 * write small packs to disk and load them back, under a fresh root and with the cache emptied
 * before and after each test, because that cache outlives a single test. The tests of visible
 * tiles and rectangles touch no disk: they pass a manifest built in memory to the functions and
 * compare levels, tile order and world coordinates.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <limits>
#include <string>
#include <vector>

#include "config/settings_file.hpp"
#include "logging.hpp"
#include "places/relief.hpp"
#include "test_support.hpp"

namespace corvane::relief_test {
namespace {

namespace fs = std::filesystem;
using testing::spit;

// The unknown key `extra` is there on purpose: a manifest with keys the reader does not know must
// still load. 1024 x 512 in tiles of 256 gives the 4 x 2 grid that write_pack fills.
constexpr std::string_view kGoodManifest =
    "format = 1\nlevels = [[1024, 512]]\ntile = 256\nsource = \"test\"\nmade = \"2026-10-20\"\nextra = true\n";

class ReliefTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = testing::fresh_test_dir("corvane-relief");
    // Redirects the configuration home before a test asks for relief_dir(), so it has to come
    // ahead of the test body.
    config_home_.set(root_.c_str());
    clear_relief_cache();
  }
  void TearDown() override {
    // Without this, a pack cached by one test would be handed to the next one after its folder is
    // gone.
    clear_relief_cache();
    fs::remove_all(root_);
  }

  // A pack in `dir` with the manifest and every tile of a 4 x 2 level 0.
  static void write_pack(const fs::path& dir, std::string_view manifest = kGoodManifest) {
    // The tiles are complete whatever the manifest says, so a refused load in ManifestChecks comes
    // from the manifest and not from a missing file. The tiles hold only the text "png", so
    // loading has to pass without decoding an image.
    spit(dir / "manifest.toml", manifest);
    for (std::uint32_t y = 0; y < 2; ++y)
      for (std::uint32_t x = 0; x < 4; ++x) spit(relief_tile_path(dir, 0, x, y), "png");
  }

  fs::path root_;
  testing::ScopedEnv config_home_{"XDG_CONFIG_HOME", nullptr};
};

TEST_F(ReliefTest, TilePathsAndGrid) {
  // The arguments are level, column, row, and the file name puts the column first: 2, 10, 3
  // becomes L2/10_3.png.
  fs::path p = relief_tile_path("/r", 2, 10, 3);
  EXPECT_EQ(p, fs::path("/r") / "tiles" / "L2" / "10_3.png");
  EXPECT_EQ(relief_dir(), app_data_folder() / "geodata" / "relief-v1");
  ReliefManifest m;
  m.levels = {{1024, 512}, {2048, 1024}};
  m.tile = 256;
  // 1024 / 256 = 4 columns and 512 / 256 = 2 rows; the next level doubles both.
  EXPECT_EQ(m.tile_grid(0), (std::pair<std::uint32_t, std::uint32_t>{4, 2}));
  EXPECT_EQ(m.tile_grid(1), (std::pair<std::uint32_t, std::uint32_t>{8, 4}));
}

TEST_F(ReliefTest, ManifestChecks) {
  struct Case {
    std::string manifest;
    std::string error;  // "" when usable; otherwise the message or its prefix
    bool exact = true;
  };
  // Exact cases pin the full message; the others pin only the prefix. 1000 / 256 is about 3.9, so
  // that level is not whole tiles, and a tile size of 0 has to be refused before anything is
  // divided by it. 4294967296 is 2^32, one more than 32 bits can hold, so it must be refused
  // rather than wrap to 0.
  const std::vector<Case> cases = {
      {std::string(kGoodManifest), ""},
      {"format = 2\nlevels = [[1024, 512]]\ntile = 256\nsource = \"s\"\nmade = \"m\"\n",
       "relief pack format 2 — this build reads 1"},
      {"format = 1\nlevels = []\ntile = 256\nsource = \"s\"\nmade = \"m\"\n", "relief manifest: levels are not whole tiles"},
      {"format = 1\nlevels = [[1024, 512]]\ntile = 0\nsource = \"s\"\nmade = \"m\"\n",
       "relief manifest: levels are not whole tiles"},
      {"format = 1\nlevels = [[1000, 500]]\ntile = 256\nsource = \"s\"\nmade = \"m\"\n",
       "relief manifest: levels are not whole tiles"},
      {"format = 1\nlevels = [[1024, 512]]\ntile = 256\nsource = \"s\"\n", "relief manifest: ", false},
      {"format = 1\nlevels = [[1024, 512, 1]]\ntile = 256\nsource = \"s\"\nmade = \"m\"\n", "relief manifest: ", false},
      {"format = 1\nlevels = [[1024, -512]]\ntile = 256\nsource = \"s\"\nmade = \"m\"\n", "relief manifest: ", false},
      {"format = 1\nlevels = [[1024, 512]]\ntile = 4294967296\nsource = \"s\"\nmade = \"m\"\n", "relief manifest: ", false},
      {"format = 1\nformat = 1\nlevels = [[1024, 512]]\ntile = 256\nsource = \"s\"\nmade = \"m\"\n", "relief manifest: ", false},
      {"format = \"1\"\nlevels = [[1024, 512]]\ntile = 256\nsource = \"s\"\nmade = \"m\"\n", "relief manifest: ", false},
      {"format = 1\nlevels = [[1024, 512]\n", "relief manifest: ", false},
  };
  for (const auto& c : cases) {
    fs::path dir = testing::fresh_test_dir("corvane-relief-case");
    write_pack(dir, c.manifest);
    auto r = load_relief_manifest(dir);
    if (c.error.empty()) {
      ASSERT_TRUE(r) << r.error().message;
      EXPECT_EQ((*r)->folder, dir);
      EXPECT_EQ((*r)->manifest.made, "2026-10-20");
      EXPECT_EQ((*r)->manifest.source, "test");
    } else if (c.exact) {
      ASSERT_FALSE(r) << c.manifest;
      EXPECT_EQ(r.error().message, c.error);
    } else {
      ASSERT_FALSE(r) << c.manifest;
      EXPECT_TRUE(r.error().message.starts_with(c.error)) << r.error().message;
      // The prefix alone is not enough: some detail about the cause has to follow it.
      EXPECT_GT(r.error().message.size(), c.error.size());
    }
    fs::remove_all(dir);
  }
}

TEST_F(ReliefTest, EveryTileMustBeAFile) {
  fs::path dir = root_ / "pack";
  write_pack(dir);
  ASSERT_TRUE(load_relief_manifest(dir));
  // Two missing: row 0 is reported before row 1.
  fs::remove(relief_tile_path(dir, 0, 2, 0));
  // Column 1 of row 1 would come first in a scan by columns, so the expected 2_0 pins the scan to
  // rows first.
  fs::remove(relief_tile_path(dir, 0, 1, 1));
  auto r = load_relief_manifest(dir);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message, "relief pack: no tile L0 2_0");
  // A folder named like a tile is not a tile.
  spit(relief_tile_path(dir, 0, 2, 0), "png");
  // With 2_0 restored, 1_1 is the one bad tile left. A check for mere existence would accept this
  // folder; the load must report it just like an absent file.
  fs::create_directory(relief_tile_path(dir, 0, 1, 1));
  r = load_relief_manifest(dir);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message, "relief pack: no tile L0 1_1");
}

TEST_F(ReliefTest, CacheLoadsOnceAndClears) {
  log::Capture capture;
  // No folder: none, quietly, and the disk is not asked again.
  EXPECT_EQ(cached_installed_relief(), nullptr);
  write_pack(relief_dir());
  // The pack is on disk by now, but the earlier "none" was cached as well, so it stays the answer
  // until the cache is cleared.
  EXPECT_EQ(cached_installed_relief(), nullptr);
  EXPECT_EQ(capture.records().size(), 0u);

  clear_relief_cache();
  auto relief = cached_installed_relief();
  ASSERT_NE(relief, nullptr);
  // Compares pointers: the second call returns the same record, not an equal one read again.
  EXPECT_EQ(cached_installed_relief(), relief);
  EXPECT_EQ(relief->folder, relief_dir());

  // After a clear, a record taken earlier still reads; the next use reads
  // the disk again and finds the manifest gone.
  fs::remove(relief_dir() / "manifest.toml");
  clear_relief_cache();
  EXPECT_EQ(relief->manifest.levels.size(), 1u);
  EXPECT_EQ(cached_installed_relief(), nullptr);
  // A folder without a readable manifest earns a warning, whereas a missing folder stayed silent
  // above.
  EXPECT_EQ(capture.count(log::Level::Warn, fmt::format("relief pack at {} not usable: ", relief_dir().string())), 1u);
  EXPECT_EQ(cached_installed_relief(), nullptr);
  // Still one warning in total: the failure is cached too, so repeated use does not flood the log.
  EXPECT_EQ(capture.count(log::Level::Warn), 1u);

  // load_installed_relief always reads the disk and stores what it found.
  write_pack(relief_dir());
  // No clear_relief_cache() comes before this, so the load itself has to replace the cached
  // failure.
  EXPECT_NE(load_installed_relief(), nullptr);
  EXPECT_NE(cached_installed_relief(), nullptr);
}

// The three-level pack of these cases: 1024 x 512, 2048 x 1024 and
// 4096 x 2048 pixels in tiles of 256.
ReliefManifest three_level_manifest() {
  ReliefManifest m;
  m.levels = {{1024, 512}, {2048, 1024}, {4096, 2048}};
  m.tile = 256;
  return m;
}

// Keeps the order of the tiles, so comparing the result checks their sequence as well as their
// set.
std::vector<std::pair<int, int>> columns_rows(const VisibleReliefTiles& v) {
  std::vector<std::pair<int, int>> out;
  for (const TileKey& k : v.tiles) out.emplace_back(k.column, k.row);
  return out;
}

TEST(VisibleReliefTiles, LevelFollowsZoomWithinTheManifest) {
  struct Case {
    std::size_t levels;
    float zoom;
    std::size_t level;
  };
  // The level goes up by one each time the zoom doubles, at 2 and at 4, with the threshold itself
  // belonging to the finer level. It is then held to the last level present: zoom 9 gives level 1
  // when there are two levels and level 0 when there is one.
  const std::vector<Case> cases = {
      {3, 0.5f, 0}, {3, 1.99f, 0}, {3, 2.0f, 1}, {3, 3.99f, 1}, {3, 4.0f, 2}, {3, 40.0f, 2},
      {1, 1.0f, 0}, {1, 3.0f, 0},  {1, 9.0f, 0}, {2, 4.0f, 1},  {2, 9.0f, 1},
  };
  for (const Case& c : cases) {
    ReliefManifest m = three_level_manifest();
    m.levels.resize(c.levels);
    // The small bounds lie inside the first tile of each level, so the list is never empty and
    // front() below is valid.
    const VisibleReliefTiles v = visible_relief_tiles(m, {0, 0, 10, 10}, c.zoom);
    EXPECT_EQ(v.level, c.level) << c.levels << " levels, zoom " << c.zoom;
    ASSERT_FALSE(v.tiles.empty());
    EXPECT_EQ(v.tiles.front().level, c.level);
  }
}

TEST(VisibleReliefTiles, TilesOfTheBounds) {
  using Tiles = std::vector<std::pair<int, int>>;
  struct Case {
    std::string what;
    WorldBounds bounds;
    Tiles tiles;
  };
  // Level 2: 16 x 8 tiles of 125 x 125 world units.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The world is 16 x 125 = 2000 units wide and 8 x 125 = 1000 high. The far edge is exclusive:
  // 250 / 125 = 2 ends after column 1, while 250.5 reaches into column 2. For the same reason a
  // point on a corner covers nothing, but 300 / 125 = 2.4 falls inside tile 2, 2. Bounds of 1800
  // to 2300 start in column 14 (14.4) and are cut off at the last column, 15.
  const std::vector<Case> cases = {
      {"two tiles, the right edge on a border", {0, 0, 250, 125}, {{0, 0}, {1, 0}}},
      {"just past the border takes the next", {0, 0, 250.5f, 125}, {{0, 0}, {1, 0}, {2, 0}}},
      {"left of and above the world start at 0", {-300, -50, 100, 100}, {{0, 0}}},
      {"row by row, columns rising", {1800, 800, 2300, 1400}, {{14, 6}, {15, 6}, {14, 7}, {15, 7}}},
      {"wholly right of the world", {2100, 0, 2400, 100}, {}},
      {"wholly below the world", {0, 1001, 100, 1200}, {}},
      {"wholly left of the world", {-500, 0, -1, 100}, {}},
      {"a point on a tile corner", {250, 250, 250, 250}, {}},
      {"a point inside a tile", {300, 300, 300, 300}, {{2, 2}}},
      {"not a number", {nan, nan, nan, nan}, {}},
  };
  for (const Case& c : cases) {
    const VisibleReliefTiles v = visible_relief_tiles(three_level_manifest(), c.bounds, 4);
    EXPECT_EQ(v.level, 2u) << c.what;
    EXPECT_EQ(columns_rows(v), c.tiles) << c.what;
  }
  // No integer tile index can hold 1e30 divided by a tile width, so the bounds have to be limited
  // to the world before they become indices.
  const VisibleReliefTiles whole = visible_relief_tiles(three_level_manifest(), {-1e30f, -1e30f, 1e30f, 1e30f}, 1);
  EXPECT_EQ(whole.tiles.size(), 4u * 2u) << "the whole coarsest level";
  EXPECT_EQ(columns_rows(whole).back(), (std::pair<int, int>{3, 1}));
}

TEST(VisibleReliefTiles, TileRectanglesInWorldUnits) {
  const ReliefManifest m = three_level_manifest();
  // The key is column, row, level. Level 2 tiles span 125 units, so x = 3 x 125 = 375 and y = 2 x
  // 125 = 250; level 0 has 4 columns over the same 2000 units, hence 500 each.
  const WorldTileRect r = relief_tile_world_rect(m, TileKey{3, 2, 2});
  EXPECT_FLOAT_EQ(r.width, 125);
  EXPECT_FLOAT_EQ(r.height, 125);
  EXPECT_FLOAT_EQ(r.x, 375);
  EXPECT_FLOAT_EQ(r.y, 250);
  const WorldTileRect coarse = relief_tile_world_rect(m, TileKey{1, 1, 0});
  EXPECT_FLOAT_EQ(coarse.width, 500);
  EXPECT_FLOAT_EQ(coarse.height, 500);
  EXPECT_FLOAT_EQ(coarse.x, 500);
}

}  // namespace
}  // namespace corvane::relief_test
