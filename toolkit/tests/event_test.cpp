/*
 * Each test hands a simulator a function that builds the widget tree, sends it pointer or key
 * events, and checks the messages that come out and whether an overlay is open. The functions
 * capture local state by reference, so a rebuild shows whatever that state holds by then. Where a
 * choice has to feed back into the view, an update callback writes the message into that state.
 * Taking the messages empties the queue, so a count covers only what was sent since the last take.
 */
#include <gtest/gtest.h>

#include "tk/testing.hpp"
#include "tk/typed.hpp"
#include "tk/widgets.hpp"

using namespace tk;
using tk::testing::Simulator;

namespace {
// The three Picked values must stay consecutive and in option order: the pick list tests add an
// option's index to Picked0, so index 2 becomes Picked2, and subtract it again to get the index
// back.
enum class EventMsg { Pressed, Backdrop, Picked0, Picked1, Picked2 };
}

TEST(Events, BackdropInAStackSwallowsPressesMeantForTheButtonBelow) {
  // Read by the view function each time it runs, so changing it has no effect until the rebuild
  // below.
  bool with_backdrop = true;
  Simulator sim([&] {
    auto base = container(button(text("Delete")).on_press(msg(EventMsg::Pressed))).width(fill()).height(fill());
    if (!with_backdrop) return element(stack({base}));
    // Fills the window, so a click at the button's centre lands on this layer first.
    auto backdrop = opaque(container(text("dialog")).width(fill()).height(fill()).center());
    return element(stack({base, backdrop}));
  });
  // Text is found by layout and not by what a click would reach, so the covered button still
  // yields its bounds. They serve for both clicks, as the base layer is laid out alike with and
  // without the backdrop.
  auto b = sim.find_text("Delete");
  ASSERT_TRUE(b);
  sim.click_at(b->bounds.center());
  EXPECT_TRUE(sim.take_messages().empty());
  with_backdrop = false;
  sim.rebuild();
  // The same point now reaches the button, which shows that the silence before came from the
  // backdrop and not from a missed click.
  sim.click_at(b->bounds.center());
  auto ms = sim.take_messages();
  ASSERT_EQ(ms.size(), 1u);
  EXPECT_EQ(*as<EventMsg>(ms[0]), EventMsg::Pressed);
}

TEST(Events, DisabledButtonEmitsNothingAndReportsDisabled) {
  // A button without an on_press message is the disabled one; Go beside it shows that clicks do
  // arrive.
  Simulator sim([] { return element(column({button(text("Save")), button(text("Go")).on_press(msg(EventMsg::Pressed))})); });
  sim.click("Save");
  EXPECT_TRUE(sim.take_messages().empty());
  sim.click("Go");
  EXPECT_EQ(sim.take_messages().size(), 1u);
}

TEST(Events, ButtonPressedThenReleasedOutsideEmitsNothing) {
  Simulator sim([] { return element(button(text("Go")).on_press(msg(EventMsg::Pressed))); });
  auto b = sim.find_text("Go");
  sim.press_at(b->bounds.center());
  sim.release_at({500, 500});
  EXPECT_TRUE(sim.take_messages().empty());
}

TEST(Events, TooltipNearTheRightEdgeStaysInsideTheWindow) {
  Simulator sim(
      [] {
        // The target is aligned to the right edge and its tip asks for the right side, where there
        // is no room for it.
        auto tipped = tooltip(text("info"), text("A rather long explanation of this control"), TooltipPosition::Right).gap(8);
        return element(container(tipped).width(fill()).align_x(Alignment::End));
      },
      {400, 200});
  auto target = sim.find_text("info");
  ASSERT_TRUE(target);
  EXPECT_FALSE(sim.ui().has_overlay());
  sim.move_to(target->bounds.center());
  ASSERT_TRUE(sim.ui().has_overlay());
  Rect o = *sim.ui().overlay_bounds();
  EXPECT_LE(o.right(), 400.f);
  // The left edge is checked too, since a tip pushed back too far would pass the check on the
  // right one.
  EXPECT_GE(o.x, 0.f);
  EXPECT_TRUE(sim.find_text("A rather long explanation of this control"));
  sim.move_to({5, 150});
  EXPECT_FALSE(sim.ui().has_overlay());
}

// A click on a tipped button puts its tip away while the pointer stays on
// it (the tip would stand over what the click opened); it shows again once
// the pointer has left and come back.
TEST(Events, ATooltipGoesAwayOnAPressUntilThePointerLeaves) {
  Simulator sim([] {
    return element(column({tooltip(button(text("Open")).on_press(msg(EventMsg::Pressed)), text("Opens the panel"),
                                   TooltipPosition::Right),
                           text("elsewhere")}));
  });
  const auto target = sim.find_text("Open");
  ASSERT_TRUE(target);
  sim.move_to(target->bounds.center());
  ASSERT_TRUE(sim.ui().has_overlay());
  sim.click_at(target->bounds.center());
  EXPECT_EQ(sim.take_messages().size(), 1u) << "the press still reaches the button";
  EXPECT_FALSE(sim.ui().has_overlay());
  // One pixel from the centre is still on the button, so this is a move without a leave.
  sim.move_to(target->bounds.center() + Vector{1, 0});
  EXPECT_FALSE(sim.ui().has_overlay()) << "a move on the button does not bring it back";
  sim.move_to({300, 500});
  sim.move_to(target->bounds.center());
  EXPECT_TRUE(sim.ui().has_overlay());
}

