// The main frame on a real vault opened by the App driver: rails and their
// dots, the side-panel cards with their openness, moving, closing and
// resizing, the person context menu near the window's edges, and the modal
// overlay above everything, pressed through the toolkit's simulator with
// every message going through App::update.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "gui/app/app.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/handlers/settings.hpp"
#include "gui/kit/helpers.hpp"
#include "gui/kit/styles.hpp"
#include "gui/shell/frame/frame.hpp"
#include "gui/shell/panels/host.hpp"
#include "gui/state/panels.hpp"
#include "i18n/locale.hpp"
#include "model/labels.hpp"
#include "../../support/driver.hpp"
#include "../../support/simulated_messages.hpp"
#include "test_support.hpp"
#include "tk/testing.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;
using corvane::testing::spit;
using tk::Point;
using tk::Rect;
using tk::Size;

// Default window of the fixture's helpers. Several expected positions are worked out from it, such
// as the right rail starting at 1280 - 52 = 1228.
constexpr Size kWindow{1280, 800};
// Label of the body's one control, which sends m::ClearStatus. Tests press it to learn whether the
// body can be reached or is covered by a drag layer or a menu's backdrop.
constexpr const char* kBodyButton = "Body button";

// Builds a note of front matter alone. The gedcom_id is quoted because YAML reserves '@' at the
// start of a plain value; n = 1 gives '@I1@'.
std::string person_note(int n, std::string_view given, std::string_view surname) {
  return fmt::format("---\ntype: person\ngiven: {}\nsurname: {}\ngedcom_id: '@I{}@'\n---\n", given, surname, n);
}

// PanelSlot keeps its kind as a raw byte, so the enum has to be narrowed before it is stored.
std::uint8_t code(PanelId kind) { return static_cast<std::uint8_t>(kind); }

// Builds a panel entry with exactly the fields these tests vary; the rest keep their defaults. The
// default width of 300 is the base of the card widths expected further down.
PanelSlot slot_of(PanelId kind, bool right, bool open, float width = 300) {
  PanelSlot slot;
  slot.kind = code(kind);
  slot.width = width;
  slot.right = right;
  slot.open = open;
  return slot;
}

// Opens a two-person vault through the real App and draws the frame from its current state. A test
// changes the workspace, view or openness, then either measures with layout() and frame_layer() or
// calls frame() and presses controls. Messages from frame()'s simulator go back into the App, so
// their effect can be read from ws().
struct Frame : ::testing::Test {
  fs::path vault;
  // The callback assigns vault, so vault has to stay declared above d: members are constructed in
  // declaration order and destroyed in reverse.
  testing::Driver d{[this](testing::ScratchHome& home) {
    vault = home.root() / "Frame family";
    spit(vault / "Persons/I1.md", person_note(1, "Anna", "Kowalska"));
    spit(vault / "Persons/I2.md", person_note(2, "Jan", "Nowak"));
    home.write_settings(fmt::format(
        "update_check = false\nautocommit = false\n[[vaults]]\nid = \"f\"\nname = \"Frame\"\npath = \"{}\"\n",
        vault.string()));
  }};
  // The screen the frame is told about (none: home); tests set it directly,
  // as the frame reads only its input.
  std::optional<ViewKind> view;
  // Sampled openness of panels in motion, from 0 to 1. A panel without an entry counts as settled:
  // full width if its slot is open, no card if it is closed.
  std::map<PanelId, float> openness;
  // Built once in SetUp and lent to inputs as a raw pointer, so it must outlive any view still
  // being drawn.
  std::unique_ptr<ShellViewContext> host;
  // Owns the simulator that frame() returns by reference. Another call to frame() replaces it,
  // which leaves earlier references dangling; sent() needs one such call first.
  std::unique_ptr<tk::testing::Simulator> sim;

  // A failed assertion here keeps the test body from running, and that is what lets ws()
  // dereference the workspace unchecked.
  void SetUp() override {
    d.start();
    ASSERT_TRUE(d.app().vault_open());
    host = std::make_unique<ShellViewContext>(shell_view_context(d.app(), 1.0f));
  }

  // Requires an open vault, which SetUp has asserted.
  VaultWorkspace& ws() { return *d.app().workspace(); }
  std::vector<PanelSlot>& slots() { return ws().panel_layout; }
  std::string anna() {
    for (const auto& [id, person] : ws().tree->persons)
      if (person.name.given == "Anna") return id;
    return "<none>";
  }

  // What the root view hands the frame, read from the App as it stands.
  ShellFrameInput input() {
    // Assembled anew on each call because it holds pointers into the App and the workspace.
    // Keeping an input across an update could leave it with a stale overlay or panel list.
    const App& app = d.app();
    const VaultWorkspace& w = *app.workspace();
    ShellFrameInput in;
    in.content = tk::element(tk::column({tk::text("BODY"), tk::button(tk::text(kBodyButton)).on_press(
                                                               msg(m::ClearStatus{}))}));
    in.view_kind = view;
    in.panels = &w.panel_layout;
    in.panel_openness = openness;
    in.has_edit_states = !w.edit_states.empty();
    in.app = &app;
    // The menu's person and position live in separate workspace fields; the person alone decides
    // whether there is a menu.
    if (w.context_menu_person) in.context_menu = ContextMenuAt{*w.context_menu_person, w.context_menu_x, w.context_menu_y};
    // Whatever state is not idle counts as resizing, so the drag layer is up from the press on the
    // grip, before the width has changed.
    in.resizing = !std::holds_alternative<PanelResizeIdle>(app.panel_resize);
    in.family = w.tree.get();
    in.host = host.get();
    // A null pointer tells the frame that no overlay is open.
    in.overlay = w.overlay ? &*w.overlay : nullptr;
    in.overlay_inputs.app = &app;
    return in;
  }

