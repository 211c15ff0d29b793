// The keyboard focus order: Tab and Shift+Tab walk the text fields and the
// enabled buttons in reading order, Space or Enter press the focused button
// once, a ring from the theme marks it, and a press elsewhere, a disabled
// state or a focus by id take the focus from it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tk/render.hpp"
#include "tk/testing.hpp"
#include "tk/typed.hpp"
#include "tk/widgets.hpp"

namespace {

using tk::testing::Simulator;

struct Pressed { std::string which; };
struct Typed { std::string text; };

// An input, a button, a row of a disabled button and an input, a last button.
struct FocusForm {
  bool second_enabled = true;
  tk::Element view() const {
    auto input = [](const char* id) {
      return tk::element(tk::text_input(id, "").id(id).on_input([](std::string s) { return tk::msg(Typed{std::move(s)}); }));
    };
    auto button = [](const char* label, std::optional<tk::Message> press) {
      return tk::element(tk::button(tk::text(label)).id(label).on_press_maybe(std::move(press)));
    };
    std::optional<tk::Message> two;
    if (second_enabled) two = tk::msg(Pressed{"two"});
    return tk::element(tk::column({input("a"), button("one", tk::msg(Pressed{"one"})),
                                   tk::element(tk::row({button("off", std::nullopt), input("b")}).spacing(10)),
                                   button("two", std::move(two))})
                           .spacing(10)
                           .padding(20)
                           .width(tk::fill()));
  }
};

std::vector<std::string> focused_ids(Simulator& sim) {
  std::vector<std::string> out;
  for (const char* id : {"a", "one", "off", "b", "two"})
    if (sim.ui().is_focused(id)) out.push_back(id);
  return out;
}

std::vector<std::string> presses(Simulator& sim) {
  std::vector<std::string> out;
  for (const auto& m : sim.take_messages())
    if (const auto* p = tk::as<Pressed>(m)) out.push_back(p->which);
  return out;
}

tk::Point center_of(Simulator& sim, const char* id) {
  const auto found = sim.find_id(id);
  EXPECT_TRUE(found) << id;
  return found ? found->bounds.center() : tk::Point{};
}

}  // namespace

TEST(FocusOrder, TabAndShiftTabWalkInputsAndEnabledButtonsInReadingOrder) {
  FocusForm form;
  Simulator sim([&] { return form.view(); });
  const std::vector<std::string> forward = {"a", "one", "b", "two", "a"};
  for (const std::string& want : forward) {
    sim.ui().focus_next();
    EXPECT_EQ(focused_ids(sim), std::vector<std::string>{want});
    EXPECT_EQ(sim.ui().text_focused(), want == "a" || want == "b") << want << ": only a text field takes typing";
  }
  const std::vector<std::string> backward = {"two", "b", "one", "a", "two"};
  for (const std::string& want : backward) {
    sim.ui().focus_previous();
    EXPECT_EQ(focused_ids(sim), std::vector<std::string>{want});
  }
  // A focus by id (the window's "first input of a form") still takes it
  // from the button.
  sim.ui().focus("a");
  EXPECT_EQ(focused_ids(sim), std::vector<std::string>{"a"});
  form.second_enabled = false;
  sim.rebuild();
  sim.ui().focus("b");
  sim.ui().focus_next();
  EXPECT_EQ(focused_ids(sim), std::vector<std::string>{"a"}) << "the disabled last button is skipped";
  sim.ui().focus_previous();
  EXPECT_EQ(focused_ids(sim), std::vector<std::string>{"b"});
}