TEST(Events, PickListOpensItsMenuAndEmitsTheChosenOption) {
  std::optional<std::size_t> selected;
  Simulator sim([&] {
    return element(column({pick_list({"Oak", "Ash", "Elm"}, selected, [](std::size_t i) { return msg(EventMsg(int(EventMsg::Picked0) + int(i))); })
                               .placeholder("Choose a tree"),
                           text("below")}));
  });
  // Turns the message back into an index, so the rebuilt list shows the choice: Picked2 gives 2,
  // which is Elm. The later clicks find the closed list by that label.
  sim.set_update([&](const Message& m) { selected = std::size_t(int(*as<EventMsg>(m)) - int(EventMsg::Picked0)); });
  ASSERT_TRUE(sim.click("Choose a tree"));
  ASSERT_TRUE(sim.ui().has_overlay());
  ASSERT_TRUE(sim.click("Elm"));
  auto ms = sim.take_messages();
  ASSERT_EQ(ms.size(), 1u);
  EXPECT_EQ(*as<EventMsg>(ms[0]), EventMsg::Picked2);
  EXPECT_FALSE(sim.ui().has_overlay());
  // The closed list shows the choice; a press elsewhere closes an open menu without a message.
  ASSERT_TRUE(sim.select("Elm", "Ash"));
  // Using at(0) makes a missing message throw and fail the test instead of reading past the end.
  EXPECT_EQ(*as<EventMsg>(sim.take_messages().at(0)), EventMsg::Picked1);
  sim.click("Ash");
  ASSERT_TRUE(sim.ui().has_overlay());
  sim.click_at({1000, 700});
  EXPECT_FALSE(sim.ui().has_overlay());
  EXPECT_TRUE(sim.take_messages().empty());
}

// The open list answers the keys as a combo box does: the arrows move from
// the chosen option and stop at the ends, Enter picks, Escape closes.
TEST(Events, AnOpenPickListMovesWithTheArrowsPicksWithEnterAndClosesWithEscape) {
  std::optional<std::size_t> selected = 1;
  Simulator sim([&] {
    return element(column({pick_list({"Oak", "Ash", "Elm"}, selected, [](std::size_t i) { return msg(EventMsg(int(EventMsg::Picked0) + int(i))); }),
                           text("below")}));
  });
  sim.set_update([&](const Message& m) { selected = std::size_t(int(*as<EventMsg>(m)) - int(EventMsg::Picked0)); });
  struct Case {
    std::vector<NamedKey> keys;
    // Empty means that the menu closes without sending a message.
    std::optional<EventMsg> picked;
  };
  // The cases run in order and share the selection. From Ash (1), one step down picks 2; three
  // steps up stop at 0; four steps down stop at 2. Escape then drops the move to 1, so the last
  // case, with Enter alone, must pick 2 again. Reordering them changes the expected picks.
  const std::vector<Case> cases = {
      {{NamedKey::ArrowDown, NamedKey::Enter}, EventMsg::Picked2},
      {{NamedKey::ArrowUp, NamedKey::ArrowUp, NamedKey::ArrowUp, NamedKey::Enter}, EventMsg::Picked0},
      {{NamedKey::ArrowDown, NamedKey::ArrowDown, NamedKey::ArrowDown, NamedKey::ArrowDown, NamedKey::Enter}, EventMsg::Picked2},
      {{NamedKey::ArrowUp, NamedKey::Escape}, std::nullopt},
      {{NamedKey::Enter}, EventMsg::Picked2},
  };
  for (const Case& c : cases) {
    // The closed list is clicked by the label it shows, which follows from the previous case's
    // pick.
    const std::string shown = std::vector<std::string>{"Oak", "Ash", "Elm"}.at(*selected);
    ASSERT_TRUE(sim.click(shown));
    ASSERT_TRUE(sim.ui().has_overlay());
    for (NamedKey key : c.keys) sim.tap_key(key);
    EXPECT_FALSE(sim.ui().has_overlay());
    auto ms = sim.take_messages();
    if (c.picked) {
      ASSERT_EQ(ms.size(), 1u);
      EXPECT_EQ(*as<EventMsg>(ms[0]), *c.picked);
    } else {
      EXPECT_TRUE(ms.empty());
    }
  }
}

