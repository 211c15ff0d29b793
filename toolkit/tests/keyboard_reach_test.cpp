// What the keyboard reaches: Tab and Shift+Tab scroll the newly focused
// widget into view (every scroll area around it, innermost first, just far
// enough), and check boxes and pick lists take the focus in drawing order:
// Space toggles the box; Enter, Space or Alt+Down open the list, the arrows
// move, Enter picks and one Escape closes it. Both wear the buttons' ring.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tk/render.hpp"
#include "tk/testing.hpp"
#include "tk/typed.hpp"
#include "tk/widgets.hpp"

namespace {

using tk::testing::Simulator;

struct Pressed { std::string which; };
struct Toggled { bool on; };
struct Picked { std::size_t index; };

using tk::testing::FocusView;
using tk::testing::focus_view;
using tk::testing::inside;

// A header, then a scroll area far taller than the 400x300 window: buttons,
// an inner scroll area of six buttons in 100 pixels, a check box, a pick
// list and more buttons.
tk::Element long_form() {
  auto button = [](std::string label) {
    return tk::element(tk::button(tk::text(label)).id(label).on_press(tk::msg(Pressed{label})));
  };
  std::vector<tk::Element> inner;
  for (int i = 0; i < 6; ++i) inner.push_back(button("i" + std::to_string(i)));
  std::vector<tk::Element> rows;
  for (int i = 0; i < 8; ++i) rows.push_back(button("b" + std::to_string(i)));
  rows.push_back(tk::element(
      tk::scrollable(tk::column(std::move(inner)).spacing(10).width(tk::fill())).id("inner").height(tk::fixed(100))));
  rows.push_back(tk::element(tk::checkbox("Remember", false).on_toggle([](bool on) { return tk::msg(Toggled{on}); })));
  rows.push_back(tk::element(tk::pick_list({"one", "two", "three"}, 0, [](std::size_t i) { return tk::msg(Picked{i}); })));
  for (int i = 0; i < 6; ++i) rows.push_back(button("c" + std::to_string(i)));
  tk::Element body = tk::element(
      tk::scrollable(tk::column(std::move(rows)).spacing(16).padding(10).width(tk::fill())).id("outer").height(tk::fill()));
  return tk::element(tk::column({tk::element(tk::text("Header")), std::move(body)}).width(tk::fill()).height(tk::fill()));
}

constexpr int kFocusables = 8 + 6 + 1 + 1 + 6;

// Each step: one widget focused, lying inside the window and inside every
// scroll area around it, and a click on its middle reaching it.
void expect_reachable(Simulator& sim, const tk::Rect& window) {
  const FocusView v = focus_view(sim);
  ASSERT_EQ(v.focused.size(), 1u);
  const tk::Rect r = v.focused[0];
  EXPECT_TRUE(inside(r, window)) << r.y << ".." << r.bottom();
  for (const tk::Rect& viewport : v.viewports)
    EXPECT_TRUE(inside(r, viewport)) << r.y << ".." << r.bottom() << " in " << viewport.y << ".." << viewport.bottom();
  sim.take_messages();
  sim.click_at(r.center());
  if (sim.ui().has_overlay()) {  // the pick list opened under the click
    sim.tap_key(tk::NamedKey::Escape);
    EXPECT_FALSE(sim.ui().has_overlay());
    return;
  }
  EXPECT_EQ(sim.take_messages().size(), 1u) << "the click at " << r.y << " reached the focused widget";
}

TEST(KeyboardReach, TabAndShiftTabScrollEachFocusedWidgetIntoViewJustEnough) {
  const tk::Rect window(0, 0, 400, 300);
  Simulator sim(long_form, {400, 300});
  // Forward twice round: the wrap back to the first button scrolls to the top.
  float last_bottom_gap = -1;
  for (int step = 0; step < 2 * kFocusables; ++step) {
    SCOPED_TRACE(::testing::Message() << "Tab " << step + 1);
    sim.ui().focus_next();
    expect_reachable(sim, window);
    const FocusView v = focus_view(sim);
    ASSERT_FALSE(v.viewports.empty());
    if (step == 0) {
      EXPECT_EQ(v.offsets[0], 0) << "a widget already in view scrolls nothing";
    }
    // Coming down from above, a widget that had to be scrolled to shows at
    // the bottom edge (a few pixels for the ring), not at the top.
    if (step == 12) last_bottom_gap = v.viewports.back().bottom() - v.focused[0].bottom();
  }
  EXPECT_GE(last_bottom_gap, 0);
  EXPECT_LE(last_bottom_gap, 6) << "scrolled just enough";
  for (int step = 0; step < 2 * kFocusables; ++step) {
    SCOPED_TRACE(::testing::Message() << "Shift+Tab " << step + 1);
    sim.ui().focus_previous();
    expect_reachable(sim, window);
  }
}

// The inner area scrolls first, then the outer one shows the inner one's
// part that holds the widget.
TEST(KeyboardReach, NestedScrollAreasBothScroll) {
  Simulator sim(long_form, {400, 300});
  sim.ui().focus("i5");
  sim.ui().focus_previous();  // to i4, which lies below both folds
  sim.ui().focus_next();      // and back to i5, the inner area's last
  const FocusView v = focus_view(sim);
  ASSERT_EQ(v.viewports.size(), 2u);
  EXPECT_GT(v.offsets[0], 0) << "the outer area scrolled";
  EXPECT_GT(v.offsets[1], 0) << "the inner area scrolled";
  EXPECT_TRUE(inside(v.focused[0], v.viewports[1]));
  EXPECT_TRUE(inside(v.focused[0], v.viewports[0]));
}

// Lays its child out as tall as the child asks, whatever the window's height.
class Unbounded : public tk::Widget {
 public:
  explicit Unbounded(tk::Element child) : child_(std::move(child)) {}
  std::vector<tk::Element*> children() override { return {&child_}; }
  tk::Node layout(tk::Tree& tree, const tk::Limits& limits) override {
    tk::Node child = child_->layout(tree.children[0], tk::Limits({0, 0}, {limits.max.width, 100000}));
    return tk::Node(limits.max, {std::move(child)});
  }
  void draw(const tk::Tree& tree, tk::Renderer& r, const tk::Theme& th, tk::Color tc, tk::Layout l, tk::Cursor c,
            const tk::Rect& v) const override {
    child_->draw(tree.children[0], r, th, tc, l.child(0), c, v);
  }