TEST(FocusOrder, SpaceOrEnterPressTheFocusedButtonOnce) {
  FocusForm form;
  Simulator sim([&] { return form.view(); });
  sim.tap_key(tk::NamedKey::Enter);
  sim.tap_key(tk::NamedKey::Space);
  EXPECT_TRUE(presses(sim).empty()) << "no button has the focus";

  sim.ui().focus("a");
  sim.ui().focus_next();
  ASSERT_EQ(focused_ids(sim), std::vector<std::string>{"one"});
  sim.tap_key(tk::NamedKey::Enter);
  EXPECT_EQ(presses(sim), std::vector<std::string>{"one"});
  sim.tap_key(tk::NamedKey::Space);
  EXPECT_EQ(presses(sim), std::vector<std::string>{"one"});
  // A held key repeats its press: the message still goes once.
  sim.send(tk::event::KeyPressed{tk::Key::of(tk::NamedKey::Space), {}, " ", false});
  sim.send(tk::event::KeyPressed{tk::Key::of(tk::NamedKey::Space), {}, " ", true});
  sim.send(tk::event::KeyPressed{tk::Key::of(tk::NamedKey::Space), {}, " ", true});
  sim.send(tk::event::KeyReleased{tk::Key::of(tk::NamedKey::Space), {}});
  EXPECT_EQ(presses(sim), std::vector<std::string>{"one"});
  // With Ctrl or Alt held the key is the window's (a shortcut), not the button's.
  sim.tap_key(tk::NamedKey::Enter, tk::Modifiers{tk::Modifiers::kControl});
  sim.tap_key(tk::NamedKey::Space, tk::Modifiers{tk::Modifiers::kAlt});
  EXPECT_TRUE(presses(sim).empty());
  // Space typed into a focused input is text, and presses nothing.
  sim.ui().focus("b");
  sim.type(" ");
  const auto typed = sim.take_messages();
  ASSERT_EQ(typed.size(), 1u);
  EXPECT_TRUE(tk::as<Typed>(typed[0]));
}

TEST(FocusOrder, APressElsewhereOrADisabledStateTakesTheFocusFromAButton) {
  FocusForm form;
  Simulator sim([&] { return form.view(); });
  // A click on another button (which captures the press) or on an input.
  for (const char* elsewhere : {"two", "a"}) {
    SCOPED_TRACE(elsewhere);
    sim.ui().focus("a");
    sim.ui().focus_next();
    ASSERT_EQ(focused_ids(sim), std::vector<std::string>{"one"});
    sim.click_at(center_of(sim, elsewhere));
    presses(sim);
    if (std::string(elsewhere) == "a") EXPECT_EQ(focused_ids(sim), std::vector<std::string>{"a"});
    else EXPECT_TRUE(focused_ids(sim).empty());
    sim.tap_key(tk::NamedKey::Enter);
    EXPECT_TRUE(presses(sim).empty()) << "Enter presses no button that lost the focus";
  }
  // A click on the focused button itself presses it and keeps the focus.
  sim.ui().focus("a");
  sim.ui().focus_next();
  sim.click_at(center_of(sim, "one"));
  EXPECT_EQ(presses(sim), std::vector<std::string>{"one"});
  EXPECT_EQ(focused_ids(sim), std::vector<std::string>{"one"});

  // A focused button that turns disabled lets go, and does not take the
  // focus back when it is enabled again.
  sim.ui().focus("b");
  sim.ui().focus_next();
  ASSERT_EQ(focused_ids(sim), std::vector<std::string>{"two"});
  form.second_enabled = false;
  sim.rebuild();
  EXPECT_TRUE(focused_ids(sim).empty());
  sim.tap_key(tk::NamedKey::Enter);
  form.second_enabled = true;
  sim.rebuild();
  EXPECT_TRUE(focused_ids(sim).empty());
  sim.tap_key(tk::NamedKey::Enter);
  EXPECT_TRUE(presses(sim).empty());
}

// The ring is drawn just outside the button in the theme's focus colour,
// in the light and the dark theme, and only while the button has the focus.
TEST(FocusOrder, TheFocusedButtonWearsTheThemesRing) {
  for (const tk::Theme& theme : {tk::Theme::light(), tk::Theme::dark()}) {
    FocusForm form;
    Simulator sim([&] { return form.view(); }, {400, 200}, theme);
    const auto one = sim.find_id("one");
    ASSERT_TRUE(one);
    const tk::Color ring = theme.extended().primary.strong.color;
    const tk::Point left_edge{one->bounds.x - 2, one->bounds.center().y};
    const tk::Point below{one->bounds.center().x, one->bounds.bottom() + 2};
    auto near = [](tk::Color a, tk::Color b) {
      return std::abs(a.r - b.r) < 0.02f && std::abs(a.g - b.g) < 0.02f && std::abs(a.b - b.b) < 0.02f;
    };
    tk::Snapshot plain = sim.snapshot();
    EXPECT_FALSE(near(plain.at(left_edge), ring));
    sim.ui().focus("a");
    sim.ui().focus_next();
    tk::Snapshot focused = sim.snapshot();
    EXPECT_TRUE(near(focused.at(left_edge), ring));
    EXPECT_TRUE(near(focused.at(below), ring));
    if (const char* dir = std::getenv("TK_FOCUS_PNG_DIR"))
      tk::save_png(focused, std::filesystem::path(dir) / (theme.is_dark() ? "focus_dark.png" : "focus_light.png"));
  }
}

