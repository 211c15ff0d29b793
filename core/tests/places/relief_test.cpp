#include <gtest/gtest.h>

#include <fmt/format.h>

#include "config/settings_file.hpp"
#include "logging.hpp"
#include "places/relief.hpp"
#include "test_support.hpp"

namespace corvane::relief_test {
namespace {

namespace fs = std::filesystem;
using testing::spit;

constexpr std::string_view kGoodManifest =
    "format = 1\nlevels = [[1024, 512]]\ntile = 256\nsource = \"test\"\nmade = \"2026-10-20\"\nextra = true\n";

class ReliefTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = testing::fresh_test_dir("corvane-relief");
    config_home_.set(root_.c_str());
    clear_relief_cache();
  }
  void TearDown() override {
    clear_relief_cache();
    fs::remove_all(root_);
  }

  // A pack in `dir` with the manifest and every tile of a 4 x 2 level 0.
  static void write_pack(const fs::path& dir, std::string_view manifest = kGoodManifest) {
    spit(dir / "manifest.toml", manifest);
    for (std::uint32_t y = 0; y < 2; ++y)
      for (std::uint32_t x = 0; x < 4; ++x) spit(relief_tile_path(dir, 0, x, y), "png");
  }

  fs::path root_;
  testing::ScopedEnv config_home_{"XDG_CONFIG_HOME", nullptr};
};

TEST_F(ReliefTest, TilePathsAndGrid) {
  fs::path p = relief_tile_path("/r", 2, 10, 3);
  EXPECT_EQ(p, fs::path("/r") / "tiles" / "L2" / "10_3.png");
  EXPECT_EQ(relief_dir(), app_data_folder() / "geodata" / "relief-v1");
  ReliefManifest m;
  m.levels = {{1024, 512}, {2048, 1024}};
  m.tile = 256;
  EXPECT_EQ(m.tile_grid(0), (std::pair<std::uint32_t, std::uint32_t>{4, 2}));
  EXPECT_EQ(m.tile_grid(1), (std::pair<std::uint32_t, std::uint32_t>{8, 4}));
}

TEST_F(ReliefTest, ManifestChecks) {
  struct Case {
    std::string manifest;
    std::string error;  // "" when usable; otherwise the message or its prefix
    bool exact = true;
  };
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
  fs::remove(relief_tile_path(dir, 0, 1, 1));
  auto r = load_relief_manifest(dir);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message, "relief pack: no tile L0 2_0");
  // A folder named like a tile is not a tile.
  spit(relief_tile_path(dir, 0, 2, 0), "png");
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
  EXPECT_EQ(cached_installed_relief(), nullptr);
  EXPECT_EQ(capture.records().size(), 0u);

  clear_relief_cache();
  auto relief = cached_installed_relief();
  ASSERT_NE(relief, nullptr);
  EXPECT_EQ(cached_installed_relief(), relief);
  EXPECT_EQ(relief->folder, relief_dir());

  // After a clear, a record taken earlier still reads; the next use reads
  // the disk again and finds the manifest gone.
  fs::remove(relief_dir() / "manifest.toml");
  clear_relief_cache();
  EXPECT_EQ(relief->manifest.levels.size(), 1u);
  EXPECT_EQ(cached_installed_relief(), nullptr);
  EXPECT_EQ(capture.count(log::Level::Warn, fmt::format("relief pack at {} not usable: ", relief_dir().string())), 1u);
  EXPECT_EQ(cached_installed_relief(), nullptr);
  EXPECT_EQ(capture.count(log::Level::Warn), 1u);

  // load_installed_relief always reads the disk and stores what it found.
  write_pack(relief_dir());
  EXPECT_NE(load_installed_relief(), nullptr);
  EXPECT_NE(cached_installed_relief(), nullptr);
}

}  // namespace
}  // namespace corvane::relief_test
