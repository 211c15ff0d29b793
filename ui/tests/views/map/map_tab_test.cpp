// The map tab in the window without a window: the map shortcut's message
// opens the tab, the geometry job runs, its result is laid out at the map
// clock and the canvas shows it; a drag pans and a wheel turn zooms about
// the cursor, through the views handler.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <fmt/format.h>

#include "gui/app/messages/views.hpp"
#include "gui/views/map/portrait.hpp"
#include "gui/views/map/canvas.hpp"
#include "gui/views/map/layout.hpp"
#include "gui/views/map/screen.hpp"
#include "map_wheel.hpp"
#include "map_window_vault.hpp"
#include "support/driver.hpp"
#include "test_support.hpp"

namespace corvane::ui {
namespace {

struct MapTab : ::testing::Test {
  testing::Driver d{map_testing::write_map_window_vault};

  void SetUp() override {
    d.start();
    ASSERT_TRUE(d.app().vault_open());
  }
  MapScreen* map() { return d.app().workspace()->main_tab.as<MapScreen>(); }
};

TEST_F(MapTab, ShowMapBuildsTheGeometryAndKeepsItWhenShownAgain) {
  d.send(m::ShowMap{});
  ASSERT_NE(map(), nullptr);
  ASSERT_TRUE(map()->has_geometry);
  ASSERT_TRUE(map()->layout);
  // The three births are laid out at their places.
  EXPECT_EQ(map()->layout->events.size(), 3u);
  // Shown again, the tab and its geometry are kept.
  const auto held = map()->layout;
  d.send(m::ShowTree{std::string("I1")});
  d.send(m::ShowMap{});
  ASSERT_NE(map(), nullptr);
  EXPECT_EQ(map()->layout, held);
}

TEST_F(MapTab, TheCanvasCoversTheWindowAndPansAndZoomsTheTab) {
  d.send(m::ShowMap{});
  ASSERT_TRUE(map() && map()->layout);
  tk::testing::Simulator& sim = d.view({1280, 800});
  sim.redraw();  // the canvas reports its stage
  sim.rebuild();
  ASSERT_TRUE(map()->stage);
  const tk::Size viewport = map()->stage->viewport;
  const auto canvas = sim.find_id("map-canvas");
  ASSERT_TRUE(canvas);
  EXPECT_FLOAT_EQ(viewport.width, canvas->bounds.width);
  EXPECT_FLOAT_EQ(viewport.height, canvas->bounds.height);
  const float cover = std::max(viewport.width / 2000, viewport.height / 1000);
  EXPECT_FLOAT_EQ(map()->min_zoom, cover);
  // Opened fitted to the family's places, closer in; wheeled out, the
  // world just covers the canvas.
  ASSERT_TRUE(map_testing::wheel_out_to_the_whole_world(sim, *map()));
  EXPECT_FLOAT_EQ(map()->zoom, cover);

  // A wheel step zooms in; the world point under the cursor stays there.
  const tk::Point cursor{canvas->bounds.x + 300, canvas->bounds.y + 200};
  const tk::Point local{cursor.x - canvas->bounds.x, cursor.y - canvas->bounds.y};
  const tk::Point before = screen_to_world(map_tab_canvas(*map()), local, viewport);
  sim.scroll_at(cursor, 2);
  sim.rebuild();
  EXPECT_GT(map()->zoom, cover);
  const tk::Point after = screen_to_world(map_tab_canvas(*map()), local, viewport);
  EXPECT_NEAR(after.x, before.x, 1e-2f);
  EXPECT_NEAR(after.y, before.y, 1e-2f);

  // A drag moves the world with the pointer.
  const tk::Vector pan = map()->pan;
  const tk::Point from{canvas->bounds.x + 600, canvas->bounds.y + 400};
  sim.press_at(from);
  sim.move_to({from.x + 40, from.y + 25});
  sim.release_at({from.x + 40, from.y + 25});
  sim.rebuild();
  EXPECT_FLOAT_EQ(map()->pan.x, pan.x + 40);
  EXPECT_FLOAT_EQ(map()->pan.y, pan.y + 25);

  // Dragged far, the world still covers the canvas.
  sim.press_at(from);
  sim.move_to({from.x + 5000, from.y});
  sim.release_at({from.x + 5000, from.y});
  sim.rebuild();
  const tk::Point corner = world_to_screen(map_tab_canvas(*map()), {0, 0}, viewport);
  EXPECT_LE(corner.x, 0.01f);
  EXPECT_LE(corner.y, 0.01f);
}

// The portrait outcome a geometry run answers with: not asked for keeps the
// tab's portrait, none drops it, a portrait replaces it.
TEST_F(MapTab, TheGeometryAnswerCarriesThePortraitOutcome) {
  d.send(m::ShowMap{});
  ASSERT_TRUE(map() && map()->has_geometry);
  ASSERT_TRUE(map()->geometry_job.result && *map()->geometry_job.result);
  const Shared<MapGeometry> geometry = *map()->geometry_job.result;
  RgbaImage picture{16, 16, std::vector<std::uint8_t>(16 * 16 * 4, 200)};
  std::optional<Portrait> made = build_portrait(picture);
  ASSERT_TRUE(made);
  const auto first = std::make_shared<const Portrait>(*made);
  const auto second = std::make_shared<const Portrait>(*made);
  // One answer to a fresh run of the tab's job.
  auto answer = [&](PortraitOutcome outcome) {
    map()->geometry_stale = true;
    { tk::Task dropped = d.app().start_background_work(); }
    ASSERT_TRUE(map()->geometry_job.running);
    d.send(m::MapGeometryReady{map()->geometry_job.token, geometry, std::move(outcome)});
    ASSERT_FALSE(map()->geometry_job.running);
  };
  answer(PortraitOutcome::made(first));
  EXPECT_EQ(map()->portrait, first);
  answer(PortraitOutcome::not_requested());
  EXPECT_EQ(map()->portrait, first);
  answer(PortraitOutcome::made(second));
  EXPECT_EQ(map()->portrait, second);
  answer(PortraitOutcome::none());
  EXPECT_EQ(map()->portrait, nullptr);
  answer(PortraitOutcome::not_requested());
  EXPECT_EQ(map()->portrait, nullptr);
}

}  // namespace
}  // namespace corvane::ui
