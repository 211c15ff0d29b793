// A kept element: handed back unchanged it is neither diffed nor laid out
// again, yet a new child, new limits or an event its subtree answers still
// show at once.
#include <gtest/gtest.h>

#include <functional>

#include "tk/kept.hpp"
#include "tk/testing.hpp"
#include "tk/widgets.hpp"

namespace {

using tk::testing::Simulator;

// A global, because the test hands its Grower over to an element and has no other view of the
// calls to layout.
int g_grower_layouts = 0;

// Grows by 30 pixels each time it is pressed; its height lives in its state.
struct GrowerState {
  // Lives in the widget tree and not in the widget, so the count outlasts a rebuild that hands in
  // the same child again.
  int presses = 0;
};
class Grower : public tk::Widget {
 public:
  explicit Grower(float base) : base_(base) {}
  // The tag names the type of the state that state() creates and that layout and on_event read
  // from the tree; the three have to agree.
  tk::Tag tag() const override { return tk::Tag::of(typeid(GrowerState)); }
  std::any state() const override { return GrowerState{}; }
  tk::Node layout(tk::Tree& tree, const tk::Limits& limits) override {
    ++g_grower_layouts;
    // For a base of 50 and one press this gives 50 + 30 = 80. The height is read from the state at
    // layout time, so a press shows once the widget is laid out again.
    const float h = base_ + 30.f * float(tree.get<GrowerState>().presses);
    return tk::Node(tk::Size{std::min(200.f, limits.max.width), h});
  }
  void draw(const tk::Tree&, tk::Renderer& r, const tk::Theme&, tk::Color, tk::Layout l, tk::Cursor,
            const tk::Rect&) const override {
    r.fill_quad(l.bounds(), tk::Background(tk::Color::rgb8(200, 40, 40)));
  }
  tk::EventStatus on_event(tk::Tree& tree, const tk::Event& e, tk::Layout l, tk::Cursor c, tk::Shell&,
                           const tk::Rect&) override {
    // A press over the widget changes its state and is captured; nothing here asks for a layout.
    // It is for the kept element to notice that its subtree answered an event.
    if (std::holds_alternative<tk::event::ButtonPressed>(e) && c.is_over(l.bounds())) {
      ++tree.get<GrowerState>().presses;
      return tk::EventStatus::Captured;
    }
    return tk::EventStatus::Ignored;
  }

 private:
  float base_;
};

TEST(Kept, ASameChildIsNotLaidOutAgainButChangesShow) {
  tk::Element kept = tk::kept(tk::element(Grower(40)));
  // The view reads `kept` by reference, so a case can put another element in its place and
  // rebuild. The text sits directly under the Grower in the column, which makes its y the Grower's
  // current height.
  Simulator sim([&] { return tk::element(tk::column({kept, tk::element(tk::text("below"))})); }, {400, 600});
  auto below_y = [&sim] { return sim.find_text("below")->bounds.y; };
  struct Case {
    const char* name;
    std::function<void()> act;
    bool laid_out;
    float below;
  };
  // The cases run in order, each from the state the one before left: the height goes from 40 to 50
  // with the new child and to 80 with the press, and stays there.
  const Case cases[] = {
      {"the same kept element again", [&] { sim.rebuild(); }, false, 40},
      {"a new wrapper around the same child", [&] { kept = tk::kept(static_cast<tk::Kept&>(kept.widget()).child()); sim.rebuild(); }, false, 40},
      {"a new child", [&] { kept = tk::kept(tk::element(Grower(50))); sim.rebuild(); }, true, 50},
      {"a pressed child grows (its state), shown at the next frame",
       [&] {
         sim.click_at({10, 10});
         sim.rebuild();
       },
       true, 80},
      {"then kept again", [&] { sim.rebuild(); }, false, 80},
      {"the window resized", [&] { sim.resize({300, 600}); }, true, 80},
      {"a press outside it", [&] {
         // Outside the Grower, which is 200 wide and 80 high by now: an event its subtree does not
         // answer must not cost a layout.
         sim.click_at({350, 500});
         sim.rebuild();
       }, false, 80},
  };
  for (const Case& c : cases) {
    const int before = g_grower_layouts;
    c.act();
    // Asks whether any layout took place and not how many, since one rebuild may lay a widget out
    // more than once.
    EXPECT_EQ(g_grower_layouts > before, c.laid_out) << c.name;
    EXPECT_FLOAT_EQ(below_y(), c.below) << c.name;
  }
}

}  // namespace