  // The frame in the simulator; what its controls send is dispatched.
  tk::testing::Simulator& frame(Size window = kWindow) {
    // The view is a callback that calls input() again, so a rebuild picks up changes made by the
    // App or by the test itself.
    sim = std::make_unique<tk::testing::Simulator>([this] { return shell_frame_view(input()); }, window,
                                                   d.app().theme());
    // Messages that carry no application message are skipped here. Simulators built directly in
    // the tests lack this hook, so pressing their controls leaves the App unchanged.
    sim->set_update([this](const tk::Message& m) {
      if (const Message* mine = message_of(m)) d.send(*mine);
    });
    return *sim;
  }
  // Hands over what has arrived since the previous call, so successive presses can be compared
  // with complete lists. Leaving out a call makes the next list longer.
  std::vector<Message> sent() { return testing::app_messages(*sim); }
  // Lays the frame out from the current state without touching sim. Use it to measure, and frame()
  // to press.
  tk::Node layout(Size window = kWindow) { return tk::testing::layout_of(shell_frame_view(input()), window); }
  // The frame's own layer, the first of the window's stack (menus and
  // overlays stand over it).
  tk::Node frame_layer(Size window = kWindow) { return layout(window).children.at(0); }
};

// The main row of a frame without menu or overlay: base column, then the row.
const tk::Node& main_row(const tk::Node& root) { return root.children.at(0); }

// Serves failure output: two messages come out as "first; second; ", an empty list as an empty
// string.
std::string texts_of(const std::vector<Message>& messages) {
  std::string out;
  for (const Message& m : messages) out += debug_text(m) + "; ";
  return out;
}

// Checks the alternative, then that v0 is set, and only then looks inside it, so a settings
// message without a value gives false.
bool is_settings_toggle(const Message& message) {
  const auto* settings = message.get_if<m::Settings>();
  return settings && settings->v0 && std::holds_alternative<SettingsMsg::Toggle>(settings->v0->value);
}

// --- Rails -------------------------------------------------------------------

TEST_F(Frame, EmptyPanelListLeavesTheSettingsButtonAtTheFootOfTheLeftRail) {
  // Without entries the left rail still has its spacer and the settings button, while the right
  // rail disappears from the row altogether.
  slots().clear();
  const tk::Node root = frame_layer();
  const tk::Node& row = main_row(root);
  ASSERT_EQ(row.children.size(), 2u) << "left rail and body, no right rail";
  // Paths are child indices from the root: {0, 0} is the main row's first child, the left rail,
  // and {0, 0, 1} the second item in that rail.
  const Rect rail = tk::testing::rect_at(root, {0, 0});
  EXPECT_FLOAT_EQ(rail.width, 52);
  EXPECT_FLOAT_EQ(rail.height, kWindow.height);
  ASSERT_EQ(row.children[0].children.size(), 2u) << "the spacer and the settings button";
  const Rect settings = tk::testing::rect_at(root, {0, 0, 1});
  // The padding is 6, so the button's lower edge is expected at 800 - 6 = 794, give or take half a
  // pixel.
  EXPECT_NEAR(settings.y + settings.height, kWindow.height - 6, 0.5f) << "at the rail's foot, inside its padding";

  // The rectangle measured by layout can be pressed here because the simulator draws the same
  // state in a window of the same size.
  frame().click_at(settings.center());
  const auto messages = sent();
  ASSERT_EQ(messages.size(), 1u) << texts_of(messages);
  EXPECT_TRUE(is_settings_toggle(messages[0])) << texts_of(messages);
}

TEST_F(Frame, EveryEntryGoesToTheRailOfItsSideInListOrder) {
  // The sides alternate on purpose: each rail must pick out its own entries and keep their
  // relative order, giving Sources, Inspector on the left and People, Tree on the right.
  slots() = {slot_of(PanelId::Sources, false, false), slot_of(PanelId::People, true, false),
             slot_of(PanelId::Inspector, false, false), slot_of(PanelId::Tree, true, false)};
  const tk::Node root = frame_layer();
  const tk::Node& row = main_row(root);
  ASSERT_EQ(row.children.size(), 3u) << "left rail, body, right rail";
  // Two entries, then the spacer and the settings button.
  EXPECT_EQ(row.children[0].children.size(), 2u + 2u);
  EXPECT_EQ(row.children[2].children.size(), 2u) << "no settings button on the right";
  EXPECT_FLOAT_EQ(tk::testing::rect_at(root, {0, 2}).x, kWindow.width - 52);

  // The rail buttons send their kinds, in list order per side.
  struct Press {
    // rail is the child index in the main row, so the right rail is 2 because the body is 1; entry
    // is the position within that rail.
    std::size_t rail, entry;
    PanelId kind;
  };
  for (const Press& p : std::vector<Press>{{0, 0, PanelId::Sources},
                                           {0, 1, PanelId::Inspector},
                                           {2, 0, PanelId::People},
                                           {2, 1, PanelId::Tree}}) {
    SCOPED_TRACE(std::string(enum_name(p.kind)));
    // This simulator does not dispatch, so no panel opens between presses and the positions
    // measured in root stay valid for the whole loop.
    tk::testing::Simulator plain([this] { return shell_frame_view(input()); }, kWindow);
    plain.click_at(tk::testing::rect_at(root, {0, p.rail, p.entry}).center());
    const auto messages = testing::app_messages(plain);
    ASSERT_EQ(messages.size(), 1u) << texts_of(messages);
    EXPECT_EQ(messages[0], Message(m::TogglePanel{p.kind}));
  }
}

