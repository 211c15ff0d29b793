// The window driven as a person drives it: shortcuts, typing, clicks and
// drags on the drawn view of the whole App (through the toolkit's
// Simulator, with the App's key listeners and the tasks' focus operations
// as the window has them), on a small vault in a scratch home.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "config/panel_layout.hpp"
#include "config/settings_file.hpp"
#include "gui/app/app.hpp"
#include "gui/app/messages/vault.hpp"
#include "gui/app/tree_event_batch.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/state/panels.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "support/driver.hpp"
#include "test_support.hpp"
#include "tk/testing.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;
using corvane::testing::spit;

std::string person(int n, std::string_view given, std::string_view surname, std::string_view more = "") {
  return fmt::format("---\ntype: person\nid: \"@I{}@\"\ngiven: {}\nsurname: {}\n{}---\n", n, given, surname, more);
}

tk::Modifiers ctrl() {
  tk::Modifiers m;
  m.bits = tk::Modifiers::kControl;
  return m;
}

struct WindowInput : ::testing::Test {
  fs::path vault;
  testing::Driver d{[this](testing::ScratchHome& home) {
    vault = home.root() / "Kroger family";
    spit(vault / "Persons/I1.md", person(1, "Karl", "Kröger", "sex: male\nmarriages:\n- spouse: '[[I2]]'\n  union_id: U1\n"));
    spit(vault / "Persons/I2.md", person(2, "Anna", "Kowalska", "sex: female\nmarriages:\n- spouse: '[[I1]]'\n  union_id: U1\n"));
    spit(vault / "Persons/I3.md", person(3, "Jan", "Nowak", "parents:\n- '[[I1]]'\n- '[[I2]]'\nparent_unions:\n- U1\n"));
    spit(vault / "Persons/I4.md", person(4, "Ewa", "Lis"));
    home.write_settings(fmt::format(
        "update_check = false\nautocommit = false\n[[vaults]]\nid = \"k\"\nname = \"Kroger\"\npath = \"{}\"\n",
        vault.string()));
  }};

  void SetUp() override {
    set_locale("en");
    d.start();
    ASSERT_TRUE(d.app().vault_open());
  }
  VaultWorkspace& ws() { return *d.app().workspace(); }
  // Ctrl+B, then the panel's opening animation runs to its end (the window
  // redraws on its ticks).
  void open_people_panel(tk::testing::Simulator& view) {
    view.tap_char("b", ctrl());
    d.advance(std::chrono::seconds(1));
    view.rebuild();
  }
  bool shows_text_containing(tk::testing::Simulator& view, std::string_view part) {
    for (const auto& found : view.all_texts())
      if (found.text.find(part) != std::string::npos) return true;
    return false;
  }
};

TEST_F(WindowInput, CtrlPThenTypingFillsQuickFindAndEnterOpensThePerson) {
  auto& view = d.view();
  view.tap_char("p", ctrl());
  ASSERT_TRUE(d.app().quick_find_query);
  EXPECT_TRUE(view.ui().is_focused("quick_find_input")) << "the field of the new view has the focus";
  view.type("kr");
  ASSERT_TRUE(d.app().quick_find_query);
  EXPECT_EQ(*d.app().quick_find_query, "kr");
  EXPECT_TRUE(shows_text_containing(view, "Kröger"));
  EXPECT_FALSE(shows_text_containing(view, "Nowak"));
  view.tap_key(tk::NamedKey::Enter);
  EXPECT_FALSE(d.app().quick_find_query) << "Enter closes the quick find";
  EXPECT_EQ(ws().selected_person, std::optional<std::string>("@I1@"));
}

TEST_F(WindowInput, TheRootPickerTakesTypingOnceOpened) {
  auto& view = d.view();
  ASSERT_TRUE(view.click(lookup_text("home.pick_root")));
  ASSERT_TRUE(d.app().founder_picker_open);
  EXPECT_TRUE(view.ui().is_focused("home_root_input"));
  view.type("kr");
  EXPECT_EQ(d.app().founder_search, "kr");
  EXPECT_TRUE(shows_text_containing(view, "Kröger"));
}

