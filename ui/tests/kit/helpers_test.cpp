// The shell's drawing helpers: the spinner's drawing by the clock, the rail
// and menu buttons through the headless simulator, sizes through layouts.
#include "gui/kit/helpers.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <map>
#include <numbers>
#include <variant>

#include "gui/app/ui_msg.hpp"
#include "gui/shortcuts/shortcuts.hpp"
#include "i18n/locale.hpp"
#include "tk/testing.hpp"
#include "tk/widgets.hpp"
#include "support/simulated_messages.hpp"

namespace corvane::ui {
namespace {

using testing::app_messages;

// Checks the shell's small drawing helpers from three sides. The spinner's geometry is read back
// stroke by stroke and then painted through the simulator under a fake clock; buttons are clicked
// and hovered in the simulator; bars, rules and tiles are measured through layouts. The locale and
// the keybindings are set through free functions and outlive a test, so a test that reads
// translated text or chords sets them first, and the one that overrides a chord clears the
// override at its end.
WallTime at_ms(std::int64_t ms) { return WallTime{} + std::chrono::milliseconds(ms); }

// Holds copies of the stroke operations, so the result stays valid after the geometry it was read
// from is gone, as when a temporary spinner is passed straight in.
struct Strokes {
  std::vector<tk::op::StrokePath> paths;
};

// Keeps the strokes in drawing order and drops other kinds of operation. The tests rely on that
// order: index 0 is the track, index 1 the arc on top of it. The geometry is dereferenced
// unchecked, so it must not be empty.
Strokes strokes_of(const tk::Geometry& g) {
  Strokes out;
  for (const tk::DrawOp& op : g->ops()) {
    if (const auto* s = std::get_if<tk::op::StrokePath>(&op)) out.paths.push_back(*s);
  }
  return out;
}

TEST(ActivitySpinner, TrackAndArcFollowTheSizeAndTheClock) {
  struct Case {
    const char* name;
    tk::Size size;
    std::int64_t ms;
    float radius, start;
  };
  // A whole turn takes 1100 ms, so the start angle is the remainder of the time over 1100, times
  // this. 275 ms gives a quarter; 1100 * 7 + 550 leaves 550, a half.
  const float turn = 2 * std::numbers::pi_v<float>;
  // The radii fit half the smaller side less 3, but at least 4: 28 gives 14 - 3 = 11, 100 x 20
  // gives 10 - 3 = 7, and 6 would give 0 and is held at 4. A negative time does not wrap
  // backwards; it stays at the start.
  const std::vector<Case> cases = {
      {"28 square at a whole turn", {28, 28}, 1100 * 1000, 11, 0},
      {"6 square keeps the minimum radius", {6, 6}, 0, 4, 0},
      {"wide area uses the smaller side", {100, 20}, 275, 7, turn / 4},
      {"half a turn", {28, 28}, 1100 * 7 + 550, 11, turn / 2},
      {"before 1970 the phase is 0", {28, 28}, -300, 11, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tk::Geometry g = spinner_geometry(c.size, at_ms(c.ms), tk::Theme::light());
    // Stops here on an empty geometry, since strokes_of would dereference it.
    ASSERT_TRUE(g);
    Strokes s = strokes_of(g);
    ASSERT_EQ(s.paths.size(), 2u);
    // std::get throws when the first command is of another kind, so a track no longer drawn as one
    // circle fails the case.
    const auto& track = std::get<tk::Path::Circle>(s.paths[0].path.commands().at(0));
    EXPECT_FLOAT_EQ(track.radius, c.radius);
    EXPECT_FLOAT_EQ(track.center.x, c.size.width / 2);
    EXPECT_FLOAT_EQ(track.center.y, c.size.height / 2);
    EXPECT_EQ(s.paths[0].stroke.width, 3);
    EXPECT_EQ(s.paths[0].stroke.cap, tk::LineCap::Butt);
    const auto& arc = std::get<tk::Path::Arc>(s.paths[1].path.commands().at(0));
    EXPECT_FLOAT_EQ(arc.radius, c.radius);
    // An absolute tolerance is needed because some expected starts are 0, where a comparison by
    // units in the last place allows next to nothing.
    EXPECT_NEAR(arc.start, c.start, 1e-5);
    EXPECT_NEAR(arc.end - arc.start, 0.7 * std::numbers::pi, 1e-5) << "126 degrees";
    EXPECT_EQ(s.paths[1].stroke.cap, tk::LineCap::Round);
  }
  // One side under a pixel is enough to get the empty geometry, even with the other at 28.
  EXPECT_FALSE(spinner_geometry({0.5f, 28}, at_ms(0), tk::Theme::light())) << "nothing below one pixel";
}

TEST(ActivitySpinner, ColoursByTheme) {
  for (const bool dark : {false, true}) {
    const tk::Theme theme = dark ? tk::Theme::dark() : tk::Theme::light();
    Strokes s = strokes_of(spinner_geometry({28, 28}, at_ms(0), theme));
    ASSERT_EQ(s.paths.size(), 2u);
    // The track has its own fixed colour for each theme, while the arc takes the palette's
    // primary, so a palette change moves the arc's expectation but not this one.
    const tk::Color track = dark ? tk::Color::rgb8(59, 52, 43) : tk::Color::rgb8(226, 216, 198);
    EXPECT_FLOAT_EQ(s.paths[0].stroke.color.r, track.r);
    EXPECT_FLOAT_EQ(s.paths[0].stroke.color.g, track.g);
    EXPECT_FLOAT_EQ(s.paths[0].stroke.color.b, track.b);
    EXPECT_FLOAT_EQ(s.paths[1].stroke.color.r, theme.palette().primary.r);
    EXPECT_FLOAT_EQ(s.paths[1].stroke.color.b, theme.palette().primary.b);
  }
}

// The element reads the injected clock each time it is painted, and asks
// for no redraw on its own.
TEST(ActivitySpinner, DrawsByTheInjectedClock) {
  // The test and the view share this one clock, so advancing it here changes what the next paint
  // reads without rebuilding anything.
  auto clock = std::make_shared<FakeClock>(Instant{}, at_ms(0));
  tk::testing::Simulator sim([&] { return activity_spinner(clock); }, {28, 28});
  const tk::Snapshot first = sim.snapshot();
  ASSERT_EQ(first.width, 28u);
  sim.redraw();
  EXPECT_TRUE(sim.take_messages().empty());
  // 550 ms is half of the 1100 ms turn, which puts the arc on the opposite side. The second
  // advance completes the turn, so the pixels must match the first snapshot byte for byte.
  clock->advance(std::chrono::milliseconds(550));
  const tk::Snapshot later = sim.snapshot();
  EXPECT_NE(first.rgba, later.rgba) << "the arc moved with the clock";
  clock->advance(std::chrono::milliseconds(550));
  EXPECT_EQ(first.rgba, sim.snapshot().rgba) << "a whole turn later it is where it began";
}

TEST(ShellButtons, EachSendsItsMessage) {
  set_locale("en");
  struct Case {
    const char* name;
    tk::Element view;
    std::string press;  // a text, or "" to press the view's only button by its place
    Message expected;
  };
  std::vector<Case> cases;
  cases.push_back({"glyph", tk::element(glyph_button("\xE2\x9C\x95", m::CloseModal{})), "\xE2\x9C\x95",
                   m::CloseModal{}});
  // A context item does not send the message it is given as it is: it arrives inside a
  // ContextPick. That type is itself a Message holding a Message, hence the Box.
  cases.push_back({"context item wraps its message", tk::element(context_menu_item("Add child", m::ContextAddChild{})),
                   "Add child", m::ContextPick{Box<Message>(m::ContextAddChild{})}});
  cases.push_back({"nav", nav_button("tree", "Tree", "Family tree", m::GoHome{}, false), "Tree", m::GoHome{}});
  // The rail button shows its label as a tooltip on hover, so there is no text to click and the
  // press text stays empty.
  cases.push_back({"rail", rail_button("people", "People", m::TogglePanel{PanelId::People}, true), "",
                   m::TogglePanel{PanelId::People}});
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The view function returns a copy of this element whenever the simulator asks for one, so the
    // element itself must stay alive as long as the simulator.
    tk::Element view = c.view;
    tk::testing::Simulator sim([&] { return view; }, {300, 200});
    if (c.press.empty()) {
      // The middle of the 38-wide rail button, which sits at the top left corner.
      sim.click_at({19, 19});
    } else {
      ASSERT_TRUE(sim.click(c.press));
    }
    std::vector<Message> sent = app_messages(sim);
    // Exactly one message: a double send fails, and an empty list stops here before sent[0] is
    // read.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], c.expected);
  }
}

TEST(ShellButtons, TooltipsShowOnHoverWhereTheyBelong) {
  set_locale("en");
  {
    tk::testing::Simulator sim([] { return rail_button("people", "People  (Ctrl+1)", m::GoHome{}, false); },
                               {400, 200});
    // Looked up before the pointer moves, to show that the hover is what brings the text up.
    EXPECT_FALSE(sim.find_text("People  (Ctrl+1)"));
    sim.move_to({19, 19});
    const auto tip = sim.find_text("People  (Ctrl+1)");
    ASSERT_TRUE(tip);
    EXPECT_GE(tip->bounds.x, 38) << "to the right of the 38-wide button";
  }
  {
    tk::testing::Simulator sim([] { return nav_button("tree", "Tree", "Family tree", m::GoHome{}, true); },
                               {400, 200});
    const auto label = sim.find_text("Tree");
    ASSERT_TRUE(label);
    // Aims 2 inside the label's found bounds rather than at a fixed place, so the hover still
    // lands when the button's padding changes.
    sim.move_to({label->bounds.x + 2, label->bounds.y + 2});
    const auto tip = sim.find_text("Family tree");
    ASSERT_TRUE(tip);
    EXPECT_GT(tip->bounds.y, label->bounds.y + label->bounds.height) << "below the button";
  }
}

TEST(RailButtonLabel, ChordInParenthesesAfterTwoBlanks) {
  set_locale("en");
  install_keybindings({});
  // Picks the first action with a chord and the first without one from the display order, so the
  // test does not depend on which actions have default chords.
  std::optional<ShortcutAction> bound, unbound;
  for (ShortcutAction action : kShortcutDisplayOrder) {
    if (action_chord_label(action)) {
      if (!bound) bound = action;
    } else if (!unbound) {
      unbound = action;
    }
  }
  ASSERT_TRUE(bound);
  EXPECT_EQ(rail_button_label("People", *bound), "People  (" + *action_chord_label(*bound) + ")");
  // With a chord on every action there is nothing to check here. Otherwise the label must come
  // back unchanged, inner and trailing blanks included.
  if (unbound) {
    EXPECT_EQ(rail_button_label("Pe ople ", *unbound), "Pe ople ");
  }
  // The override is written in lower case, and the label must show it in display form, as
  // Ctrl+Shift+K.
  install_keybindings({{"toggle_people", "ctrl+shift+k"}});
  EXPECT_EQ(rail_button_label("People", ShortcutAction::TogglePeople), "People  (Ctrl+Shift+K)");
  // Drops the override again so that later tests in the same process do not see it.
  install_keybindings({});
}

TEST(PanelTitleText, EveryKindHasItsTranslatedTitle) {
  set_locale("en");
  EXPECT_EQ(panel_title_text(PanelId::People), "People");
  EXPECT_EQ(panel_title_text(PanelId::Inspector), "Inspector");
  // Walks the kinds by number, 0 to 11. A new kind needs this bound and the out-of-range check
  // below moved together.
  for (int k = 0; k < 12; ++k) {
    SCOPED_TRACE(k);
    const std::string title = panel_title_text(static_cast<PanelId>(k));
    EXPECT_FALSE(title.empty());
    EXPECT_EQ(title.find(".title"), std::string::npos) << "a key without a text: " << title;
  }
  // One past the last kind gives an empty text, not a key or another kind's title.
  EXPECT_EQ(panel_title_text(static_cast<PanelId>(12)), "");
}

TEST(KitShapes, RulesBarsTilesAndPlaceholder) {
  set_locale("en");
  // The bar keeps its own 180 although 600 is offered, while the rule and the separator take the
  // whole width they are given.
  const tk::Node bar = tk::testing::layout_of(accent_bar(), {600, 100});
  EXPECT_EQ(bar.size.width, 180);
  EXPECT_EQ(bar.size.height, 2);
  const tk::Node rule = tk::testing::layout_of(accent_rule(), {600, 100});
  EXPECT_EQ(rule.size.width, 600);
  EXPECT_EQ(rule.size.height, 2);
  const tk::Node separator = tk::testing::layout_of(menu_separator(), {250, 100});
  EXPECT_EQ(separator.size.width, 250);
  EXPECT_EQ(separator.size.height, 1);

  for (const bool compact : {false, true}) {
    SCOPED_TRACE(compact ? "compact" : "roomy");
    const tk::Node tile = tk::testing::layout_of(stat_tile("128", "persons", false, 40, compact), {600, 400});
    const tk::Node& column = tile.children.at(0);
    // The column's position inside the tile is the tile's padding: 18 across and 8 down when
    // compact, 12 both ways otherwise.
    EXPECT_FLOAT_EQ(column.position.x, compact ? 18 : 12);
    EXPECT_FLOAT_EQ(column.position.y, compact ? 8 : 12);
    EXPECT_NEAR(column.children.at(0).size.height, 52, 0.5) << "40 at line height 1.3";
    // The caption starts 2 below the number: 52 high, so at about 54.
    EXPECT_FLOAT_EQ(column.children.at(1).position.y, column.children.at(0).size.height + 2);
  }

  tk::testing::Simulator sim([] { return computing_placeholder(); }, {400, 300});
  const auto text = sim.find_text("Computing…");
  ASSERT_TRUE(text);
  // The middle of the text is compared with the middle of the 400 x 300 area, so the check holds
  // whatever width the font gives the text.
  EXPECT_NEAR(text->bounds.x + text->bounds.width / 2, 200, 1);
  EXPECT_NEAR(text->bounds.y + text->bounds.height / 2, 150, 1);
}

}  // namespace
}  // namespace corvane::ui