// The dot a case expects. Danger and Primary also select the theme colour that the drawn pixel is
// compared with.
enum class Dot { None, Danger, Primary };

// Two rules are covered. A panel tied to certain views shows a primary dot while it is closed on a
// view that admits it; the inspector shows a danger dot while edits are pending, open or closed.
TEST_F(Frame, DotsTellWhatWaitsBehindAButton) {
  struct Case {
    const char* name;
    std::optional<ViewKind> view;
    PanelId kind;
    bool open;
    bool editing;
    Dot want;
  };
  const std::vector<Case> cases = {
      {"map editor closed on the map", view::Map{}, PanelId::MapEditor, false, false, Dot::Primary},
      {"map editor open on the map", view::Map{}, PanelId::MapEditor, true, false, Dot::None},
      {"map editor in life-story mode", view::LifeStory{}, PanelId::MapEditor, false, false, Dot::None},
      {"filters closed on the timeline", view::Timeline{}, PanelId::Filters, false, false, Dot::Primary},
      {"tree panel closed on the tree", view::Tree{}, PanelId::Tree, false, false, Dot::Primary},
      {"tree panel closed on the graph", view::Graph{}, PanelId::Tree, false, false, Dot::None},
      {"tree panel on home", std::nullopt, PanelId::Tree, false, false, Dot::None},
      {"filters on home", std::nullopt, PanelId::Filters, false, false, Dot::None},
      {"people closed on the tree", view::Tree{}, PanelId::People, false, false, Dot::None},
      {"inspector closed while editing", std::nullopt, PanelId::Inspector, false, true, Dot::Danger},
      {"inspector open while editing", view::Map{}, PanelId::Inspector, true, true, Dot::Danger},
      {"inspector without edits", view::Map{}, PanelId::Inspector, false, false, Dot::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view = c.view;
    // Sources comes first as a control that must stay without a dot, which puts the panel under
    // test at index 1 of the left rail.
    slots() = {slot_of(PanelId::Sources, false, false), slot_of(c.kind, false, c.open)};
    // Edit states live in the workspace and would carry over from the previous case. A default
    // EditState is enough, since the frame is told merely whether the map is empty.
    ws().edit_states.clear();
    if (c.editing) ws().edit_states.emplace(anna(), EditState{});
    const tk::Node root = frame_layer();
    const tk::Node& entry = main_row(root).children.at(0).children.at(1);
    EXPECT_EQ(main_row(root).children.at(0).children.at(0).children.size(), 1u) << "sources: the button alone";
    // An absent dot means that its layer is absent too, so the entry has a single child and there
    // is no rectangle to measure.
    if (c.want == Dot::None) {
      EXPECT_EQ(entry.children.size(), 1u) << "the button alone";
      continue;
    }
    ASSERT_EQ(entry.children.size(), 2u) << "the button and the dot layer";
    const Rect button = tk::testing::rect_at(root, {0, 0, 1});
    // The path runs through main row, left rail, second entry and dot layer down to the dot
    // itself.
    const Rect dot = tk::testing::rect_at(root, {0, 0, 1, 1, 0});
    EXPECT_FLOAT_EQ(dot.width, 8);
    EXPECT_FLOAT_EQ(dot.height, 8);
    EXPECT_FLOAT_EQ(dot.x + dot.width, button.x + button.width - 2) << "at the right edge, inside padding 2";
    EXPECT_FLOAT_EQ(dot.y, button.y + 2) << "at the top edge";
    // The dot's colour, from the drawn pixels.
    const tk::Theme theme = d.app().theme();
    // Drawn with the App's own theme, the one the wanted colour is taken from; another theme could
    // give a different shade.
    tk::testing::Simulator drawn([this] { return shell_frame_view(input()); }, kWindow, theme);
    const tk::Color got = drawn.snapshot().at(dot.center());
    const tk::Color want = c.want == Dot::Danger ? theme.extended().danger.base.color
                                                 : theme.extended().primary.base.color;
    // The margin of 0.02 is about five steps of an 8-bit channel, enough to absorb rounding in the
    // drawing.
    EXPECT_NEAR(got.r, want.r, 0.02f);
    EXPECT_NEAR(got.g, want.g, 0.02f);
    EXPECT_NEAR(got.b, want.b, 0.02f);
  }
}

// --- Cards -------------------------------------------------------------------

TEST_F(Frame, OpennessDecidesWhetherAndHowWideACardIsDrawn) {
  // sampled is the openness during an animation; when it is empty the slot's open flag decides
  // alone.
  struct Case {
    const char* name;
    bool open;
    std::optional<float> sampled;
    std::optional<float> want_width;  // of the card, without its grip; none: no card
  };
  // Width is the slot's 300 times the openness: 0.4 gives 120 and 0.006 gives 1.8. A closing card
  // is dropped at 0.005 or below, but an opening one is kept even at 0, where it has no width yet.
  const std::vector<Case> cases = {
      {"settled open", true, std::nullopt, 300},
      {"settled closed", false, std::nullopt, std::nullopt},
      {"closing at 0.4", false, 0.4f, 120},
      {"opening at 0.4", true, 0.4f, 120},
      {"closing at 0.005", false, 0.005f, std::nullopt},
      {"closing just above 0.005", false, 0.006f, 1.8f},
      {"opening at 0.005 is still drawn", true, 0.005f, 1.5f},
      {"opening at 0", true, 0.0f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    slots() = {slot_of(PanelId::People, false, c.open)};
    openness.clear();
    if (c.sampled) openness[PanelId::People] = *c.sampled;
    // An empty result means no card, which differs from an openness of 0: that still yields a card
    // element in the row.
    const std::optional<float> shown = shown_panel_openness(slots()[0], input());
    const tk::Node root = frame_layer();
    const tk::Node& row = main_row(root);
    if (!c.want_width) {
      EXPECT_FALSE(shown);
      EXPECT_EQ(row.children.size(), 2u) << "rail and body only";
      continue;
    }
    ASSERT_TRUE(shown);
    ASSERT_EQ(row.children.size(), 3u) << "rail, card, body";
    // In a left card's element, child 0 is the card and child 1 its grip. The grip stays 10 wide
    // however narrow the card gets, so it is measured separately.
    EXPECT_NEAR(tk::testing::rect_at(root, {0, 1, 0}).width, *c.want_width, 1e-3f);
    EXPECT_FLOAT_EQ(tk::testing::rect_at(root, {0, 1, 1}).width, 10) << "the grip, right of a left card";
    EXPECT_FLOAT_EQ(tk::testing::rect_at(root, {0, 1, 0}).x, 52) << "next to the rail";
  }
}

TEST_F(Frame, AClosingCardFadesItsBackgroundWithItsOpenness) {
  // A panel whose body draws nothing yet, so the sample falls on the card.
  const PanelSlot slot = slot_of(PanelId::Health, false, false, 400);
  for (bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    const tk::Theme theme = dark ? tk::Theme::dark() : tk::Theme::light();
    // The style at full openness gives the unfaded paper colour, from which the expected faded
    // shades are computed.
    const tk::Color paper = panel_card_style(theme, 1).background.color;
    for (float o : {1.0f, 0.4f}) {
      SCOPED_TRACE(o);
      // The card over black: the sampled channel is the paper's times its alpha.
      tk::Element over_black = tk::element(tk::container(side_panel_card(slot, o, input()))
                                               .width(tk::fill())
                                               .height(tk::fill())
                                               .style([](const tk::Theme&) {
                                                 tk::ContainerStyle black;
                                                 black.background = tk::Color::black;
                                                 return black;
                                               }));
      // The picture is 500 wide so that some black remains to the right of the card at full
      // openness: 400 + 10 for the grip leaves 90.
      const tk::Snapshot shot = tk::render_element(over_black, {500, 300}, theme);
      // x = 40 lies inside the card at both sizes, 400 wide at openness 1 and 160 at 0.4.
      const tk::Color got = shot.at({40, 200});
      EXPECT_NEAR(got.r, paper.r * o, 0.02f);
      EXPECT_NEAR(got.g, paper.g * o, 0.02f);
      EXPECT_NEAR(got.b, paper.b * o, 0.02f);
      // Right of the card and its grip lies the black.
      EXPECT_NEAR(shot.at({400 * o + 10 + 20, 200}).r, 0, 0.02f);
    }
  }
}

// The slot is open in each case, so a missing card is due to the view alone. The slot itself stays
// in the list, and its rail button with it.
TEST_F(Frame, ExclusivePanelsHaveCardsOnlyOnTheirViews) {
  struct Case {
    const char* name;
    std::optional<ViewKind> view;
    PanelId kind;
    bool card;
  };
  // Life-story mode admits the filters and map packs but not the map editor, so it cannot be
  // treated as just another map view. People and Anniversaries stand for panels not tied to a
  // view.
  const std::vector<Case> cases = {
      {"tree panel on the tree", view::Tree{}, PanelId::Tree, true},
      {"tree panel on the graph", view::Graph{}, PanelId::Tree, false},
      {"tree panel on home", std::nullopt, PanelId::Tree, false},
      {"graph panel on the graph", view::Graph{}, PanelId::Graph, true},
      {"filters on the timeline", view::Timeline{}, PanelId::Filters, true},
      {"filters in life-story mode", view::LifeStory{}, PanelId::Filters, true},
      {"map packs in life-story mode", view::LifeStory{}, PanelId::MapPacks, true},
      {"map editor in life-story mode", view::LifeStory{}, PanelId::MapEditor, false},
      {"map editor on the map", view::Map{}, PanelId::MapEditor, true},
      {"map editor on statistics", view::Stats{}, PanelId::MapEditor, false},
      {"people on home", std::nullopt, PanelId::People, true},
      {"anniversaries on the graph", view::Graph{}, PanelId::Anniversaries, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view = c.view;
    slots() = {slot_of(c.kind, false, true)};
    auto& s = frame();
    EXPECT_EQ(bool(s.find_text(panel_title_text(c.kind))), c.card);
    // The rail keeps the button, drawn active, whatever the view.
    EXPECT_EQ(main_row(frame_layer()).children.at(0).children.size(), 3u);
  }
}

TEST_F(Frame, CardsScrollTheBodiesThatDoNotScrollThemselves) {
  // The flag says whether the card wraps the body in a scroller of its own. It is false for bodies
  // that are expected to do without the card's.
  const std::vector<std::pair<PanelId, bool>> kinds = {
      {PanelId::People, false},   {PanelId::Inspector, false}, {PanelId::Filters, true},
      {PanelId::Places, false},   {PanelId::MapPacks, true},   {PanelId::MapEditor, true},
      {PanelId::Graph, true},     {PanelId::Tree, true},       {PanelId::Health, false},
      {PanelId::Sources, false},  {PanelId::ResearchLog, false}, {PanelId::Anniversaries, true},
  };
  for (const auto& [kind, scrolled] : kinds) {
    SCOPED_TRACE(std::string(enum_name(kind)));
    // Each kind on a view that admits it.
    if (kind == PanelId::Graph) view = view::Graph{};
    else if (kind == PanelId::Tree) view = view::Tree{};
    else view = view::Map{};
    // The view has to admit the panel, or the card would be missing and the title assertion below
    // would fail before scrolling is checked.
    slots() = {slot_of(kind, false, true)};
    auto& s = frame();
    ASSERT_TRUE(s.find_text(panel_title_text(kind)));
    // For Filters this gives "panel-scroll-Filters". Renaming an enumerator therefore changes the
    // id as well.
    const std::string id = "panel-scroll-" + std::string(enum_name(kind));
    EXPECT_EQ(bool(s.find_id(id)), scrolled) << id;
    EXPECT_EQ(panel_scroll_id(kind), scrolled ? std::optional<std::string>(id) : std::nullopt);
  }
  // Spelled out in full because the loop builds its ids from enum_name too and would not notice a
  // changed name.
  EXPECT_EQ(panel_scroll_id(PanelId::MapPacks), "panel-scroll-MapPacks");
}

TEST_F(Frame, SidesOrderCardsAndGripsAroundTheBody) {
  // Four different widths, so that a swapped pair of cards shows up in the measurements.
  slots() = {slot_of(PanelId::People, false, true, 200), slot_of(PanelId::Sources, false, true, 220),
             slot_of(PanelId::Inspector, true, true, 240), slot_of(PanelId::Anniversaries, true, true, 260)};
  const tk::Node root = frame_layer();
  const tk::Node& row = main_row(root);
  // Left rail, People, Sources, body, Inspector, Anniversaries, right rail.
  ASSERT_EQ(row.children.size(), 7u);
  EXPECT_FLOAT_EQ(tk::testing::rect_at(root, {0, 1, 0}).width, 200) << "first left slot next to the rail";
  EXPECT_FLOAT_EQ(tk::testing::rect_at(root, {0, 2, 0}).width, 220);
  // A right card's element has its grip first, so the card is child 1 here, while on the left it
  // is child 0. The grip thus faces the body on both sides.
  EXPECT_FLOAT_EQ(tk::testing::rect_at(root, {0, 4, 1}).width, 240) << "first right slot next to the body";
  EXPECT_FLOAT_EQ(tk::testing::rect_at(root, {0, 4, 0}).width, 10) << "a right card's grip on its left";
  EXPECT_FLOAT_EQ(tk::testing::rect_at(root, {0, 5, 1}).width, 260);
  EXPECT_FLOAT_EQ(tk::testing::rect_at(root, {0, 6}).width, 52);
  const Rect body = tk::testing::rect_at(root, {0, 3});
  // The body gets what is left over: 1280 - 104 for the rails - 920 for the cards - 40 for the
  // grips = 216.
  EXPECT_FLOAT_EQ(body.width, kWindow.width - 2 * 52 - (200 + 220 + 240 + 260) - 4 * 10);
}

TEST_F(Frame, MoveAndCloseButtonsChangeThePanelList) {
  // Sources is closed, so there is one card and the move and close glyphs searched for below
  // belong to People.
  slots() = {slot_of(PanelId::People, false, true), slot_of(PanelId::Sources, true, false)};
  auto& s = frame();
  const float body_x = s.find_text("BODY")->bounds.x;
  ASSERT_LT(s.find_text(lookup_text("shell.people"))->bounds.x, body_x);
  ASSERT_TRUE(s.click("⇄"));
  auto messages = sent();
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages[0], Message(m::MovePanel{PanelId::People, PanelSide::Right}));
  ASSERT_TRUE(find_panel(slots(), PanelId::People)->right);
  // Rebuilding draws the card from the changed list; its place is then compared with the body's
  // new position, not with body_x.
  s.rebuild();
  EXPECT_GT(s.find_text(lookup_text("shell.people"))->bounds.x, s.find_text("BODY")->bounds.x)
      << "now right of the body";

  ASSERT_TRUE(s.click("⇄"));
  messages = sent();
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages[0], Message(m::MovePanel{PanelId::People, PanelSide::Left})) << "and back";

  // Closing has no message of its own: the button sends the rail's toggle, which closes the panel
  // because a card being shown means it is open.
  ASSERT_TRUE(s.click("✕"));
  messages = sent();
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages[0], Message(m::TogglePanel{PanelId::People}));
  EXPECT_FALSE(find_panel(slots(), PanelId::People)->open);
  s.rebuild();
  EXPECT_FALSE(s.find_text(lookup_text("shell.people")));
}