TEST_F(WindowInput, DraggingAPanelGripResizesItAndSavesTheWidth) {
  auto& view = d.view();
  open_people_panel(view);
  const PanelSlot* people = find_panel(ws().panel_layout, PanelId::People);
  ASSERT_TRUE(people && people->open);
  ASSERT_FALSE(people->right);
  const float before = people->width;
  const auto title = view.find_text(lookup_text("shell.people"));
  ASSERT_TRUE(title);
  // The grip on the people card's inner (right) edge: the first one right of its title.
  std::optional<tk::Rect> grip;
  for (const auto& found : view.all_texts())
    if (found.text == "⋮" && found.bounds.x > title->bounds.x && (!grip || found.bounds.x < grip->x)) grip = found.bounds;
  ASSERT_TRUE(grip);
  const tk::Point start = grip->center();
  view.press_at(start);
  ASSERT_FALSE(std::holds_alternative<PanelResizeIdle>(d.app().panel_resize));
  // A person's drag: 160 px in steps of 8; the first step only finds the pointer.
  for (int dx = 8; dx <= 160; dx += 8) view.move_to({start.x + static_cast<float>(dx), start.y + 3});
  view.release_at({start.x + 160, start.y + 3});
  EXPECT_TRUE(std::holds_alternative<PanelResizeIdle>(d.app().panel_resize));
  people = find_panel(ws().panel_layout, PanelId::People);
  EXPECT_FLOAT_EQ(people->width, before + 152);
  const auto saved = load_app_config().panels;
  ASSERT_TRUE(saved);
  EXPECT_EQ(*saved, panel_layout_from_slots(ws().panel_layout)) << "the new width is saved";
}

TEST_F(WindowInput, ThePeopleSearchFiltersTheList) {
  auto& view = d.view();
  open_people_panel(view);
  ASSERT_TRUE(find_panel(ws().panel_layout, PanelId::People)->open);
  ASSERT_TRUE(shows_text_containing(view, "Nowak"));
  ASSERT_TRUE(view.click(lookup_text("action.search")));
  view.type("kr");
  EXPECT_EQ(d.app().people_search, "kr");
  EXPECT_TRUE(shows_text_containing(view, "Kröger"));
  EXPECT_FALSE(shows_text_containing(view, "Nowak"));
  EXPECT_FALSE(shows_text_containing(view, "Lis"));
}

// The vault's folder goes while it is open: the watcher's next batch, small
// (note by note) or large (a full read), closes the vault and says so.
TEST_F(WindowInput, AVaultFolderDeletedWhileOpenReturnsToThePicker) {
  for (const std::size_t removed : {std::size_t{4}, std::size_t{70}}) {
    SCOPED_TRACE(removed);
    if (!d.app().vault_open()) {
      ASSERT_TRUE(d.view().click("Kroger")) << "the known vault is listed";
      ASSERT_TRUE(d.app().vault_open());
    }
    const fs::path moved = vault.parent_path() / "Kroger family (moved)";
    fs::rename(vault, moved);
    std::vector<TreeEvent> events;
    for (std::size_t i = 0; i < removed; ++i) events.push_back(WatchRemoved{fmt::format("Persons/I{}.md", i + 1)});
    d.send(m::TreeEventsReceived{std::make_shared<const TreeEventBatch>(TreeEventBatch{std::move(events)})});
    EXPECT_TRUE(std::holds_alternative<NoVault>(d.app().phase)) << "back at the picker";
    ASSERT_TRUE(d.app().status);
    EXPECT_EQ(d.app().status->text, lookup_text_with_args("status.vault_gone", {{"path", vault.string()}}));
    auto& view = d.view();
    EXPECT_TRUE(view.find_text(d.app().status->text));
    EXPECT_FALSE(shows_text_containing(view, "Saving failed"));
    EXPECT_FALSE(view.find_text(lookup_text("home.families"))) << "no half of the vault";
    fs::rename(moved, vault);
  }
}

}  // namespace
}  // namespace corvane::ui
