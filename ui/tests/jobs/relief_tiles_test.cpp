// The relief request after each message, through the App: with the map on
// screen, the relief look on and a pack installed, the tiles the camera
// shows are decoded in the background and join the map's render cache; a
// still map asks for nothing more; a FIFO put in a tile's place after the
// pack was loaded costs that tile its image, never a hang; the look off
// asks for nothing.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>

#include <fmt/format.h>

#include "../views/map/map_wheel.hpp"
#include "../views/map/relief_fixture.hpp"
#include "gui/app/messages/views.hpp"
#include "gui/views/map/canvas.hpp"
#include "logging.hpp"
#include "support/driver.hpp"
#include "test_support.hpp"

namespace corvane::ui {
namespace {

void write_relief_job_vault(testing::ScratchHome& home) {
  namespace fs = std::filesystem;
  const fs::path vault = home.root() / "Relief family";
  corvane::testing::spit(vault / "Places" / "L1.md",
                         "---\ntype: place\nid: L1\nname: Innsbruck\nlat: 47.26\nlon: 11.39\nsource: manual\n---\n");
  corvane::testing::spit(vault / "Persons" / "I1.md",
                         "---\ntype: person\nid: I1\ngiven: Anna\nsurname: Hofer\nborn: 1850\n"
                         "birthplace: '[[L1|Place]]'\n---\n");
  home.write_settings(fmt::format(
      "update_check = false\n[[vaults]]\nid = \"relief\"\nname = \"Relief\"\npath = \"{}\"\n", vault.string()));
  testing::write_relief_fixture(relief_dir());
  clear_relief_cache();
}

struct ReliefJob : ::testing::Test {
  testing::Driver d{write_relief_job_vault};

  void SetUp() override {
    d.start();
    ASSERT_TRUE(d.app().vault_open());
    ASSERT_NE(cached_installed_relief(), nullptr);
    d.send(m::ShowMap{});
    ASSERT_TRUE(map() && map()->layout);
    relief_look(false);  // on by default; each test turns it on itself
    tk::testing::Simulator& sim = d.view({1280, 800});
    sim.redraw();  // the canvas reports its stage
    sim.rebuild();
    ASSERT_TRUE(map()->stage);
  }
  void TearDown() override { clear_relief_cache(); }

  MapScreen* map() { return d.app().workspace()->main_tab.as<MapScreen>(); }
  ReliefTileCache& tables() { return map()->render_cache->relief; }
  void relief_look(bool on) { d.send(m::MapLook{std::make_shared<const LookChange>(LookChange{LookSwitch::Relief, on})}); }
};

std::size_t relief_answers(const std::vector<Message>& handled) {
  std::size_t n = 0;
  for (const Message& m : handled) n += m.get_if<m::ReliefTilesReady>() != nullptr;
  return n;
}

TEST_F(ReliefJob, TheViewsTilesAreDecodedOnceInTheBackground) {
  EXPECT_EQ(relief_answers(d.send(m::AnimationTick{})), 0u) << "look off: nothing asked";
  EXPECT_TRUE(tables().decoded.empty());

  // Wheeled out to the whole world (the map opens fitted to Innsbruck).
  ASSERT_TRUE(map_testing::wheel_out_to_the_whole_world(d.view({1280, 800}), *map()));
  const auto handled = d.send(m::MapLook{std::make_shared<const LookChange>(LookChange{LookSwitch::Relief, true})});
  EXPECT_EQ(relief_answers(handled), 1u) << "one job for the whole view";
  // The world covering the 1280 x 800 canvas, zoom 0.8: the whole coarsest level.
  EXPECT_EQ(tables().decoded.size(), 8u);
  EXPECT_TRUE(tables().in_flight.empty());
  EXPECT_EQ(tables().revision, 1u);
  EXPECT_EQ(relief_answers(d.send(m::AnimationTick{})), 0u) << "a still map asks for nothing";
}

TEST_F(ReliefJob, AFifoInATilesPlaceIsNeverWaitedOn) {
  // Zoomed in on the Alps: level 2 tiles; one of them replaced by a FIFO
  // after the pack was checked and loaded.
  map()->zoom = 8;
  map()->pan = {-(1063 - 1000) * 8.0f, -(237 - 500) * 8.0f};
  const auto relief = cached_installed_relief();
  const WorldBounds view = camera_world_bounds(map()->pan.x, map()->pan.y, 8, map()->stage->viewport.width,
                                               map()->stage->viewport.height, 2000, 1000);
  const VisibleReliefTiles visible = visible_relief_tiles(relief->manifest, view, 8);
  ASSERT_EQ(visible.level, 2u);
  ASSERT_FALSE(visible.tiles.empty());
  const TileKey fifo = visible.tiles.front();
  const std::filesystem::path path = relief_tile_path(relief->folder, fifo.level, fifo.column, fifo.row);
  std::filesystem::remove(path);
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);

  log::Capture capture;
  const auto handled = d.send(m::MapLook{std::make_shared<const LookChange>(LookChange{LookSwitch::Relief, true})});
  EXPECT_EQ(relief_answers(handled), 1u);
  EXPECT_EQ(tables().decoded.size(), visible.tiles.size() - 1);
  EXPECT_FALSE(tables().decoded.contains(fifo));
  EXPECT_TRUE(tables().failed.contains(fifo));
  EXPECT_EQ(capture.count(log::Level::Warn, "would not decode"), 1u);

  // Asked for again once, ten seconds on, in a window that sends nothing
  // else meanwhile.
  EXPECT_EQ(relief_answers(d.advance(std::chrono::seconds(9))), 0u);
  EXPECT_EQ(relief_answers(d.advance(std::chrono::seconds(1))), 1u);
  EXPECT_EQ(relief_answers(d.advance(std::chrono::seconds(30))), 0u);
  EXPECT_EQ(relief_answers(d.send(m::AnimationTick{})), 0u);
  EXPECT_EQ(capture.count(log::Level::Warn, "would not decode"), 2u);
}

}  // namespace
}  // namespace corvane::ui
