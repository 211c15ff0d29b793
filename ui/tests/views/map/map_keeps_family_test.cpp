// The map keeps the family in view: its first view leaves room round the
// pins for their names and fans, a side panel opened beside it (the canvas
// narrower) refits the camera while the person has not moved it and leaves
// a moved camera alone, and a person's own map opens on that person's
// places. Driven through the window's controls at 1024 x 768, a frame drawn
// only when the test asks for one.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

#include <fmt/format.h>

#include "gui/app/messages/views.hpp"
#include "gui/views/map/canvas.hpp"
#include "gui/views/map/layout.hpp"
#include "gui/views/map/screen.hpp"
#include "i18n/locale.hpp"
#include "support/driver.hpp"
#include "support/example_vault.hpp"
#include "test_support.hpp"

namespace corvane::ui::map_keeps_family_test {

namespace fs = std::filesystem;

using testing::write_example_vault;

struct KeptMap {
  testing::Driver d{write_example_vault};
  tk::testing::Simulator* sim_ = nullptr;
  MapScreen* map() { return d.app().workspace()->main_tab.as<MapScreen>(); }
  tk::testing::Simulator& sim() { return *sim_; }
  // A frame as the window draws one: the canvas tells its size, then the
  // view is built again from what that changed.
  void frame() {
    sim().rebuild();
    sim().redraw();
    sim().rebuild();
  }
  void open() {
    d.start();
    ASSERT_TRUE(d.app().vault_open());
    sim_ = &d.view({1024, 768});
    ASSERT_TRUE(sim().click("Map"));
    for (int i = 0; i < 4; ++i) d.advance(std::chrono::milliseconds(300));
    frame();
    ASSERT_TRUE(map() && map()->layout && map()->stage);
    ASSERT_GE(map()->layout->events.size(), 3u);
  }
  tk::Point on_canvas(const LaidOutEvent& e) {
    return world_to_screen(map_tab_canvas(*map()), {e.x, e.y}, map()->stage->viewport);
  }
  // The smallest distance of a laid event from the canvas's left, right,
  // top and bottom edges (negative: off the canvas).
  struct Rim {
    float left = 1e9f, right = 1e9f, top = 1e9f, bottom = 1e9f;
  };
  Rim rim() {
    const tk::Size size = map()->stage->viewport;
    Rim r;
    for (const LaidOutEvent& e : map()->layout->events) {
      const tk::Point p = on_canvas(e);
      r.left = std::min(r.left, p.x);
      r.right = std::min(r.right, size.width - p.x);
      r.top = std::min(r.top, p.y);
      r.bottom = std::min(r.bottom, size.height - p.y);
    }
    return r;
  }
};

TEST(MapKeepsFamily, TheFirstViewLeavesRoomForNamesAndFans) {
  KeptMap k;
  k.open();
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  const tk::Size size = k.map()->stage->viewport;
  const KeptMap::Rim r = k.rim();
  // A place name reaches some 40 px beside its pin and hangs 20 px below
  // it, a person label runs 100 and more beside it, a fan's rows are
  // moved in from the edge: every pin far enough in for them.
  EXPECT_GE(r.left, 0.1f * size.width);
  EXPECT_GE(r.right, 0.1f * size.width);
  EXPECT_GE(r.top, 0.08f * size.height);
  EXPECT_GE(r.bottom, 0.08f * size.height);
}

TEST(MapKeepsFamily, APanelOpenedBesideTheMapRefitsItUntilThePersonMovesIt) {
  KeptMap k;
  k.open();
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  const float wide = k.map()->stage->viewport.width;
  // The Filters panel, by its pill in the map's header.
  ASSERT_TRUE(k.sim().click(lookup_text("map.filters_panel")));
  for (int i = 0; i < 3; ++i) k.d.advance(std::chrono::milliseconds(300));
  k.frame();
  ASSERT_LT(k.map()->stage->viewport.width, wide - 100) << "the panel takes room from the canvas";
  const float narrow = k.map()->stage->viewport.width;
  KeptMap::Rim r = k.rim();
  EXPECT_GE(r.left, 0.1f * narrow) << "the family stays on the narrower canvas";
  EXPECT_GE(r.right, 0.1f * narrow);
  EXPECT_GE(r.top, 0);
  EXPECT_GE(r.bottom, 0);

  // The person drags the map; closing the panel keeps their camera.
  const auto canvas = k.sim().find_id("map-canvas");
  ASSERT_TRUE(canvas);
  const tk::Point from{canvas->bounds.x + 300, canvas->bounds.y + 300};
  k.sim().press_at(from);
  k.sim().move_to({from.x + 30, from.y + 20});
  k.sim().release_at({from.x + 30, from.y + 20});
  k.frame();
  const tk::Vector moved = k.map()->pan;
  const float zoom = k.map()->zoom;
  ASSERT_TRUE(k.sim().click(lookup_text("map.filters_panel")));
  for (int i = 0; i < 3; ++i) k.d.advance(std::chrono::milliseconds(300));
  k.frame();
  ASSERT_GT(k.map()->stage->viewport.width, narrow + 100) << "the panel closed";
  // The same camera, kept only where the world must still cover the
  // taller canvas.
  const tk::Vector kept = clamp_map_pan(moved, zoom, k.map()->stage->viewport, k.map()->stage->world);
  EXPECT_FLOAT_EQ(k.map()->zoom, zoom);
  EXPECT_FLOAT_EQ(k.map()->pan.x, kept.x);
  EXPECT_FLOAT_EQ(k.map()->pan.y, kept.y);
}

TEST(MapKeepsFamily, APersonsMapOpensOnThatPersonsPlaces) {
  KeptMap k;
  k.open();
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  const auto family = k.map()->layout;
  // Piotr Wrona's one placed event: his birth in Kraków.
  k.d.send(m::ShowPersonMap{"@I29@"});
  for (int i = 0; i < 4; ++i) k.d.advance(std::chrono::milliseconds(300));
  k.frame();
  MapScreen* map = k.map();
  ASSERT_TRUE(map && map->layout);
  ASSERT_NE(map->layout, family);
  ASSERT_FALSE(map->layout->events.empty());
  const tk::Size size = map->stage->viewport;
  for (const LaidOutEvent& e : map->layout->events) {
    ASSERT_EQ(e.person_id, "@I29@");
    const tk::Point p = k.on_canvas(e);
    EXPECT_NEAR(p.x, size.width / 2, 0.1f * size.width);
    EXPECT_NEAR(p.y, size.height / 2, 0.1f * size.height);
  }
}

}  // namespace corvane::ui::map_keeps_family_test
