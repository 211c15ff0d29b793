// A view that keeps a minimum size: with room enough it is drawn and
// handled as if nothing stood around it; with less it keeps its size and
// scrolls both ways, by the wheel and by scroll bars beside it, so that a
// button in its far corner can be brought into view and pressed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tk/damage.hpp"
#include "tk/testing.hpp"
#include "tk/typed.hpp"
#include "tk/widgets.hpp"

namespace {

using tk::testing::Simulator;

struct BelowPressed {
  std::string which;
};

constexpr tk::Size kMinimum{400, 300};

// Buttons in the top left and the bottom right corner of all the room given.
tk::Element corners() {
  auto corner = [](const char* label, tk::Alignment align) {
    return tk::element(tk::container(tk::button(tk::text(label)).on_press(tk::msg(BelowPressed{label})))
                           .width(tk::fill())
                           .height(tk::fill())
                           .align_x(align)
                           .align_y(align));
  };
  return tk::element(tk::stack({corner("top left", tk::Alignment::Start), corner("bottom right", tk::Alignment::End)}));
}

tk::Element kept() { return tk::element(tk::scroll_below(kMinimum, corners())); }

std::vector<std::string> presses(Simulator& sim) {
  std::vector<std::string> out;
  for (const auto& m : sim.messages())
    if (const auto* p = tk::as<BelowPressed>(m)) out.push_back(p->which);
  return out;
}

struct Scrolled : tk::Operation {
  int count = 0;
  tk::Rect port, content;
  void scrollable(tk::Scrollable&, const std::string*, tk::Rect b, tk::Rect c) override {
    ++count;
    port = b;
    content = c;
  }
};

Scrolled scrolled(Simulator& sim) {
  Scrolled s;
  sim.ui().operate(s);
  return s;
}

bool shows(const tk::Rect& port, const tk::Rect& r) {
  return r.x >= port.x && r.y >= port.y && r.right() <= port.right() && r.bottom() <= port.bottom();
}

TEST(ScrollBelow, WithRoomEnoughItIsNotThere) {
  for (const tk::Size window : {kMinimum, tk::Size{1024, 768}, tk::Size{400, 2000}}) {
    SCOPED_TRACE(::testing::Message() << window.width << "x" << window.height);
    Simulator plain(corners, window), wrapped(kept, window);
    tk::DrawList a, b;
    plain.ui().draw(a, plain.theme());
    wrapped.ui().draw(b, wrapped.theme());
    ASSERT_EQ(a.ops().size(), b.ops().size());
    for (std::size_t i = 0; i < a.ops().size(); ++i) EXPECT_TRUE(tk::same_draw_op(a.ops()[i], b.ops()[i])) << i;
    EXPECT_EQ(scrolled(wrapped).count, 0);
    EXPECT_EQ(wrapped.find_text("bottom right")->bounds, plain.find_text("bottom right")->bounds);
    wrapped.scroll_at({10, 10}, -3);
    EXPECT_EQ(wrapped.find_text("bottom right")->bounds, plain.find_text("bottom right")->bounds)
        << "the wheel scrolls nothing";
    ASSERT_TRUE(wrapped.click("bottom right"));
    EXPECT_EQ(presses(wrapped), std::vector<std::string>{"bottom right"});
  }
}

TEST(ScrollBelow, ShortOfRoomItKeepsItsSizeBesideTheBars) {
  struct Case {
    tk::Size window;
    tk::Rect port;
    tk::Size content;
  };
  // A bar (10 px) takes room from the other direction: a window short only
  // in height gets a narrower viewport, and one short of width by less
  // than a bar scrolls both ways.
  for (const Case& c : {Case{{200, 150}, {0, 0, 190, 140}, kMinimum}, Case{{1000, 200}, {0, 0, 990, 200}, {990, 300}},
                        Case{{300, 1000}, {0, 0, 300, 990}, {400, 990}}, Case{{405, 295}, {0, 0, 395, 285}, kMinimum}}) {
    SCOPED_TRACE(::testing::Message() << c.window.width << "x" << c.window.height);
    Simulator sim(kept, c.window);
    const Scrolled s = scrolled(sim);
    ASSERT_EQ(s.count, 1);
    EXPECT_EQ(s.port, c.port);
    EXPECT_EQ(s.content, tk::Rect(0, 0, c.content.width, c.content.height));
  }
}

TEST(ScrollBelow, TheWheelBringsTheFarCornerIntoView) {
  Simulator sim(kept, {200, 150});
  const tk::Rect port = scrolled(sim).port;
  EXPECT_FALSE(shows(port, sim.find_text("bottom right")->bounds));
  sim.click_at({195, 145});
  EXPECT_TRUE(presses(sim).empty()) << "the corner between the bars presses nothing";
  sim.scroll_at({100, 70}, -10);
  sim.move_to({100, 70});
  sim.send(tk::event::WheelScrolled{{-10, 0}, false});
  const tk::Rect far = sim.find_text("bottom right")->bounds;
  EXPECT_TRUE(shows(port, far)) << far.x << "," << far.y;
  EXPECT_EQ(scrolled(sim).content, tk::Rect(-210, -160, 400, 300)) << "scrolled to the end, no further";
  ASSERT_TRUE(sim.click("bottom right"));
  EXPECT_EQ(presses(sim), std::vector<std::string>{"bottom right"});
  EXPECT_FALSE(shows(port, sim.find_text("top left")->bounds));
}

TEST(ScrollBelow, AWheelTurnedDownScrollsSidewaysWhenNothingIsBelow) {
  Simulator sim(kept, {200, 1000});
  sim.scroll_at({100, 100}, -10);
  EXPECT_EQ(scrolled(sim).content, tk::Rect(-200, 0, 400, 990));
}

TEST(ScrollBelow, DraggingTheScrollersBringsTheFarCornerIntoView) {
  Simulator sim(kept, {200, 150});
  // The vertical scroller starts at the top of its rail right of the
  // viewport, the horizontal one at the left of its rail below it.
  sim.press_at({195, 5});
  sim.move_to({195, 140});
  sim.release_at({195, 140});
  sim.press_at({5, 145});
  sim.move_to({190, 145});
  sim.release_at({190, 145});
  EXPECT_EQ(scrolled(sim).content, tk::Rect(-210, -160, 400, 300));
  EXPECT_TRUE(presses(sim).empty()) << "the bars' presses reach nothing below them";
  ASSERT_TRUE(sim.click("bottom right"));
  EXPECT_EQ(presses(sim), std::vector<std::string>{"bottom right"});
  // A press on the rail away from the scroller jumps back towards the start.
  sim.click_at({195, 2});
  EXPECT_EQ(scrolled(sim).content.y, 0);
}

}  // namespace
