// The era-maps panel: what it lists with and without packs, the add form
// with its error line, what each button sends; and in the window, drawn on
// the right rail beside a map, a removal asked for by a click.
#include "gui/shell/panels/map_packs.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "gui/app/map_packs_panel_state.hpp"
#include "gui/app/messages/shell.hpp"
#include "gui/app/workspace.hpp"
#include "gui/handlers/map_packs.hpp"
#include "i18n/locale.hpp"
#include "support/driver.hpp"
#include "support/one_person_vault.hpp"
#include "support/simulated_messages.hpp"
#include "test_support.hpp"

namespace corvane::ui::map_packs_panel_test {

namespace fs = std::filesystem;

// The folder is used twice, and the order is what makes that work: a braced list is evaluated left
// to right, so the path is built from a copy before the string is moved into the id. "world-1850"
// gives the path /maps/world-1850 and the id world-1850.
InstalledMapPack era_row(std::string folder, std::string name, std::int32_t from, std::int32_t to) {
  return {fs::path("/maps") / folder, std::move(folder), {std::move(name), from, to}};
}

// The view is drawn from the bare state, with no App or vault behind it.
std::vector<std::string> panel_texts(const MapPacksPanelState& state) {
  tk::testing::Simulator sim([&] { return map_packs_panel_view(state); }, {380, 900});
  return testing::texts_of(sim);
}

// Each press gets a new simulator, so no message is left over from an earlier click. The state is
// const and the message is only returned, so a test can press several buttons on the same state.
std::vector<Message> press(const MapPacksPanelState& state, std::string_view label) {
  tk::testing::Simulator sim([&] { return map_packs_panel_view(state); }, {380, 900});
  EXPECT_TRUE(sim.click(label)) << label;
  return testing::app_messages(sim);
}

// Both labels are spelled out instead of looked up, so a change of wording shows up as a failure.
const std::string kAddLabel = "Add map…";
const std::string kInstallLabel = "Download historical maps (borders 1000–1994)";

TEST(MapPacksPanel, EmptyListsTheNoticeThenItsTwoButtons) {
  EXPECT_EQ(panel_texts({}), (std::vector<std::string>{lookup_text("mappacks.empty"), kAddLabel, kInstallLabel}));
  EXPECT_EQ(press({}, kAddLabel), std::vector<Message>{m::MapPackPickFile{}});
  EXPECT_EQ(press({}, kInstallLabel), std::vector<Message>{m::InstallEraPacks{}});
}

// The two buttons of a row identify it differently: Preview sends the years and Remove the id. The
// second row covers the edges, with a year below zero and an empty id, which leaves its line
// ending in the separator.
TEST(MapPacksPanel, RowsShowYearsAndIdAndSendBoth) {
  MapPacksPanelState state;
  state.installed_packs = {era_row("world-1850", "World 1850", 1850, 1900), era_row("", "Nameless", -20, 5)};
  EXPECT_EQ(panel_texts(state), (std::vector<std::string>{"World 1850", "1850–1900 · world-1850", "Preview", "Remove",
                                                          "Nameless", "-20–5 · ", "Preview", "Remove", kAddLabel,
                                                          kInstallLabel}));
  // The click lands on the last of the labels: the second row's.
  EXPECT_EQ(press(state, "Preview"), std::vector<Message>{(m::MapPackPreview{-20, 5})});
  EXPECT_EQ(press(state, "Remove"), std::vector<Message>{m::MapPackRemove{""}});
  // With the second row gone the same labels belong to the first one, which can now be clicked.
  state.installed_packs.pop_back();
  EXPECT_EQ(press(state, "Preview"), std::vector<Message>{(m::MapPackPreview{1850, 1900})});
  EXPECT_EQ(press(state, "Remove"), std::vector<Message>{m::MapPackRemove{"world-1850"}});
}

// While a file is chosen the form takes the place of the add button, and the download stays last.
// The "to" year is left blank on purpose of the case: Add still sends its message, so the panel
// itself does not hold back an incomplete form.
TEST(MapPacksPanel, TheFormWithItsErrorStandsBeforeTheDownload) {
  MapPacksPanelState state;
  state.pack_file = fs::path("/home/u/Borders 1815.geojson");
  state.pack_name_input = "Congress";
  state.pack_from_input = "1815";
  state.pack_form_error = "Years must be numbers, with 'from' not after 'to'.";
  const std::vector<std::string> texts = panel_texts(state);
  // The inputs tell their placeholders.
  EXPECT_EQ(texts, (std::vector<std::string>{lookup_text("mappacks.empty"), "Borders 1815.geojson", "Name", "From year",
                                             "To year", "Add", "Cancel", *state.pack_form_error, kInstallLabel}));
  // Cancel uses the file picker's own message with no file in it.
  EXPECT_EQ(press(state, "Cancel"), std::vector<Message>{m::MapPackFilePicked{std::nullopt}});
  EXPECT_EQ(press(state, "Add"), std::vector<Message>{m::MapPackCreate{}});
  // A root path has no file name, so its line, second after the notice, must be an empty text.
  state.pack_file = fs::path("/");
  EXPECT_EQ(panel_texts(state)[1], "");
}

void write_map_panel_vault(testing::ScratchHome& home) { testing::write_one_person_vault(home, "Maps"); }

TEST(MapPacksPanelInTheWindow, ClickedRemoveAsksThenTheRowGoes) {
  testing::Driver d(write_map_panel_vault);
  d.start();
  ASSERT_TRUE(d.app().vault_open());
  const fs::path borders = d.home().root() / "b.geojson";
  // A small closed ring: a polygon in GeoJSON has to end on the point it began with.
  corvane::testing::spit(borders,
                         "{\"type\":\"Feature\",\"geometry\":{\"type\":\"Polygon\",\"coordinates\":"
                         "[[[0,0],[1,0],[1,1],[0,0]]]}}");
  // The pack is made before the panel opens. Its folder name comes from the title, "Realm of Old"
  // becoming realm-of-old, and the check on disk below relies on that.
  ASSERT_TRUE(create_map_pack_folder(map_packs_dir(), "Realm of Old", 1500, 1600, borders));
  d.app().workspace()->main_tab.screen = MapScreen{};
  d.send(m::TogglePanel{PanelId::MapPacks});
  d.advance(std::chrono::seconds(1));  // the panels' opening slide
  tk::testing::Simulator& view = d.view();
  ASSERT_TRUE(view.find_text("Realm of Old"));
  ASSERT_TRUE(view.click("Remove"));
  // The first click only raises the question; the removal waits for Confirm. Without the overlay
  // there is nothing to confirm, so the test stops here.
  ASSERT_TRUE(d.app().workspace()->overlay);
  tk::testing::Simulator& asked = d.view();
  EXPECT_TRUE(asked.find_text("Remove this era map?"));
  ASSERT_TRUE(asked.click("Confirm"));
  // The folder must be gone from disk as well as the row from the panel, since either could happen
  // without the other.
  EXPECT_FALSE(fs::exists(map_packs_dir() / "realm-of-old"));
  tk::testing::Simulator& after = d.view();
  EXPECT_FALSE(after.find_text("Realm of Old"));
  EXPECT_TRUE(after.find_text(lookup_text("mappacks.empty")));
}

}  // namespace corvane::ui::map_packs_panel_test
