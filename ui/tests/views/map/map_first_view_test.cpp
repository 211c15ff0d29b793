// The map opens fitted to what it shows: a family whose places all lie in
// one country opens on that country, not on the whole world centred on
// 0°, 0°; a family with nothing placed opens on the whole world; a later
// geometry (another selection) keeps the camera the person moved.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include <fmt/format.h>

#include "gui/app/messages/views.hpp"
#include "gui/views/map/canvas.hpp"
#include "gui/views/map/layout.hpp"
#include "gui/views/map/screen.hpp"
#include "support/driver.hpp"
#include "test_support.hpp"

namespace corvane::ui::map_first_view_test {

namespace fs = std::filesystem;
using corvane::testing::spit;

void write_settings_for(testing::ScratchHome& home, const fs::path& vault) {
  home.write_settings(fmt::format(
      "update_check = false\nautocommit = false\n[[vaults]]\nid = \"v\"\nname = \"V\"\npath = \"{}\"\n", vault.string()));
}

// Kraków, Warszawa and Gdańsk: about four degrees apart, a few pixels on
// the whole world.
void write_one_country_vault(testing::ScratchHome& home) {
  const fs::path vault = home.root() / "Pl";
  spit(vault / "Places/L1.md", "---\ntype: place\nid: L1\nname: Kraków\nlat: 50.06\nlon: 19.94\n---\n");
  spit(vault / "Places/L2.md", "---\ntype: place\nid: L2\nname: Warszawa\nlat: 52.23\nlon: 21.01\n---\n");
  spit(vault / "Places/L3.md", "---\ntype: place\nid: L3\nname: Gdańsk\nlat: 54.35\nlon: 18.65\n---\n");
  spit(vault / "Persons/I1.md",
       "---\ntype: person\nid: \"@I1@\"\ngiven: Adam\nsurname: Nowak\nborn: 1900-01-01\nbirthplace: '[[L1|Kraków]]'\n"
       "died: 1960-01-01\ndeathplace: '[[L3|Gdańsk]]'\n---\n");
  spit(vault / "Persons/I2.md",
       "---\ntype: person\nid: \"@I2@\"\ngiven: Ewa\nsurname: Nowak\nborn: 1905-01-01\nbirthplace: '[[L2|Warszawa]]'\n---\n");
  write_settings_for(home, vault);
}

void write_example_vault(testing::ScratchHome& home) {
  const fs::path vault = home.root() / "Example";
  fs::copy(fs::path(CORVANE_TEST_SOURCE_DIR) / "examples" / "vault", vault, fs::copy_options::recursive);
  write_settings_for(home, vault);
}

// Dated lives and a place note without coordinates or a name the town
// index knows: nothing to lay on the map.
void write_unplaced_vault(testing::ScratchHome& home) {
  const fs::path vault = home.root() / "Unplaced";
  spit(vault / "Places/L1.md", "---\ntype: place\nid: L1\nname: Qwxzv Nowhere\n---\n");
  spit(vault / "Persons/I1.md",
       "---\ntype: person\nid: \"@I1@\"\ngiven: Adam\nsurname: Nowak\nborn: 1900-01-01\nbirthplace: '[[L1|Qwxzv Nowhere]]'\n"
       "died: 1960-01-01\n---\n");
  spit(vault / "Persons/I2.md", "---\ntype: person\nid: \"@I2@\"\ngiven: Ewa\nsurname: Nowak\nborn: 1905-01-01\n---\n");
  write_settings_for(home, vault);
}

// The map opened as a person does, by its switcher button, its jobs
// answered and the canvas drawn at the window's size.
struct OpenedMap {
  testing::Driver d;
  explicit OpenedMap(std::function<void(testing::ScratchHome&)> vault) : d{std::move(vault)} {}
  MapScreen* map() { return d.app().workspace()->main_tab.as<MapScreen>(); }
  tk::testing::Simulator& sim() { return d.view({1024, 768}); }
  void open() {
    d.start();
    ASSERT_TRUE(d.app().vault_open());
    ASSERT_TRUE(sim().click("Map"));
    for (int i = 0; i < 4; ++i) d.advance(std::chrono::milliseconds(300));
    sim().redraw();  // the canvas reports its stage
    sim().rebuild();
    ASSERT_TRUE(map() && map()->layout && map()->stage);
  }
  // Where a world point is drawn on the canvas.
  tk::Point on_canvas(float x, float y) { return world_to_screen(map_tab_canvas(*map()), {x, y}, map()->stage->viewport); }
};

struct FirstViewCase {
  const char* name;
  std::function<void(testing::ScratchHome&)> vault;
  bool placed;  // false: nothing laid, the whole world
};

TEST(MapFirstView, OpensFittedToTheFamilysPlacesOrOnTheWholeWorld) {
  const FirstViewCase cases[] = {
      {"three towns in Poland", write_one_country_vault, true},
      {"the example vault", write_example_vault, true},
      {"nothing placed", write_unplaced_vault, false},
  };
  for (const FirstViewCase& c : cases) {
    SCOPED_TRACE(c.name);
    OpenedMap opened{c.vault};
    opened.open();
    if (::testing::Test::HasFatalFailure()) continue;
    const MapScreen& map = *opened.map();
    const MapLayout& layout = *map.layout;
    const float w = map.stage->viewport.width;
    const float h = map.stage->viewport.height;
    const float cover = std::max(w / layout.world_w, h / layout.world_h);
    EXPECT_FLOAT_EQ(map.min_zoom, cover);
    if (!c.placed) {
      EXPECT_TRUE(layout.events.empty());
      // The whole world: the zoom that just covers the canvas, the world's
      // corners at or beyond the canvas's.
      EXPECT_FLOAT_EQ(map.zoom, cover);
      const tk::Point top_left = opened.on_canvas(0, 0);
      const tk::Point bottom_right = opened.on_canvas(layout.world_w, layout.world_h);
      EXPECT_LE(top_left.x, 0.01f);
      EXPECT_LE(top_left.y, 0.01f);
      EXPECT_GE(bottom_right.x, w - 0.01f);
      EXPECT_GE(bottom_right.y, h - 0.01f);
      continue;
    }
    ASSERT_GE(layout.events.size(), 3u);
    // Every pin on the canvas, spread over a good part of it: on the whole
    // world they would stand within a few pixels of each other.
    float lo_x = 1e9f, hi_x = -1e9f, lo_y = 1e9f, hi_y = -1e9f;
    for (const LaidOutEvent& e : layout.events) {
      const tk::Point p = opened.on_canvas(e.x, e.y);
      lo_x = std::min(lo_x, p.x), hi_x = std::max(hi_x, p.x), lo_y = std::min(lo_y, p.y), hi_y = std::max(hi_y, p.y);
    }
    EXPECT_GE(lo_x, 0);
    EXPECT_LE(hi_x, w);
    EXPECT_GE(lo_y, 0);
    EXPECT_LE(hi_y, h);
    EXPECT_GT(std::max(hi_x - lo_x, hi_y - lo_y), 0.4f * std::min(w, h)) << "zoom " << map.zoom;
    EXPECT_GT(map.zoom, 2 * cover) << "not the whole world";
  }
}

// Opened on the whole world with nothing placed, then the place gets its
// coordinates (what a click on the map sends while the place editor picks
// them): the first pin's geometry fits the camera to it.
TEST(MapFirstView, TheFirstPlacedGeometryIsFittedToo) {
  OpenedMap opened{write_unplaced_vault};
  opened.open();
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  ASSERT_TRUE(opened.map()->layout->events.empty());
  const float cover = opened.map()->min_zoom;
  ASSERT_FLOAT_EQ(opened.map()->zoom, cover);
  opened.d.send(m::SetManualCoord{"Qwxzv Nowhere", 50.06, 19.94});
  for (int i = 0; i < 3; ++i) opened.d.advance(std::chrono::milliseconds(300));
  opened.sim().redraw();
  opened.sim().rebuild();
  const MapScreen& map = *opened.map();
  ASSERT_EQ(map.layout->events.size(), 1u);
  const tk::Point pin = opened.on_canvas(map.layout->events[0].x, map.layout->events[0].y);
  EXPECT_NEAR(pin.x, map.stage->viewport.width / 2, 1);
  EXPECT_NEAR(pin.y, map.stage->viewport.height / 2, 1);
  EXPECT_GT(map.zoom, 2 * cover);
}

TEST(MapFirstView, ALaterSelectionFramesItsOwnEventsWhateverTheCameraWas) {
  OpenedMap opened{write_one_country_vault};
  opened.open();
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  tk::testing::Simulator& sim = opened.sim();
  const auto canvas = sim.find_id("map-canvas");
  ASSERT_TRUE(canvas);
  // A drag on the drawn canvas moves the fitted camera.
  const float zoom = opened.map()->zoom;
  const tk::Vector fitted = opened.map()->pan;
  const tk::Point from{canvas->bounds.x + 200, canvas->bounds.y + 150};
  sim.press_at(from);
  sim.move_to({from.x + 40, from.y + 10});
  sim.release_at({from.x + 40, from.y + 10});
  sim.rebuild();
  const tk::Vector moved = opened.map()->pan;
  ASSERT_FLOAT_EQ(moved.x, fitted.x + 40);

  // Another selection, its geometry laid out: the camera frames it, the
  // moved one is not kept.
  (void)zoom;
  const auto before = opened.map()->layout;
  opened.d.send(m::ShowPersonMap{"@I2@"});
  for (int i = 0; i < 3; ++i) opened.d.advance(std::chrono::milliseconds(300));
  MapScreen* map = opened.map();
  ASSERT_TRUE(map && map->layout);
  EXPECT_NE(map->layout, before) << "a new geometry was laid out";
  EXPECT_FALSE(map->camera_moved);
  ASSERT_FALSE(map->layout->events.empty());
  for (const LaidOutEvent& e : map->layout->events) {
    const tk::Point pin = opened.on_canvas(e.x, e.y);
    EXPECT_NEAR(pin.x, map->stage->viewport.width / 2, 0.1f * map->stage->viewport.width);
    EXPECT_NEAR(pin.y, map->stage->viewport.height / 2, 0.1f * map->stage->viewport.height);
  }
}

}  // namespace corvane::ui::map_first_view_test