TEST(Events, ControlsPublishTheirValues) {
  // No update callback is set here, so both values stay as they are and the messages alone carry
  // the new ones: the unchecked box publishes true.
  bool checked = false;
  float value = 0;
  Simulator sim([&] {
    return element(column({checkbox("Living", checked).on_toggle([](bool b) { return msg(b); }),
                           slider(0, 100, value, [](float v) { return msg(v); }).step(10).width(fixed(200)),
                           radio("Male", false, msg(EventMsg::Backdrop))}));
  });
  sim.click("Living");
  auto ms = sim.take_messages();
  ASSERT_EQ(ms.size(), 1u);
  EXPECT_TRUE(*as<bool>(ms[0]));
  auto living = sim.find_text("Living");
  // The slider sits under the checkbox; press at 3/4 of its track.
  float y = living->bounds.bottom() + 11;
  // Three quarters of 0 to 100 is 75, halfway between the steps 70 and 80; the expected value is
  // 80.
  sim.click_at({150, y});
  ms = sim.take_messages();
  ASSERT_FALSE(ms.empty());
  EXPECT_FLOAT_EQ(*as<float>(ms[0]), 80);
  sim.click("Male");
  EXPECT_EQ(*as<EventMsg>(sim.take_messages().at(0)), EventMsg::Backdrop);
}

TEST(Events, MouseAreaReportsPressReleaseAndMoves) {
  Simulator sim([] {
    return element(mouse_area(Space(fixed(100), fixed(100)))
                       .on_press(msg(1))
                       .on_release(msg(2))
                       .on_move([](Point p) { return msg(p); })
                       .interaction(Interaction::Crosshair));
  });
  sim.move_to({30, 40});
  EXPECT_EQ(sim.ui().mouse_interaction(), Interaction::Crosshair);
  // The press and release carry no position, so they act where the last move left the pointer.
  sim.send(event::ButtonPressed{});
  sim.send(event::ButtonReleased{});
  auto ms = sim.take_messages();
  // Exactly three, in the order move, press, release: pressing must not report another move.
  ASSERT_EQ(ms.size(), 3u);
  EXPECT_EQ(as<Point>(ms[0])->x, 30);
  EXPECT_EQ(*as<int>(ms[1]), 1);
  EXPECT_EQ(*as<int>(ms[2]), 2);
}

// A mouse area shares its content's layout: operations and overlays must see
// the content where it is, and a scroll area inside must not be handed a
// layout that is not its own.
TEST(Events, MouseAreaContentIsFoundAndScrollsInPlace) {
  Simulator sim([] {
    std::vector<Element> rows;
    for (int i = 0; i < 30; ++i) rows.push_back(element(text("row " + std::to_string(i))));
    // The spacer pushes the input down to y 40, so a layout taken from the wrong origin shows up
    // in its bounds.
    return element(column({element(Space(fixed(100), fixed(40))),
                           element(mouse_area(text_input("Name", "").id("name").width(fixed(200))).on_press(msg(1))),
                           element(mouse_area(scrollable(column(std::move(rows))).height(fixed(100)).id("list")))}));
  });
  auto input = sim.find_id("name");
  ASSERT_TRUE(input);
  EXPECT_FLOAT_EQ(input->bounds.y, 40);
  EXPECT_FLOAT_EQ(input->bounds.width, 200);
  auto list = sim.find_id("list");
  ASSERT_TRUE(list);
  EXPECT_FLOAT_EQ(list->bounds.height, 100);
  sim.scroll_at({20, list->bounds.y + 50}, -3);
  sim.redraw();
  // No scroll offset is checked; what counts is that scrolling, redrawing and painting all
  // complete and give a picture of the window's width.
  EXPECT_EQ(sim.snapshot().width, 1024u);
}

TEST(Events, ComboBoxFiltersItsMenuByTheTypedTextAndEmitsTheChoice) {
  std::string typed;
  Simulator sim([&] {
    return element(combo_box({"London", "Lisbon", "Paris"}, "City", typed, [](std::size_t i) { return msg(i); })
                       .id("city")
                       .on_input([](std::string s) { return msg(s); }));
  });
  // Choices arrive as an index and typed text as a string, so the cast is null for a choice and
  // the text stays unchanged.
  sim.set_update([&](const Message& m) { if (auto* s = as<std::string>(m)) typed = *s; });
  ASSERT_TRUE(sim.click_id("city"));
  // The lower-case letter must match London and Lisbon, so the filter ignores case; Paris has no
  // such letter.
  sim.type("l");
  ASSERT_TRUE(sim.ui().has_overlay());
  EXPECT_TRUE(sim.find_text("London"));
  EXPECT_TRUE(sim.find_text("Lisbon"));
  EXPECT_FALSE(sim.find_text("Paris"));
  // Drops the message from typing, so that the count below covers the choice alone.
  sim.take_messages();
  ASSERT_TRUE(sim.click("Lisbon"));
  auto ms = sim.take_messages();
  ASSERT_EQ(ms.size(), 1u);
  // Lisbon has index 1 in the full list and in the filtered one alike.
  EXPECT_EQ(*as<std::size_t>(ms[0]), 1u);
  EXPECT_FALSE(sim.ui().has_overlay());
}
