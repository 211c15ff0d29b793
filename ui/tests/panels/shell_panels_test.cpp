// The side panels' shell messages through the dispatcher, on a real vault in
// a scratch home: what each does to the slot list and what reaches
// config.toml.
#include "gui/handlers/shell_panels.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "config/settings_file.hpp"
#include "gui/state/panels.hpp"
#include "support/driver.hpp"
#include "test_support.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;
using corvane::testing::spit;

// Slots keep their kind as a plain byte, so a PanelId has to be cast before it can be compared
// with one or stored in one.
std::uint8_t code(PanelId kind) { return static_cast<std::uint8_t>(kind); }

// The slot list as one line: kind, width, side (L/R), "+" when visible.
std::string line(const std::vector<PanelSlot>& panels) {
  // Tests compare whole layouts through this text, so a difference in order, width, side or
  // visibility shows up in a single failure message.
  std::string out;
  // Whole widths print without a decimal point: a visible inspector 340 wide on the left becomes
  // "inspector:340L+", and a hidden filters panel 260 wide on the right "filters:260R". The
  // separator goes before every entry except the first.
  for (const PanelSlot& s : panels)
    out += fmt::format("{}{}:{}{}{}", out.empty() ? "" : " ", panel_kind_word(s.kind), s.width, s.right ? 'R' : 'L',
                       s.open ? "+" : "");
  return out;
}

// Loads the settings again at each call, so a test compares what was written, not what the app
// holds in memory. Empty when the settings hold no panel layout.
std::optional<PanelLayoutConfig> saved_panels() { return load_app_config().panels; }

// A driver with a small vault open, the default layout in place (the
// inspector shown on the left) and the panel animations caught up with it.
struct Panels : ::testing::Test {
  // The callback fills the scratch home with one person note and a settings entry that points at
  // its folder; SetUp then starts the driver on them.
  testing::Driver d{[](testing::ScratchHome& home) {
    const fs::path vault = home.root() / "Lis family";
    spit(vault / "Persons" / "I1.md", "---\ntype: person\nid: \"@I1@\"\nname: Anna Lis\n---\n");
    home.write_settings(fmt::format("update_check = false\n[[vaults]]\nid = \"lis\"\nname = \"Lis\"\npath = \"{}\"\n",
                                    vault.string()));
  }};

  void SetUp() override {
    d.start();
    // Must come before the first ws(), which dereferences the workspace pointer.
    ASSERT_TRUE(d.app().vault_open());
    // Assigned directly instead of through a message, so this step itself saves nothing; a layout
    // found in the settings later comes from the messages a test sends.
    ws().panel_layout = default_panel_layout();
    update_panel_transitions(d.app());
  }
  App& app() { return d.app(); }
  VaultWorkspace& ws() { return *d.app().workspace(); }
  // The kind must have a slot, because the result of find_panel is dereferenced unchecked. The
  // reference points into the layout vector, so take it anew after a message that may reorder or
  // replace the list.
  PanelSlot& slot(PanelId kind) { return *find_panel(ws().panel_layout, kind); }
  bool visible(PanelId kind) { return panel_visible(ws().panel_layout, kind); }
};

