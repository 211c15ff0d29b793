// The base layer shows the era of the map's year: moving the year into
// another installed era (or out of every era) repaints it with that era's
// borders; a move within one era keeps the painted layer.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "files.hpp"
#include "gui/app/messages/views.hpp"
#include "gui/views/map/basemap/paint.hpp"
#include "gui/views/map/basemap/stores.hpp"
#include "gui/views/map/canvas.hpp"
#include "gui/views/map/render.hpp"
#include "gui/views/map/screen.hpp"
#include "map_window_vault.hpp"
#include "places/worldmap_packs.hpp"
#include "support/driver.hpp"
#include "test_support.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;

// An era pack of one square country.
void write_era_pack(const std::string& folder, std::string_view name, int from, int to) {
  const fs::path dir = map_packs_dir() / folder;
  fs::create_directories(dir);
  ASSERT_TRUE(write_file_atomically(dir / "manifest.toml",
                                    fmt::format("name = \"{}\"\nfrom = {}\nto = {}\n", name, from, to)));
  ASSERT_TRUE(write_file_atomically(
      dir / "admin0.geojson",
      R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{"NAME":"Square"},"geometry":{"type":"Polygon","coordinates":[[[10,40],[30,40],[30,55],[10,55],[10,40]]]}}]})"));
}

void write_era_vault(testing::ScratchHome& home) {
  map_testing::write_map_window_vault(home);
  write_era_pack("old", "Old borders", 1800, 1850);
  write_era_pack("wide", "Wide borders", 1800, 1900);
  write_era_pack("new", "New borders", 1851, 1880);
}

struct MapEraBase : ::testing::Test {
  testing::Driver d{write_era_vault};
  void SetUp() override {
    reload_era_store();
    d.start();
    ASSERT_TRUE(d.app().vault_open());
    d.send(m::ShowMap{});
    ASSERT_TRUE(map() && map()->layout && map()->render_cache);
  }
  void TearDown() override {
    fs::remove_all(map_packs_dir());
    reload_era_store();
  }
  MapScreen* map() { return d.app().workspace()->main_tab.as<MapScreen>(); }
  // Moves the slider to December of the year and draws the window.
  void show_year(tk::testing::Simulator& sim, std::int32_t year) {
    d.send(m::MapYearChanged{year * 12 + 11});
    sim.rebuild();
    (void)sim.snapshot();  // the window paints it
  }
};

TEST_F(MapEraBase, TheBaseLayerFollowsTheEraOfTheMapsYear) {
  ASSERT_EQ(shared_era_store()->size(), 3u);
  tk::testing::Simulator& sim = d.view({1280, 800});
  struct Case {
    std::int32_t year;
    std::uint8_t era;
    std::int32_t from, to;
    bool repainted;
  };
  // The narrowest era holding the year wins; a year in none shows the
  // built-in world.
  const Case cases[] = {
      {1820, 1, 1800, 1850, true},  {1849, 1, 1800, 1850, false}, {1860, 1, 1851, 1880, true},
      {1890, 1, 1800, 1900, true},  {1950, 0, 0, 0, true},        {2000, 0, 0, 0, false},
      {1830, 1, 1800, 1850, true},
  };
  show_year(sim, 1700);
  ASSERT_TRUE(map()->render_cache->base_map_key);
  EXPECT_EQ(map()->render_cache->base_map_key->era, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.year);
    const std::uint64_t painted = map()->render_cache->base_map.repaint_count();
    // The names of the base keep clear of the pins and labels over them:
    // other pins of another year paint it afresh too.
    const auto covered = [&] {
      const auto& k = map()->render_cache->base_map_key;
      return k && k->covered ? *k->covered : std::vector<tk::Rect>{};
    };
    const std::vector<tk::Rect> covered_before = covered();
    show_year(sim, c.year);
    EXPECT_EQ(map()->filters.year, c.year);
    const std::shared_ptr<const BaseLayerKey> key = map()->render_cache->base_map_key;
    ASSERT_TRUE(key);
    EXPECT_EQ(key->era, c.era);
    if (c.era == 1) {
      EXPECT_EQ(key->from, c.from);
      EXPECT_EQ(key->to, c.to);
      ASSERT_TRUE(selected_era_map(key->eras.get(), key->era, key->from, key->to));
    }
    EXPECT_EQ(map()->render_cache->base_map.repaint_count() > painted, c.repainted || covered() != covered_before);
  }
}

}  // namespace
}  // namespace corvane::ui