TEST_F(Frame, TheDragLayerTakesTheWholeFrameUntilTheRelease) {
  slots() = {slot_of(PanelId::People, false, true, 300)};
  auto& s = frame();
  // A control check: without it, the silence of this button during the drag could also come from a
  // button that never worked.
  ASSERT_TRUE(s.click(kBodyButton));
  ASSERT_EQ(sent(), std::vector<Message>{m::ClearStatus{}}) << "the body's control works before the drag";

  const Rect grip = s.find_text("⋮")->bounds;
  // A press without a release, so the drag stays in progress until release_at near the end.
  s.press_at(grip.center());
  EXPECT_EQ(sent(), std::vector<Message>{m::PanelResizeStart{PanelId::People}});
  ASSERT_FALSE(std::holds_alternative<PanelResizeIdle>(d.app().panel_resize));
  ASSERT_TRUE(input().resizing);

  // The width changes by the distance between moves, so the first one merely supplies a starting
  // point and its 40 pixels are not applied.
  s.move_to({grip.center().x + 40, grip.center().y});
  EXPECT_FLOAT_EQ(find_panel(slots(), PanelId::People)->width, 300) << "the first move only records";

  // Presses reach no control of the main row: not the body, the card, or a rail.
  auto only_moves = [](const std::vector<Message>& messages) {
    // Also true for an empty list: a press during the drag may send nothing or a move, but no
    // control's message.
    for (const Message& m : messages)
      if (!m.get_if<m::PanelResizeMove>()) return false;
    return true;
  };
  for (const char* text : {kBodyButton, "✕", "⇄"}) {
    SCOPED_TRACE(text);
    s.press_at(s.find_text(text)->bounds.center());
    const auto messages = sent();
    EXPECT_TRUE(only_moves(messages)) << texts_of(messages);
  }
  s.press_at({26, 30});
  EXPECT_TRUE(only_moves(sent())) << "the rail";

  // The pointer leaves the grip and crosses the body: moves are still reported.
  s.move_to({700, 500});
  // Taken after the move to x = 700, so that the next one has a known start: going to 650 must
  // narrow the card by exactly 50. The change in y has no effect.
  const float before = find_panel(slots(), PanelId::People)->width;
  s.move_to({650, 600});
  auto messages = sent();
  ASSERT_EQ(messages.size(), 2u) << texts_of(messages);
  EXPECT_TRUE(only_moves(messages));
  EXPECT_FLOAT_EQ(find_panel(slots(), PanelId::People)->width, before - 50);

  // The release happens over the body, far from the grip, and must still end the drag.
  s.release_at({650, 600});
  messages = sent();
  ASSERT_FALSE(messages.empty());
  // Only the last message is compared, since the release may be preceded by a further move.
  EXPECT_EQ(messages.back(), Message(m::PanelResizeEnd{}));
  EXPECT_TRUE(std::holds_alternative<PanelResizeIdle>(d.app().panel_resize));
  EXPECT_FALSE(input().resizing);
  ASSERT_TRUE(s.click(kBodyButton));
  EXPECT_EQ(sent(), std::vector<Message>{m::ClearStatus{}}) << "the layer is gone";
}

