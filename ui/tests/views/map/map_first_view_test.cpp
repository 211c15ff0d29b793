// The map opens fitted to what it shows: a family whose places all lie in
// one country opens on that country, not on the whole world centred on
// 0°, 0°; a later geometry (another selection) keeps the camera as moved.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include <fmt/format.h>

#include "gui/app/messages/views.hpp"
#include "gui/views/map/layout.hpp"
#include "support/driver.hpp"
#include "test_support.hpp"

namespace corvane::ui::map_first_view_test {

namespace fs = std::filesystem;
using corvane::testing::spit;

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
  home.write_settings(fmt::format(
      "update_check = false\nautocommit = false\n[[vaults]]\nid = \"pl\"\nname = \"Pl\"\npath = \"{}\"\n", vault.string()));
}

TEST(MapFirstView, OpensFittedToTheFamilysPlacesAndKeepsAMovedCamera) {
  testing::Driver d{write_one_country_vault};
  d.start();
  ASSERT_TRUE(d.app().vault_open());
  ASSERT_TRUE(d.view({1024, 768}).click("Map"));
  for (int i = 0; i < 4; ++i) d.advance(std::chrono::milliseconds(300));
  tk::testing::Simulator& sim = d.view({1024, 768});
  sim.redraw();  // the canvas reports its stage
  sim.rebuild();
  MapScreen* map = d.app().workspace()->main_tab.as<MapScreen>();
  ASSERT_TRUE(map && map->layout && map->stage);
  const MapLayout& layout = *map->layout;
  ASSERT_GE(layout.events.size(), 3u);
  const float w = map->stage->viewport.width;
  const float h = map->stage->viewport.height;
  float lo_x = 1e9f, hi_x = -1e9f, lo_y = 1e9f, hi_y = -1e9f;
  for (const LaidOutEvent& e : layout.events) {
    const float sx = e.x * map->zoom + map->pan.x + w / 2 - map->zoom * layout.world_w / 2;
    const float sy = e.y * map->zoom + map->pan.y + h / 2 - map->zoom * layout.world_h / 2;
    lo_x = std::min(lo_x, sx), hi_x = std::max(hi_x, sx), lo_y = std::min(lo_y, sy), hi_y = std::max(hi_y, sy);
  }
  // Every place on the canvas, and spread over a good part of it: Kraków
  // to Gdańsk is about four degrees, a few pixels on the whole world.
  EXPECT_GE(lo_x, -1);
  EXPECT_LE(hi_x, w + 1);
  EXPECT_GE(lo_y, -1);
  EXPECT_LE(hi_y, h + 1);
  EXPECT_GT(std::max(hi_x - lo_x, hi_y - lo_y), 0.5f * std::min(w, h)) << "zoom " << map->zoom;

  // Moved by the person, then another selection: the camera stays.
  const tk::Vector moved{map->pan.x + 40, map->pan.y};
  const float zoom = map->zoom;
  d.send(m::CanvasPan{moved});
  d.send(m::ShowPersonMap{"@I2@"});
  for (int i = 0; i < 3; ++i) d.advance(std::chrono::milliseconds(300));
  map = d.app().workspace()->main_tab.as<MapScreen>();
  ASSERT_TRUE(map && map->layout);
  EXPECT_FLOAT_EQ(map->zoom, zoom);
  EXPECT_FLOAT_EQ(map->pan.x, moved.x);
}

}  // namespace corvane::ui::map_first_view_test