 private:
  tk::Element child_;
};

// A scroll area laid out taller than the window (its lower part falls past
// the window's edge): the part inside the window is what must show.
TEST(KeyboardReach, AnAreaRunningPastTheWindowShowsTheWidgetInsideTheWindow) {
  Simulator sim(
      [] {
        std::vector<tk::Element> rows;
        for (int i = 0; i < 30; ++i) {
          const std::string label = "r" + std::to_string(i);
          rows.push_back(tk::element(tk::button(tk::text(label)).id(label).on_press(tk::msg(Pressed{label}))));
        }
        return tk::element(Unbounded(
            tk::element(tk::scrollable(tk::column(std::move(rows)).spacing(10)).height(tk::fixed(500)))));
      },
      {400, 300});
  // The last rows lie in the part past the edge even with the area scrolled
  // to its end: those no scrolling can show.
  for (int i = 0; i < 20; ++i) {
    SCOPED_TRACE(i);
    sim.ui().focus_next();
    const FocusView v = focus_view(sim);
    ASSERT_EQ(v.focused.size(), 1u);
    EXPECT_TRUE(inside(v.focused[0], tk::Rect(0, 0, 400, 300))) << v.focused[0].y;
    if (i == 0) {
      ASSERT_EQ(v.viewports.size(), 1u);
      EXPECT_GT(v.viewports[0].bottom(), 300) << "the area does run past the window";
    }
  }
}

// An input, an enabled and a disabled check box, a pick list and a button.
struct ChoiceForm {
  bool remember = false;
  std::size_t sex = 1;
  tk::Element view() const {
    auto on_toggle = [](bool on) { return tk::msg(Toggled{on}); };
    return tk::element(
        tk::column({tk::element(tk::text_input("name", "").id("a").on_input([](std::string) { return tk::msg(Pressed{"typed"}); })),
                    tk::element(tk::checkbox("Remember", remember).on_toggle(on_toggle)),
                    tk::element(tk::checkbox("Locked", true)),
                    tk::element(tk::pick_list({"Female", "Male", "Unknown"}, sex,
                                              [](std::size_t i) { return tk::msg(Picked{i}); })),
                    tk::element(tk::button(tk::text("OK")).id("ok").on_press(tk::msg(Pressed{"ok"})))})
            .spacing(12)
            .padding(20)
            .width(tk::fill()));
  }
};

struct ChoiceSim {
  ChoiceForm form;
  Simulator sim{[this] { return form.view(); }, {400, 300}};
  ChoiceSim() {
    sim.set_update([this](const tk::Message& m) {
      if (const auto* t = tk::as<Toggled>(m)) form.remember = t->on;
      if (const auto* p = tk::as<Picked>(m)) form.sex = p->index;
    });
  }
  // Which drawn text the one focused widget holds ("" for none or several).
  std::string focused() {
    const FocusView v = focus_view(sim);
    if (v.focused.size() != 1) return "";
    for (const char* label : {"name", "Remember", "Locked", "Female", "Male", "Unknown", "OK"})
      if (auto f = sim.find_text(label); f && v.focused[0].contains(f->bounds.center())) return label;
    return "?";
  }
  tk::EventStatus key(tk::NamedKey k, tk::Modifiers mods = {}) {
    const auto out = sim.ui().dispatch(tk::event::KeyPressed{tk::Key::of(k), mods, {}});
    for (const auto& m : out.messages) {
      if (const auto* t = tk::as<Toggled>(m)) form.remember = t->on;
      if (const auto* p = tk::as<Picked>(m)) form.sex = p->index;
    }
    sim.rebuild();
    return out.status;
  }
};

TEST(KeyboardReach, CheckBoxesAndPickListsTakeTheFocusWhereTheyAreDrawn) {
  ChoiceSim c;
  const std::vector<std::string> forward = {"name", "Remember", "Male", "OK", "name"};
  for (const std::string& want : forward) {
    c.sim.ui().focus_next();
    EXPECT_EQ(c.focused(), want) << "the disabled box is skipped";
    EXPECT_EQ(c.sim.ui().text_focused(), want == "name") << want << ": only the input takes typing";
  }
  const std::vector<std::string> backward = {"OK", "Male", "Remember", "name"};
  for (const std::string& want : backward) {
    c.sim.ui().focus_previous();
    EXPECT_EQ(c.focused(), want);
  }
}

TEST(KeyboardReach, SpaceTogglesTheFocusedCheckBoxOnce) {
  ChoiceSim c;
  c.sim.tap_key(tk::NamedKey::Space);
  EXPECT_FALSE(c.form.remember) << "no box has the focus";
  c.sim.ui().focus("a");
  c.sim.ui().focus_next();
  ASSERT_EQ(c.focused(), "Remember");
  EXPECT_FALSE(c.sim.ui().text_focused());
  EXPECT_EQ(c.key(tk::NamedKey::Space), tk::EventStatus::Captured);
  EXPECT_TRUE(c.form.remember);
  c.key(tk::NamedKey::Space);
  EXPECT_FALSE(c.form.remember);
  // A held Space toggles once; Enter and Ctrl+Space are not the box's.
  c.sim.send(tk::event::KeyPressed{tk::Key::of(tk::NamedKey::Space), {}, " ", false});
  c.sim.send(tk::event::KeyPressed{tk::Key::of(tk::NamedKey::Space), {}, " ", true});
  EXPECT_TRUE(c.form.remember);
  EXPECT_EQ(c.key(tk::NamedKey::Enter), tk::EventStatus::Ignored);
  EXPECT_EQ(c.key(tk::NamedKey::Space, tk::Modifiers{tk::Modifiers::kControl}), tk::EventStatus::Ignored);
  EXPECT_TRUE(c.form.remember);
  // A click elsewhere takes the focus; Space then toggles nothing.
  const auto ok = c.sim.find_text("OK");
  ASSERT_TRUE(ok);
  c.sim.click_at({ok->bounds.right() + 100, ok->bounds.bottom() + 20});
  EXPECT_EQ(c.focused(), "");
  c.key(tk::NamedKey::Space);
  EXPECT_TRUE(c.form.remember);
}

TEST(KeyboardReach, AFocusedPickListOpensByKeyMovesPicksAndClosesWithOneEscape) {
  struct Opener {
    const char* name;
    tk::NamedKey key;
    tk::Modifiers mods;
  } openers[] = {{"Enter", tk::NamedKey::Enter, {}},
                 {"Space", tk::NamedKey::Space, {}},
                 {"Alt+Down", tk::NamedKey::ArrowDown, tk::Modifiers{tk::Modifiers::kAlt}}};
  for (const Opener& o : openers) {
    SCOPED_TRACE(o.name);
    ChoiceSim c;
    c.sim.ui().focus("ok");
    c.sim.ui().focus_previous();
    ASSERT_EQ(c.focused(), "Male");
    EXPECT_EQ(c.key(tk::NamedKey::ArrowDown), tk::EventStatus::Ignored) << "a closed list leaves plain arrows alone";
    EXPECT_EQ(c.key(o.key, o.mods), tk::EventStatus::Captured);
    ASSERT_TRUE(c.sim.ui().has_overlay()) << "open";
    c.key(tk::NamedKey::ArrowDown);
    c.key(tk::NamedKey::ArrowDown);
    c.key(tk::NamedKey::ArrowUp);
    c.key(tk::NamedKey::ArrowDown);
    EXPECT_EQ(c.key(tk::NamedKey::Enter), tk::EventStatus::Captured);
    EXPECT_EQ(c.form.sex, 2u) << "Male, down to Unknown (the last), up and down again";
    EXPECT_FALSE(c.sim.ui().has_overlay());
    EXPECT_EQ(c.focused(), "Unknown") << "the list keeps the focus";

    // Opened again, one Escape closes it without choosing; the next is the window's.
    c.key(o.key, o.mods);
    ASSERT_TRUE(c.sim.ui().has_overlay());
    c.key(tk::NamedKey::ArrowUp);
    EXPECT_EQ(c.key(tk::NamedKey::Escape), tk::EventStatus::Captured);
    EXPECT_FALSE(c.sim.ui().has_overlay());
    EXPECT_EQ(c.form.sex, 2u);
    EXPECT_EQ(c.key(tk::NamedKey::Escape), tk::EventStatus::Ignored);
  }
}

TEST(KeyboardReach, TabOrAClickElsewhereClosesTheOpenListAndTakesItsFocus) {
  ChoiceSim c;
  c.sim.ui().focus("ok");
  c.sim.ui().focus_previous();
  c.key(tk::NamedKey::Enter);
  ASSERT_TRUE(c.sim.ui().has_overlay());
  c.sim.ui().focus_next();
  EXPECT_FALSE(c.sim.ui().has_overlay()) << "Tab closed the list";
  EXPECT_EQ(c.focused(), "OK");
  c.sim.ui().focus_previous();
  c.key(tk::NamedKey::Space);
  ASSERT_TRUE(c.sim.ui().has_overlay());
  c.key(tk::NamedKey::Space);
  EXPECT_TRUE(c.sim.ui().has_overlay()) << "a second Space leaves the list open";
  const auto name = c.sim.find_text("name");
  ASSERT_TRUE(name);
  c.sim.click_at({380, 290});
  EXPECT_FALSE(c.sim.ui().has_overlay());
  EXPECT_EQ(c.focused(), "");
  EXPECT_EQ(c.key(tk::NamedKey::Enter), tk::EventStatus::Ignored) << "Enter opens no list that lost the focus";
  EXPECT_EQ(c.form.sex, 1u);
}

// The ring the focused button wears, round the check box's box and round
// the pick list, in the light and the dark theme, only while focused.
TEST(KeyboardReach, AFocusedCheckBoxOrPickListWearsTheButtonsRing) {
  for (const tk::Theme& theme : {tk::Theme::light(), tk::Theme::dark()}) {
    SCOPED_TRACE(theme.is_dark() ? "dark" : "light");
    ChoiceSim c;
    c.sim.set_theme(theme);
    const tk::Color ring = theme.extended().primary.strong.color;
    auto near = [](tk::Color a, tk::Color b) {
      return std::abs(a.r - b.r) < 0.02f && std::abs(a.g - b.g) < 0.02f && std::abs(a.b - b.b) < 0.02f;
    };
    const auto box = c.sim.find_text("Remember");
    const auto list = c.sim.find_text("Male");
    ASSERT_TRUE(box && list);
    // The box is the check box's first 16 pixels; the list's rectangle is its own.
    FocusView none = focus_view(c.sim);
    EXPECT_TRUE(none.focused.empty());
    const tk::Point left_of_box{box->bounds.x - 2, box->bounds.center().y};
    tk::Snapshot plain = c.sim.snapshot();
    EXPECT_FALSE(near(plain.at(left_of_box), ring));
    c.sim.ui().focus("a");
    c.sim.ui().focus_next();
    tk::Snapshot on_box = c.sim.snapshot();
    EXPECT_TRUE(near(on_box.at(left_of_box), ring));
    EXPECT_TRUE(near(on_box.at({box->bounds.x + 8, box->bounds.center().y - 8 - 2}), ring)) << "above the box";
    c.sim.ui().focus_next();
    const tk::Rect lb = focus_view(c.sim).focused.at(0);
    tk::Snapshot on_list = c.sim.snapshot();
    EXPECT_FALSE(near(on_list.at(left_of_box), ring)) << "the box let go of its ring";
    EXPECT_TRUE(near(on_list.at({lb.x - 2, lb.center().y}), ring));
    EXPECT_TRUE(near(on_list.at({lb.center().x, lb.bottom() + 2}), ring));
    EXPECT_FALSE(near(plain.at({lb.x - 2, lb.center().y}), ring));
    if (const char* dir = std::getenv("TK_FOCUS_PNG_DIR")) {
      const std::string shade = theme.is_dark() ? "dark" : "light";
      tk::save_png(on_box, std::filesystem::path(dir) / ("focus_checkbox_" + shade + ".png"));
      tk::save_png(on_list, std::filesystem::path(dir) / ("focus_pick_list_" + shade + ".png"));
    }
  }
}

}  // namespace