// --- Context menu ------------------------------------------------------------

TEST_F(Frame, ContextMenuEntriesFollowTheView) {
  // The inspector entry is expected on the map and in life-story mode alone; the other entries do
  // not depend on the view.
  const std::string inspector = lookup_text("ctx.open_inspector");
  struct Case {
    const char* name;
    std::optional<ViewKind> view;
    bool inspector;
  };
  const std::vector<Case> cases = {
      {"home", std::nullopt, false},    {"tree", view::Tree{}, false},          {"graph", view::Graph{}, false},
      {"map", view::Map{}, true},       {"life story", view::LifeStory{}, true}, {"timeline", view::Timeline{}, false},
      {"statistics", view::Stats{}, false},
  };
  const std::string id = anna();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view = c.view;
    // Sent through the App in each round, then frame() builds a new simulator that shows the menu
    // for the view just set.
    d.send(m::OpenContextMenu{40, 60, id});
    auto& s = frame();
    EXPECT_TRUE(s.find_text(format_person_name_global(ws().tree->persons.at(id))));
    EXPECT_EQ(bool(s.find_text(inspector)), c.inspector);
    EXPECT_FALSE(s.find_text(lookup_text("ctx.show_spouse"))) << "no partner entries before the tree view's";
    for (const char* key : {"ctx.add_parent", "ctx.add_child", "ctx.add_spouse", "action.compare_with", "action.tree",
                            "action.graph", "action.person_map", "action.life_story", "action.timeline"})
      EXPECT_TRUE(s.find_text(lookup_text(key))) << key;
    if (c.inspector) {
      // The inspector entry comes first, right under the name.
      EXPECT_LT(s.find_text(inspector)->bounds.y, s.find_text(lookup_text("ctx.add_parent"))->bounds.y);
    }
  }
}