// Over a modal layer (a dialog over a backdrop) Tab and Shift+Tab go round
// the dialog alone, not beneath it nor after it (a status line below), and
// what had the focus beneath lets go; without the modal mark every layer
// and what follows is in the order.
TEST(FocusOrder, AModalTopLayerKeepsTheFocusOrderToItself) {
  for (const bool modal : {true, false}) {
    SCOPED_TRACE(modal ? "modal" : "plain");
    Simulator sim([&] {
      auto input = [](const char* id) {
        return tk::element(tk::text_input(id, "").id(id).on_input([](std::string s) { return tk::msg(Typed{std::move(s)}); }));
      };
      auto button = [](const char* label) {
        return tk::element(tk::button(tk::text(label)).id(label).on_press(tk::msg(Pressed{label})));
      };
      tk::Element base = tk::element(tk::column({input("a"), button("one")}).padding(20).width(tk::fill()).height(tk::fill()));
      tk::Element backdrop = tk::element(tk::container(tk::text("")).width(tk::fill()).height(tk::fill()));
      tk::Element dialog = tk::element(tk::container(tk::column({input("c"), button("ok")})).padding(200));
      tk::Element layers = tk::element(tk::stack({std::move(base), std::move(backdrop), std::move(dialog)}).modal(modal));
      return tk::element(tk::column({std::move(layers), button("after")}));
    });
    auto focused = [&] {
      std::vector<std::string> out;
      for (const char* id : {"a", "one", "c", "ok", "after"}) if (sim.ui().is_focused(id)) out.push_back(id);
      return out;
    };
    sim.ui().focus("a");
    const std::vector<std::string> forward =
        modal ? std::vector<std::string>{"c", "ok", "c"} : std::vector<std::string>{"one", "c", "ok", "after", "a"};
    for (const std::string& want : forward) {
      sim.ui().focus_next();
      EXPECT_EQ(focused(), std::vector<std::string>{want});
    }
    sim.ui().focus_previous();
    const std::string last = modal ? "ok" : "after";
    EXPECT_EQ(focused(), std::vector<std::string>{last}) << "Shift+Tab goes round the other way";
    sim.tap_key(tk::NamedKey::Enter);
    EXPECT_EQ(presses(sim), std::vector<std::string>{last});
  }
}

// A stack that keeps its shape with empty upper layers: the layer it names
// as modal holds the focus order, not the empty top one.
TEST(FocusOrder, TheModalLayerNamedByItsPlaceHoldsTheFocusOrder) {
  Simulator sim([&] {
    auto button = [](const char* label) {
      return tk::element(tk::button(tk::text(label)).id(label).on_press(tk::msg(Pressed{label})));
    };
    auto nothing = [] { return tk::element(tk::Space(tk::Length::fixed(0), tk::Length::fixed(0))); };
    tk::Element base = tk::element(tk::column({button("under")}).padding(20).width(tk::fill()).height(tk::fill()));
    tk::Element menu = tk::element(tk::container(tk::column({button("copy"), button("open")})).padding(200));
    tk::Stack layers = tk::stack({std::move(base), nothing(), std::move(menu), nothing(), nothing()});
    layers.modal_layer(2);
    return tk::element(std::move(layers));
  });
  auto focused = [&] {
    std::vector<std::string> out;
    for (const char* id : {"under", "copy", "open"}) if (sim.ui().is_focused(id)) out.push_back(id);
    return out;
  };
  for (const char* want : {"copy", "open", "copy"}) {
    sim.ui().focus_next();
    EXPECT_EQ(focused(), std::vector<std::string>{want});
  }
}
