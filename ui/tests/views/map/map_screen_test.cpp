// The map screen in the window without a window: its header, playback bar
// and body over a real vault, driven by clicks on the drawn screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <fmt/format.h>

#include "gui/app/messages/views.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/handlers/map_screen.hpp"
#include "gui/views/map/playback/clocks.hpp"
#include "gui/views/map/playback/film.hpp"
#include "gui/state/panels.hpp"
#include "gui/views/map/basemap/stores.hpp"
#include "gui/views/map/layout.hpp"
#include "gui/views/map/screen.hpp"
#include "map_window_vault.hpp"
#include "support/driver.hpp"
#include "test_support.hpp"

namespace corvane::ui {
namespace {

void write_empty_map_vault(testing::ScratchHome& home) {
  const std::filesystem::path vault = home.root() / "Nobody";
  std::filesystem::create_directories(vault / "Persons");
  home.write_settings(fmt::format("update_check = false\n[[vaults]]\nid = \"map\"\nname = \"Map\"\npath = \"{}\"\n",
                                  vault.string()));
}

struct MapScreenWindow : ::testing::Test {
  testing::Driver d{map_testing::write_map_window_vault};
  void SetUp() override {
    d.start();
    ASSERT_TRUE(d.app().vault_open());
    d.send(m::ShowMap{});
    ASSERT_TRUE(map() && map()->layout);
  }
  MapScreen* map() { return d.app().workspace()->main_tab.as<MapScreen>(); }
};

TEST_F(MapScreenWindow, HeaderCountsAndPlaybackBarOverTheCanvasStack) {
  tk::testing::Simulator& sim = d.view({1280, 800});
  EXPECT_TRUE(sim.find_text("Map"));
  EXPECT_TRUE(sim.find_text("· 3 people, 3 events"));
  EXPECT_TRUE(sim.find_text("Playback"));
  EXPECT_TRUE(sim.find_text("▶ Play"));
  for (const char* pill : {"×1", "×3", "×12", "×48"}) EXPECT_TRUE(sim.find_text(pill)) << pill;
  EXPECT_TRUE(sim.find_text("ⓘ"));
  // The slider stands at the moment laid out: December of the last year.
  EXPECT_EQ(map()->filters.year, map()->layout->max_year);
  EXPECT_EQ(map()->filters.month, 12);
  EXPECT_TRUE(sim.find_text(fmt::format("{}", map()->layout->max_year)));
  EXPECT_FALSE(sim.find_text("Whole family"));
  EXPECT_FALSE(sim.find_text("Cinema mode"));
  // The interactive canvas fills the map area under the header.
  const auto canvas = sim.find_id("map-canvas");
  const auto header = sim.find_text("⚑ Filters");
  ASSERT_TRUE(canvas && header);
  EXPECT_GT(canvas->bounds.y, header->bounds.y);
  EXPECT_GT(canvas->bounds.height, 400.0f);
  // The legend sits at the bottom left of the map area.
  const auto legend = sim.find_id("map-legend");
  ASSERT_TRUE(legend);
  EXPECT_TRUE(sim.find_text("Legend"));
}

TEST_F(MapScreenWindow, FiltersButtonOpensThePanel) {
  tk::testing::Simulator& sim = d.view({1280, 800});
  ASSERT_TRUE(sim.click("⚑ Filters"));
  EXPECT_TRUE(panel_visible(d.app().workspace()->panel_layout, PanelId::Filters));
}

TEST_F(MapScreenWindow, TheYearSliderMovesTheMapsMonth) {
  tk::testing::Simulator& sim = d.view({1280, 800});
  const auto slider = sim.find_id("map-year-slider");
  ASSERT_TRUE(slider);
  // The slider's left end: the first month it offers (the installed eras
  // may start it earlier than the layout).
  sim.click_at({slider->bounds.x, slider->bounds.y + slider->bounds.height / 2});
  const MapYearSlider range = map_year_slider(*map()->layout, map()->filters, shared_era_store().get(), false, false, {});
  EXPECT_EQ(map()->filters.year * 12 + map()->filters.month - 1, range.min);
  sim.rebuild();
  EXPECT_TRUE(sim.find_text(fmt::format("{}", map()->filters.year)));
  // A negative index is December of the year before.
  d.send(m::MapYearChanged{-1});
  EXPECT_EQ(map()->filters.year, -1);
  EXPECT_EQ(map()->filters.month, 12);
  d.send(m::MapYearChanged{2024 * 12 + 11});
  EXPECT_EQ(map()->filters.year, 2024);
  EXPECT_EQ(map()->filters.month, 12);
  d.send(m::MapSetSpeed{0});
  ASSERT_TRUE(map()->film);
  EXPECT_EQ(map()->film->playback.film.speed, 1);
  d.send(m::MapSetSpeed{12});
  EXPECT_EQ(map()->film->playback.film.speed, 12);
}

// A place clicked on the map shows who was there beside the map; its
// close button takes the card away.
TEST_F(MapScreenWindow, ThePeopleHereCardOpensAndCloses) {
  d.send(m::MapShowPanel{std::make_shared<const MapPanel>(
      MapPanel{"Lipowiec", MapPlaceKey{PlaceLabelKey::Form::Note, "L1"}, {{"I1", "Wojciech Wrona", ""}}})});
  tk::testing::Simulator& sim = d.view({1280, 800});
  ASSERT_TRUE(sim.find_id("map-people-here"));
  EXPECT_TRUE(sim.find_text("1 person here"));
  ASSERT_TRUE(sim.click("✕"));
  sim.rebuild();
  EXPECT_FALSE(sim.find_id("map-people-here"));
  EXPECT_FALSE(map()->people_here);
}

TEST_F(MapScreenWindow, TheCleanFrameShowsTheBodyAlone) {
  MapScreenInputs in;
  in.screen = map();
  in.vault = d.app().workspace()->tree.get();
  in.clean_frame = true;
  MapPanel here{"Lipowiec", MapPlaceKey{PlaceLabelKey::Form::Note, "L1"}, {{"I1", "Wojciech Wrona", ""}}};
  in.people_here = &here;
  tk::testing::Simulator clean([&] { return map_screen_view(in); }, {1280, 800});
  EXPECT_TRUE(clean.find_id("map-canvas"));
  EXPECT_FALSE(clean.find_text("Playback"));
  EXPECT_FALSE(clean.find_text("⚑ Filters"));
  EXPECT_FALSE(clean.find_id("map-people-here"));
  EXPECT_FALSE(clean.find_id("map-legend"));
  // Out of the clean frame the people-here card stands beside the body.
  in.clean_frame = false;
  clean.rebuild();
  ASSERT_TRUE(clean.find_id("map-people-here"));
  EXPECT_TRUE(clean.find_text("1 person here"));
  EXPECT_TRUE(clean.find_text("✎ Edit place"));
  ASSERT_TRUE(clean.click("Life story →"));
  ASSERT_TRUE(clean.click("Wojciech Wrona"));
  const auto sent = clean.take_messages();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_TRUE(message_of(sent[0])->get_if<m::ShowLifeStory>());
  EXPECT_TRUE(message_of(sent[1])->get_if<m::GoToDetail>());
}

TEST_F(MapScreenWindow, ModesChangeTheTitleAndTools) {
  MapScreenInputs in;
  in.screen = map();
  in.vault = d.app().workspace()->tree.get();
  map()->person = "I1";
  tk::testing::Simulator sim([&] { return map_screen_view(in); }, {1280, 800});
  EXPECT_TRUE(sim.find_text("Wojciech Wrona"));
  EXPECT_FALSE(sim.find_text("Cinema mode"));
  ASSERT_TRUE(sim.click("Whole family"));
  map()->life_story = true;
  map()->person = "nobody";
  sim.rebuild();
  EXPECT_TRUE(sim.find_text("Life story"));
  EXPECT_FALSE(sim.find_text("Whole family"));
  ASSERT_TRUE(sim.click("Cinema mode"));
  ASSERT_TRUE(sim.click("×12"));
  // A film length set: the pills send nothing, ×1 shows selected.
  map()->view.film_length = film::Seconds{60};
  sim.rebuild();
  sim.click("×12");
  const auto sent = sim.take_messages();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_TRUE(message_of(sent[0])->get_if<m::ShowMap>());
  ASSERT_TRUE(message_of(sent[1])->get_if<m::MapCinema>());
  EXPECT_TRUE(message_of(sent[1])->get_if<m::MapCinema>()->v0);
  ASSERT_TRUE(message_of(sent[2])->get_if<m::MapSetSpeed>());
  EXPECT_EQ(message_of(sent[2])->get_if<m::MapSetSpeed>()->v0, 12);
}

TEST(MapScreenEmpty, TheEmptyCardShowsUntilDismissed) {
  testing::Driver d{write_empty_map_vault};
  d.start();
  ASSERT_TRUE(d.app().vault_open());
  d.send(m::ShowMap{});
  MapScreen* map = d.app().workspace()->main_tab.as<MapScreen>();
  ASSERT_TRUE(map && map->layout);
  tk::testing::Simulator& sim = d.view({1280, 800});
  ASSERT_TRUE(sim.find_id("map-empty-card"));
  ASSERT_TRUE(sim.click("✕"));
  sim.rebuild();
  EXPECT_FALSE(sim.find_id("map-empty-card"));
}

}  // namespace
}  // namespace corvane::ui