// Menu items do not send their action directly but wrapped in ContextPick. Adding a relative
// carries no id, whereas the other actions name the person themselves.
TEST_F(Frame, ContextMenuItemsSendTheirActionsInsideAPick) {
  const std::string id = anna();
  struct Case {
    const char* key;
    Message inner;
  };
  const std::vector<Case> cases = {
      {"ctx.open_inspector", m::GoToDetail{id}},  {"ctx.add_parent", m::ContextAddParent{}},
      {"ctx.add_child", m::ContextAddChild{}},    {"ctx.add_spouse", m::ContextAddSpouse{}},
      {"action.compare_with", m::CompareWith{id}}, {"action.tree", m::GoToTree{id}},
      {"action.graph", m::GoToPersonGraph{id}},   {"action.person_map", m::ShowPersonMap{id}},
      {"action.life_story", m::ShowLifeStory{id}}, {"action.timeline", m::GoToTimeline{id}},
  };
  // The map is used because the first case needs the inspector entry, which most views leave out.
  view = view::Map{};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // Picked without dispatching, so the next case finds the same menu.
    ws().context_menu_person = id;
    // The fields are set directly instead of sending OpenContextMenu; the menu appears because
    // input() reads them.
    ws().context_menu_x = 300;
    ws().context_menu_y = 200;
    tk::testing::Simulator s([this] { return shell_frame_view(input()); }, kWindow);
    ASSERT_TRUE(s.click(lookup_text(c.key)));
    const auto messages = testing::app_messages(s);
    ASSERT_EQ(messages.size(), 1u) << texts_of(messages);
    EXPECT_EQ(messages[0], Message(m::ContextPick{Box<Message>(c.inner)}));
  }
}

