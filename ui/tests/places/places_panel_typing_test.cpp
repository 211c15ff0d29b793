// Typing into the places side panel through the whole window: a click on
// its search field or on one of the place editor's inputs focuses it, and
// the keys typed next reach it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include <fmt/format.h>

#include "gui/app/workspace.hpp"
#include "i18n/locale.hpp"
#include "support/driver.hpp"
#include "test_support.hpp"

namespace corvane::ui::places_panel_typing_test {

namespace fs = std::filesystem;

void write_typing_vault(testing::ScratchHome& home) {
  const fs::path vault = home.root() / "Typ";
  corvane::testing::spit(vault / "Places/L1.md", "---\ntype: place\nid: L1\nname: Kraków\nlat: 50.06\nlon: 19.94\n---\n");
  corvane::testing::spit(vault / "Places/L2.md", "---\ntype: place\nid: L2\nname: Gdańsk\n---\n");
  home.write_settings(
      fmt::format("update_check = false\n[[vaults]]\nid = \"t\"\nname = \"Typ\"\npath = \"{}\"\n", vault.string()));
}

struct PlacesPanelTyping : ::testing::TestWithParam<const char*> {
  testing::Driver d{write_typing_vault};
  void SetUp() override {
    d.start();
    ASSERT_TRUE(d.app().vault_open());
  }
  PlacesPanelState& panel() { return d.app().workspace()->places_panel; }
  // The panel opened with its shortcut, as a person does, and left to slide in.
  tk::testing::Simulator& open_panel() {
    tk::testing::Simulator& sim = d.view();
    EXPECT_TRUE(sim.click(GetParam()));
    sim.rebuild();
    sim.tap_char("m", tk::Modifiers{tk::Modifiers::kControl});
    d.advance(std::chrono::milliseconds(1000));
    sim.rebuild();
    return sim;
  }
};

TEST_P(PlacesPanelTyping, AClickOnTheSearchFieldTakesTheTyping) {
  tk::testing::Simulator& sim = open_panel();
  ASSERT_TRUE(sim.click("All 2"));
  ASSERT_TRUE(sim.find_text("Gdańsk"));
  ASSERT_TRUE(sim.click_id("places-search"));
  sim.type("kra");
  sim.rebuild();
  EXPECT_EQ(panel().place_search, "kra");
  // The list follows the search.
  EXPECT_TRUE(sim.find_text("Kraków"));
  EXPECT_FALSE(sim.find_text("Gdańsk"));
}

TEST_P(PlacesPanelTyping, AClickOnAnEditorInputTakesTheTyping) {
  tk::testing::Simulator& sim = open_panel();
  ASSERT_TRUE(sim.click("Gdańsk"));
  ASSERT_TRUE(sim.click(lookup_text("action.edit")));
  ASSERT_TRUE(panel().editor.editing);
  ASSERT_TRUE(sim.click_id("place-map.lat"));
  sim.type("54.35");
  sim.rebuild();
  EXPECT_EQ(panel().editor.lat_input, "54.35");
  // Each of the editor's inputs takes the focus from a click.
  for (const char* id : {"place-map.lon", "place-map.region", "place-map.country", "place-place.parish",
                         "place-place.county", "place-map.lat"}) {
    ASSERT_TRUE(sim.click_id(id)) << id;
    EXPECT_TRUE(sim.ui().is_focused(id)) << id;
  }
}

TEST_P(PlacesPanelTyping, ANewPlaceTakesItsNameAndThenItsPosition) {
  tk::testing::Simulator& sim = open_panel();
  ASSERT_TRUE(sim.click("+ Add a place"));
  ASSERT_TRUE(panel().editor.is_new);
  ASSERT_TRUE(sim.click_id("place-map.place_name"));
  sim.type("Kra");
  sim.rebuild();
  EXPECT_EQ(panel().editor.name_input, "Kra");
  // With what the name suggests on show, a click on the latitude moves the typing there.
  ASSERT_TRUE(sim.click_id("place-map.lat"));
  sim.type("50");
  sim.rebuild();
  EXPECT_EQ(panel().editor.lat_input, "50");
  EXPECT_EQ(panel().editor.name_input, "Kra");
}

// On every main view: what lies beside the panel must not keep the press from it.
INSTANTIATE_TEST_SUITE_P(Views, PlacesPanelTyping, ::testing::Values("Home", "Tree", "Network", "Map", "Timeline"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace corvane::ui::places_panel_typing_test