// Each case sends its messages from the default layout and checks the slots. The loop below then
// checks, for every case alike, that no drag is left running and that the saved layout matches the
// one in memory.
TEST_F(Panels, MessagesChangeTheSlotsAndSaveThem) {
  struct Case {
    const char* name;
    std::vector<Message> messages;
    // The lambdas capture nothing, so the fixture is passed in, along with a copy of the layout
    // from before the messages.
    std::function<void(Panels&, const std::vector<PanelSlot>& before)> check;
  };
  using P = PanelId;
  const std::vector<Case> cases = {
      {"showing a panel hides the visible one of its side and takes its width",
       {m::TogglePanel{P::People}},
       [](Panels& t, const auto&) {
         EXPECT_TRUE(t.visible(P::People));
         EXPECT_FALSE(t.visible(P::Inspector));
         // People is 300 wide by default and takes over the inspector's 340; the inspector keeps
         // its own 340 for its next showing.
         EXPECT_EQ(t.slot(P::People).width, 340.0f);
         EXPECT_EQ(t.slot(P::Inspector).width, 340.0f);
       }},
      {"showing a panel on a side with none visible keeps its width",
       {m::TogglePanel{P::Places}},
       [](Panels& t, const auto&) {
         EXPECT_TRUE(t.visible(P::Places));
         // The inspector is docked left and Places right, so both can be visible at once.
         EXPECT_TRUE(t.visible(P::Inspector));
         EXPECT_EQ(t.slot(P::Places).width, 320.0f);
       }},
      {"hiding a visible panel changes no other slot",
       {m::TogglePanel{P::Inspector}},
       [](Panels& t, const auto& before) {
         // Editing a copy of the old layout and comparing all of it proves that order, widths and
         // sides stayed as they were, not just the one flag.
         auto expected = before;
         find_panel(expected, P::Inspector)->open = false;
         EXPECT_EQ(line(t.ws().panel_layout), line(expected));
       }},
      {"moving a hidden panel to the other side shows it there and hides that side's panel",
       {m::MovePanel{P::Places, PanelSide::Left}},
       [](Panels& t, const auto&) {
         EXPECT_TRUE(t.visible(P::Places));
         EXPECT_FALSE(t.slot(P::Places).right);
         EXPECT_FALSE(t.visible(P::Inspector));
         // Moving follows the same width rule as showing: Places gives up its own 320 for the 340
         // of the panel it replaces.
         EXPECT_EQ(t.slot(P::Places).width, 340.0f);
       }},
      {"moving a visible panel to its own side keeps it shown",
       {m::MovePanel{P::Inspector, PanelSide::Left}},
       [](Panels& t, const auto& before) { EXPECT_EQ(line(t.ws().panel_layout), line(before)); }},
      {"a right panel dragged 40 pixels to the left is 40 pixels wider",
       {m::TogglePanel{P::Filters}, m::PanelResizeStart{P::Filters}, m::PanelResizeMove{{1000, 5}},
        m::PanelResizeMove{{960, 5}}, m::PanelResizeEnd{}},
       [](Panels& t, const auto&) { EXPECT_EQ(t.slot(P::Filters).width, 300.0f); }},
      {"a left panel dragged 40 pixels to the right is 40 pixels wider",
       {m::PanelResizeStart{P::Inspector}, m::PanelResizeMove{{100, 0}}, m::PanelResizeMove{{140, 0}},
        m::PanelResizeEnd{}},
       [](Panels& t, const auto&) { EXPECT_EQ(t.slot(P::Inspector).width, 380.0f); }},
      {"a new start during a drag restarts it: its first move only records",
       {m::PanelResizeStart{P::Inspector}, m::PanelResizeMove{{100, 0}}, m::PanelResizeStart{P::People},
        m::PanelResizeMove{{400, 0}}, m::PanelResizeMove{{420, 0}}, m::PanelResizeEnd{}},
       [](Panels& t, const auto&) {
         // The inspector's only move, to 100, was a first move and so just recorded the pointer.
         // After the second start, 400 is recorded and 420 adds 20 to the 300 of People, which can
         // be resized while hidden.
         EXPECT_EQ(t.slot(P::Inspector).width, 340.0f);
         EXPECT_EQ(t.slot(P::People).width, 320.0f);
       }},
      {"the rail moves a panel up and down one place",
       {m::RailMoveUp{P::Tree}, m::RailMoveDown{P::People}},
       [](Panels& t, const auto&) {
         // From people, inspector, filters, graph, tree: Tree goes up past Graph, then People goes
         // down past the inspector. Slots from the sixth on are not touched.
         const auto& p = t.ws().panel_layout;
         EXPECT_EQ(p[0].kind, code(P::Inspector));
         EXPECT_EQ(p[1].kind, code(P::People));
         EXPECT_EQ(p[2].kind, code(P::Filters));
         EXPECT_EQ(p[3].kind, code(P::Tree));
         EXPECT_EQ(p[4].kind, code(P::Graph));
       }},
      {"up on the first and down on the last change nothing",
       {m::RailMoveUp{P::People}, m::RailMoveDown{P::Anniversaries}},
       [](Panels& t, const auto& before) { EXPECT_EQ(line(t.ws().panel_layout), line(before)); }},
      {"restoring gives the default table with only the inspector shown",
       {m::RailMoveDown{P::People}, m::MovePanel{P::Health, PanelSide::Right}, m::PanelResizeStart{P::Health},
        m::PanelResizeMove{{500, 0}}, m::PanelResizeMove{{300, 0}}, m::PanelResizeEnd{}, m::RestorePanelLayout{}},
       [](Panels& t, const auto&) {
         // The messages before the restore changed the order, Health's side and its width, so the
         // full line shows that all of these are reset, not only visibility.
         EXPECT_EQ(line(t.ws().panel_layout),
                   "people:300L inspector:340L+ filters:260R graph:260R tree:260R places:320R map_packs:300R "
                   "map_editor:300R health:360L sources:340L research_log:360L anniversaries:300L");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Resets memory only. The settings file still holds the previous case's layout until this
    // case's messages save.
    ws().panel_layout = default_panel_layout();
    update_panel_transitions(app());
    // A copy, since the messages change the layout in place.
    const std::vector<PanelSlot> before = ws().panel_layout;
    for (const Message& message : c.messages) d.send(message);
    c.check(*this, before);
    EXPECT_TRUE(std::holds_alternative<PanelResizeIdle>(app().panel_resize));
    const auto saved = saved_panels();
    ASSERT_TRUE(saved);
    // This holds for cases that change nothing too: "up on the first" follows a case that saved
    // another order, so the default layout must have been written again for the two to match.
    EXPECT_EQ(*saved, panel_layout_from_slots(ws().panel_layout)) << "the layout in memory is the one saved";
  }
}

// The unclamped width is 340 plus the pointer's distance from 100, and the limits apply at each
// move, before the drag ends.
TEST_F(Panels, WidthLimitsDuringADrag) {
  struct Case {
    const char* name;
    float window_width;
    float pointer_to;  // from 100, on the left-docked inspector (340 wide)
    float width;
  };
  // Pointer at 1000 asks for 340 + 900 = 1240, cut to 500 in a 1000-pixel window. In a 300-pixel
  // window half would be 150, but the minimum of 200 wins. Pointer at -1000 asks for -760 and gets
  // 200; pointer at 50 asks for 290 and gets it.
  const std::vector<Case> cases = {
      {"at most half the window", 1000, 1000, 500},
      {"at most 200 in a 300-pixel window", 300, 1000, 200},
      {"at most 1600 before the window reported its size", 0, 3000, 1600},
      {"never narrower than 200", 1000, -1000, 200},
      {"within the limits the width follows the pointer", 1000, 50, 290},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ws().panel_layout = default_panel_layout();
    // Set directly in the app's state; 0 stands for a window that has not reported its size.
    app().window.size.width = c.window_width;
    d.send(m::PanelResizeStart{PanelId::Inspector});
    d.send(m::PanelResizeMove{{100, 0}});
    d.send(m::PanelResizeMove{{c.pointer_to, 0}});
    EXPECT_EQ(slot(PanelId::Inspector).width, c.width);
    d.send(m::PanelResizeEnd{});
  }
}

TEST_F(Panels, TheDragSavesOnceAtItsEnd) {
  // The whole file is kept as text, so any write during the drag that alters it would show.
  const std::string file_before = corvane::testing::slurp(app_config_path());
  d.send(m::PanelResizeStart{PanelId::Inspector});
  d.send(m::PanelResizeMove{{100, 0}});
  EXPECT_EQ(slot(PanelId::Inspector).width, 340.0f) << "the first move only records the pointer";
  d.send(m::PanelResizeMove{{160, 0}});
  // 340 + (160 - 100) = 400, measured from the recorded first move.
  EXPECT_EQ(slot(PanelId::Inspector).width, 400.0f);
  EXPECT_EQ(corvane::testing::slurp(app_config_path()), file_before) << "nothing is saved while dragging";
  d.send(m::PanelResizeEnd{});
  ASSERT_TRUE(saved_panels());
  // Index 1 is the inspector's place in the default order, which the saved list keeps.
  EXPECT_EQ(saved_panels()->panels[1].width, 400.0f);
  // A move after the end is no drag.
  d.send(m::PanelResizeMove{{500, 0}});
  EXPECT_EQ(slot(PanelId::Inspector).width, 400.0f);
}

TEST_F(Panels, PlacingTheInspectorOrItsDisplacedPanelForgetsTheDisplacement) {
  struct Case {
    const char* name;
    Message message;
    bool forgotten;
  };
  const std::vector<Case> cases = {
      {"the inspector moved", m::MovePanel{PanelId::Inspector, PanelSide::Right}, true},
      {"the displaced panel moved", m::MovePanel{PanelId::Places, PanelSide::Left}, true},
      {"another panel moved", m::MovePanel{PanelId::Filters, PanelSide::Right}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ws().panel_layout = default_panel_layout();
    update_panel_transitions(app());
    // Set again for every case, because a case that forgets it would leave nothing for the next to
    // test.
    app().panel_before_inspector = PanelId::Places;
    d.send(c.message);
    EXPECT_EQ(!app().panel_before_inspector, c.forgotten);
  }
}

TEST_F(Panels, AStoredWidthThatIsNotANumberOpensAtItsDefault) {
  // As the next opening of the vault reads it back.
  PanelLayoutConfig stored;
  // NaN compares false with every number, so a limit check built on comparisons alone can let it
  // through, and adding a drag distance to it gives NaN again.
  stored.panels = {{"people", false, true, std::numeric_limits<float>::quiet_NaN()}};
  ws().panel_layout = panel_slots_from_settings(stored);
  d.send(m::TogglePanel{PanelId::People});
  EXPECT_EQ(slot(PanelId::People).width, 300.0f);
  d.send(m::PanelResizeStart{PanelId::People});
  d.send(m::PanelResizeMove{{100, 0}});
  d.send(m::PanelResizeMove{{130, 0}});
  d.send(m::PanelResizeEnd{});
  // 300 + 30: the drag starts from a real number, so the default replaced the NaN in the slot
  // itself.
  EXPECT_EQ(slot(PanelId::People).width, 330.0f);
  EXPECT_EQ(saved_panels()->panels[0].width, 330.0f);
}

// The rail's operations on a list that lacks kinds.
TEST(PanelRail, OperationsOnAShortList) {
  // Every word is followed by a space, the last one too, which is why the expected strings end in
  // one.
  auto kinds = [](const std::vector<PanelSlot>& panels) {
    std::string out;
    for (const PanelSlot& s : panels) out += std::string(panel_kind_word(s.kind)) + " ";
    return out;
  };
  // Tree is hidden on the right and Health visible on the left.
  std::vector<PanelSlot> panels = {{code(PanelId::Tree), 260, true, false}, {code(PanelId::Health), 360, false, true}};
  move_panel_before(panels, PanelId::Tree, PanelId::Sources);
  EXPECT_EQ(kinds(panels), "health tree ") << "before a kind that is not there: to the end";
  // None of these five calls may add a slot for People or disturb the two that exist.
  move_panel_before(panels, PanelId::People, PanelId::Tree);
  rail_move_up(panels, PanelId::People);
  rail_move_down(panels, PanelId::People);
  toggle_side_panel(panels, PanelId::People);
  move_side_panel(panels, PanelId::People, PanelSide::Left);
  EXPECT_EQ(kinds(panels), "health tree ") << "a kind without a slot changes nothing";
  // The swap goes by position in the list, although the two panels are docked on different sides.
  rail_move_down(panels, PanelId::Health);
  EXPECT_EQ(kinds(panels), "tree health ");
  // The second argument is the upper limit: 150 is raised to the minimum of 200, and 900 is cut to
  // 640.
  EXPECT_EQ(clamp_panel_width(150, 200), 200.0f);
  EXPECT_EQ(clamp_panel_width(900, 640), 640.0f);
}

// Without a vault no slot exists to change and nothing is saved.
TEST(PanelsWithoutAVault, ChangeNothingAndSaveNothing) {
  testing::Driver d([](testing::ScratchHome& home) { home.write_settings("update_check = false\n"); });
  d.start();
  ASSERT_FALSE(d.app().vault_open());
  const fs::path file = app_config_path();
  const std::string before = corvane::testing::slurp(file);
  // The one piece of state here that a message can still change without a vault; the move of
  // People below clears it.
  d.app().panel_before_inspector = PanelId::People;
  for (const Message& message :
       std::vector<Message>{m::TogglePanel{PanelId::Health}, m::MovePanel{PanelId::People, PanelSide::Right},
                            m::RailMoveUp{PanelId::Tree}, m::RailMoveDown{PanelId::Tree}, m::RestorePanelLayout{},
                            m::PanelResizeStart{PanelId::People}, m::PanelResizeMove{{1, 1}},
                            m::PanelResizeMove{{90, 1}}, m::PanelResizeEnd{}})
    d.send(message);
  EXPECT_EQ(corvane::testing::slurp(file), before);
  EXPECT_FALSE(d.app().panel_before_inspector) << "moving the displaced panel forgets it, vault or not";
  // A whole drag was sent, two moves included, and it must not leave the app in a resizing state.
  EXPECT_TRUE(std::holds_alternative<PanelResizeIdle>(d.app().panel_resize));
}

}  // namespace
}  // namespace corvane::ui

namespace corvane::ui {
namespace {

// Every settings write that fails says so, whatever asked for it.
TEST_F(Panels, ASettingsWriteThatFailsSaysSoOnTheStatusLine) {
  // A folder where config.toml belongs: loading gives the defaults, saving fails.
  fs::remove(app_config_path());
  // Done after SetUp has opened the vault, so the messages still have a workspace to act on and
  // only the saving goes wrong.
  fs::create_directories(app_config_path());
  // Panel, autocommit and map messages are mixed on purpose of coverage: each must report the
  // failure by itself.
  const std::vector<std::pair<const char*, Message>> steps{
      {"rail up", m::RailMoveUp{PanelId::Tree}},
      {"rail down", m::RailMoveDown{PanelId::People}},
      {"restore layout", m::RestorePanelLayout{}},
      {"autocommit", m::ToggleAutocommit{false}},
      {"map country", m::SetMapCountry{"pl"}},
  };
  for (const auto& [what, message] : steps) {
    // Cleared before each step, or the error of the step before would satisfy the checks.
    d.app().status.reset();
    d.send(message);
    ASSERT_TRUE(d.app().status) << what;
    EXPECT_TRUE(d.app().status->is_error()) << what;
    // Only the prefix is compared; the rest of the text is printed if the check fails.
    EXPECT_TRUE(d.app().status->text.starts_with("Saving failed: ")) << what << ": " << d.app().status->text;
  }
}

}  // namespace
}  // namespace corvane::ui