TEST_F(Frame, AMenuForAPersonNoLongerThereStillCarriesTheId) {
  // The vault holds just two people, so this id matches nobody. The caption falls back to a
  // general text, while the actions keep the id they were given.
  d.send(m::OpenContextMenu{100, 100, "@I999@"});
  auto& s = frame();
  EXPECT_TRUE(s.find_text(lookup_text("relation.unknown")));
  ASSERT_TRUE(s.click(lookup_text("action.tree")));
  const auto messages = sent();
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages[0], Message(m::ContextPick{Box<Message>(m::GoToTree{"@I999@"})}));
  EXPECT_FALSE(ws().context_menu_person) << "a pick closes the menu";
}

TEST_F(Frame, TheMenuStaysInsideTheWindowNearItsEdges) {
  struct Case {
    const char* name;
    Point at;
    Size window;
  };
  // On each axis the position is the requested one, limited to the window size minus the card size
  // and then to at least 0. At the right edge min(1275, 1280 - 198) gives x = 1082; in the 150
  // wide window the card shrinks to 150 and min(50, 0) gives 0.
  const std::vector<Case> cases = {
      {"open space", {200, 150}, kWindow},
      {"right edge", {1275, 150}, kWindow},
      {"bottom edge", {200, 795}, kWindow},
      {"bottom right corner", {1279, 799}, kWindow},
      {"a window smaller than the card", {50, 50}, {150, 120}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    d.send(m::OpenContextMenu{c.at.x, c.at.y, anna()});
    const tk::Node root = layout(c.window);
    ASSERT_EQ(root.children.size(), 5u) << "base, backdrop, card and the overlay's two empty layers";
    // Layer 2 holds the card, above the base at 0 and the backdrop at 1.
    const Rect card = tk::testing::rect_at(root, {2, 0});
    EXPECT_FLOAT_EQ(card.width, std::min(190.0f + 8, c.window.width));
    EXPECT_FLOAT_EQ(card.x, std::max(0.0f, std::min(c.at.x, c.window.width - card.width)));
    // The height depends on the entries, so it is taken from the layout. If the card is taller
    // than the window the difference is negative, and the outer limit pins it to the top edge.
    EXPECT_FLOAT_EQ(card.y, std::max(0.0f, std::min(c.at.y, c.window.height - card.height)));
    EXPECT_GE(card.x, 0);
    EXPECT_GE(card.y, 0);
  }
}

TEST_F(Frame, APressOutsideTheMenuClosesItAndDoesNothingElse) {
  slots() = {slot_of(PanelId::People, false, true)};
  // The menu is opened away from the left card, whose close button is pressed later as something
  // beneath the backdrop.
  d.send(m::OpenContextMenu{600, 300, anna()});
  auto& s = frame();
  // A press on the card's caption is the card's own.
  s.press_at(s.find_text(format_person_name_global(ws().tree->persons.at(anna())))->bounds.center());
  EXPECT_TRUE(sent().empty());
  ASSERT_TRUE(ws().context_menu_person);

  // On the body's button, beneath the backdrop.
  s.press_at(s.find_text(kBodyButton)->bounds.center());
  // Comparing the complete list matters: an additional ClearStatus would mean that the press had
  // also reached the button.
  EXPECT_EQ(sent(), std::vector<Message>{m::CloseContextMenu{}});
  EXPECT_FALSE(ws().context_menu_person);
  EXPECT_FALSE(s.find_text(lookup_text("ctx.add_parent")));

  // On a card's close button.
  d.send(m::OpenContextMenu{600, 300, anna()});
  // The menu was opened through the driver, not by a press in the simulator, so the view is
  // rebuilt before the next press.
  s.rebuild();
  s.press_at(s.find_text("✕")->bounds.center());
  EXPECT_EQ(sent(), std::vector<Message>{m::CloseContextMenu{}});
  // The close glyph was pressed, yet the panel is still open: the backdrop took the press and no
  // toggle was sent.
  EXPECT_TRUE(find_panel(slots(), PanelId::People)->open);
}

// --- Overlay -----------------------------------------------------------------

TEST_F(Frame, TheOverlayLiesAboveTheContextMenu) {
  d.send(m::OpenContextMenu{100, 100, anna()});
  // The boxed GoHome is the action to run on acceptance. It must not show up in this test, where
  // the question is dismissed.
  ws().overlay = ConfirmOverlay{"Delete Anna?", "The note goes to the bin.", Box<Message>(m::GoHome{})};
  auto& s = frame();
  ASSERT_TRUE(s.find_text("Delete Anna?"));

  // Pressed where a menu item lies: the backdrop takes it.
  s.press_at(s.find_text(lookup_text("ctx.add_parent"))->bounds.center());
  // No ContextPick accompanies the close, so the menu item under the pointer did not receive the
  // press.
  EXPECT_EQ(sent(), std::vector<Message>{m::CloseModal{}});
  EXPECT_FALSE(ws().overlay);
  EXPECT_TRUE(ws().context_menu_person) << "the menu beneath stays";
  s.rebuild();
  EXPECT_TRUE(s.find_text(lookup_text("ctx.add_parent")));
}

TEST_F(Frame, AConfirmationHasCancelAndConfirmOnly) {
  ws().overlay = ConfirmOverlay{"Delete Anna?", "The note goes to the bin.", Box<Message>(m::GoHome{})};
  auto& s = frame();
  EXPECT_TRUE(s.find_text("The note goes to the bin."));
  EXPECT_FALSE(s.find_text(lookup_text("action.close")));
  const Rect title = s.find_text("Delete Anna?")->bounds;
  // The card starts at (1280 - 420) / 2 = 430, and 20 of padding puts the title at 450.
  EXPECT_FLOAT_EQ(title.x, (kWindow.width - 420) / 2 + 20) << "a 420 wide card centred in the window";

  // Inside the card but on no control: nothing.
  s.press_at({title.x - 10, title.y - 10});
  EXPECT_TRUE(sent().empty());
  EXPECT_TRUE(ws().overlay);

  // Without dispatch the question stays open after Yes, so Cancel can be pressed in the same
  // simulator.
  tk::testing::Simulator plain([this] { return shell_frame_view(input()); }, kWindow);
  ASSERT_TRUE(plain.click(lookup_text("confirm.yes")));
  EXPECT_EQ(testing::app_messages(plain), std::vector<Message>{m::ConfirmAccept{}});
  ASSERT_TRUE(plain.click(lookup_text("action.cancel")));
  EXPECT_EQ(testing::app_messages(plain), std::vector<Message>{m::CloseModal{}});

  // The first simulator does dispatch, so this press runs through the App and really removes the
  // overlay.
  ASSERT_TRUE(s.click(lookup_text("action.cancel")));
  EXPECT_FALSE(ws().overlay) << "cancelled through the update";
}

TEST_F(Frame, ErrorDetailsOfferCopyLogsAndClose) {
  struct Case {
    const char* name;
    ErrorDetailsOverlay overlay;
    std::string title;
  };
  // An overlay without a title of its own falls back to the general error title; the second case
  // brings its own.
  const std::vector<Case> cases = {
      {"generic", ErrorDetailsOverlay{"IO error: disk full"}, lookup_text("error.title")},
      {"crash report", ErrorDetailsOverlay{"panic: at x", lookup_text("error.crash_title")},
       lookup_text("error.crash_title")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ws().overlay = c.overlay;
    // Not dispatching keeps the overlay in place, so the three buttons and the backdrop can be
    // tried one after another.
    tk::testing::Simulator s([this] { return shell_frame_view(input()); }, kWindow);
    EXPECT_TRUE(s.find_text(c.title));
    EXPECT_TRUE(s.find_text(c.overlay.text));
    ASSERT_TRUE(s.click(lookup_text("error.copy")));
    // The copied text is the bare error text, without the title.
    EXPECT_EQ(testing::app_messages(s), std::vector<Message>{m::CopyToClipboard{c.overlay.text}});
    ASSERT_TRUE(s.click(lookup_text("error.open_logs")));
    EXPECT_EQ(testing::app_messages(s), std::vector<Message>{m::OpenLogsFolder{}});
    ASSERT_TRUE(s.click(lookup_text("action.close")));
    EXPECT_EQ(testing::app_messages(s), std::vector<Message>{m::CloseModal{}});
    // The corner lies outside the centred card, so the close message comes from the backdrop, not
    // from the button.
    s.click_at({5, 5});
    EXPECT_EQ(testing::app_messages(s), std::vector<Message>{m::CloseModal{}}) << "the backdrop";
  }
}

TEST_F(Frame, OverlayKindsNotDrawnYetStillCloseFromTheBackdrop) {
  ws().overlay = PlaceReviewOverlay{};
  auto& s = frame();
  // This is the exact centre of the 1280 x 800 window, where a card would lie if this kind had
  // one. A close from here shows that the backdrop covers the middle too.
  s.click_at({640, 400});
  EXPECT_EQ(sent(), std::vector<Message>{m::CloseModal{}});
  EXPECT_FALSE(ws().overlay);
}

// Runs without a vault: panel_rail gets an input in which nothing but the overlay is set, so it
// must cope with a missing app and panel list.
TEST(FramePieces, TheSettingsButtonTogglesWhetherOrNotTheSettingsAreShown) {
  for (bool shown : {false, true}) {
    SCOPED_TRACE(shown);
    // Declared in the loop body ahead of the input, because the input keeps just a pointer to it.
    const Overlay settings = SettingsOverlay{};
    ShellFrameInput in;
    in.overlay = shown ? &settings : nullptr;
    const PanelRails rails = panel_rail(in);
    EXPECT_FALSE(rails.right);
    tk::Element rail = rails.left;
    // Room right of the rail for the button's tooltip.
    const tk::Node root = tk::testing::layout_of(rail, {400, 400});
    // The rail is the root here, so its children are reached by a single index: the spacer at 0
    // and the settings button at 1.
    ASSERT_EQ(root.children.size(), 2u);
    tk::testing::Simulator s([&] { return rail; }, {400, 400});
    s.click_at(tk::testing::rect_at(root, {1}).center());
    const auto messages = testing::app_messages(s);
    ASSERT_EQ(messages.size(), 1u);
    // The same toggle is expected in both rounds; the button does not switch to a separate closing
    // message while the settings are shown.
    EXPECT_TRUE(is_settings_toggle(messages[0])) << texts_of(messages);
  }
}

}  // namespace
}  // namespace corvane::ui
