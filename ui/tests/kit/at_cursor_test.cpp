// The at-cursor wrapper: where the card lands for anchors near the edges and
// outside the area, and that every event, pointer query, operation and
// overlay reaches the card with the card's own layout.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "gui/kit/at_cursor.hpp"
#include "tk/testing.hpp"
#include "tk/typed.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {
namespace {

using tk::Point;
using tk::Rect;
using tk::Size;

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// An empty leaf of fixed size, so the card's place in a layout depends on the wrapper alone.
tk::Element card_of(float w, float h) { return tk::element(tk::Space(tk::fixed(w), tk::fixed(h))); }

TEST(AtCursor, CardLandsInsideTheArea) {
  struct Case {
    const char* name;
    Point anchor;
    Size card;
    Point want;
  };
  const Size window{1000, 600};
  // Each axis is held on its own. In the right edge case 900 + 200 = 1100 passes the width of
  // 1000, so x becomes 1000 - 200 = 800 while y stays 50. A card larger than the area would get a
  // negative limit (1000 - 1200 = -200), and zero wins there, keeping its top left corner in view.
  const std::vector<Case> cases = {
      {"fits as anchored", {100, 50}, {200, 100}, {100, 50}},
      {"right edge pulls it left", {900, 50}, {200, 100}, {800, 50}},
      {"bottom edge pulls it up", {10, 580}, {200, 100}, {10, 500}},
      {"both edges", {990, 590}, {200, 100}, {800, 500}},
      {"negative anchor", {-40, -7}, {200, 100}, {0, 0}},
      {"card wider and taller than the area", {300, 200}, {1200, 900}, {0, 0}},
      {"exactly at the corner", {800, 500}, {200, 100}, {800, 500}},
  };
  for (const Case& c : cases) {
    const tk::Node root =
        tk::testing::layout_of(at_cursor_wrapper(card_of(c.card.width, c.card.height), c.anchor), window);
    // The wrapper takes the whole window and has the card as its single child, which is why the
    // path {0} finds the card below.
    EXPECT_EQ(root.size, window) << c.name;
    ASSERT_EQ(root.children.size(), 1u) << c.name;
    const Rect card = tk::testing::rect_at(root, {0});
    EXPECT_FLOAT_EQ(card.x, c.want.x) << c.name;
    EXPECT_FLOAT_EQ(card.y, c.want.y) << c.name;
    EXPECT_FLOAT_EQ(card.width, c.card.width) << c.name;
    EXPECT_FLOAT_EQ(card.height, c.card.height) << c.name;
  }
}

TEST(AtCursor, UnboundedAreasKeepTheAnchorRaisedToZero) {
  struct Case {
    const char* name;
    Point anchor;
    Size card, area;
    Point want;
  };
  // These call the position rule directly, without a layout. An infinite card in an infinite area
  // makes the limit inf - inf, which is NaN, and the anchor must survive that. An undefined anchor
  // lands at the far limit instead, 1000 - 200 = 800 and 600 - 100 = 500. With only the width
  // infinite, x keeps 950 while y is still pulled up from 590 to 500.
  const std::vector<Case> cases = {
      {"infinite area", {900, 700}, {200, 100}, {kInf, kInf}, {900, 700}},
      {"infinite area, negative anchor", {-5, -6}, {200, 100}, {kInf, kInf}, {0, 0}},
      {"infinite card in an infinite area", {30, 40}, {kInf, kInf}, {kInf, kInf}, {30, 40}},
      {"undefined area", {30, 40}, {200, 100}, {kNaN, kNaN}, {30, 40}},
      {"undefined anchor", {kNaN, kNaN}, {200, 100}, {1000, 600}, {800, 500}},
      {"infinite width only", {950, 590}, {200, 100}, {kInf, 600}, {950, 500}},
  };
  for (const Case& c : cases) {
    const Point got = at_cursor_position(c.anchor, c.card, c.area);
    EXPECT_FLOAT_EQ(got.x, c.want.x) << c.name;
    EXPECT_FLOAT_EQ(got.y, c.want.y) << c.name;
  }
}

// A card that notes the bounds every operation hands it and publishes a
// message for every press, wherever it is.
struct Seen {
  // Entry i of ops belongs to entry i of bounds. Both grow only through note, so a test that
  // clears one must clear the other.
  std::vector<std::string> ops;
  std::vector<Rect> bounds;
  void note(std::string op, Rect r) {
    ops.push_back(std::move(op));
    bounds.push_back(r);
  }
};

class RecordingCard : public tk::Widget {
 public:
  // The view function makes a new card at each call, so the log is shared with the test and
  // outlives any single card.
  explicit RecordingCard(std::shared_ptr<Seen> seen) : seen_(std::move(seen)) {}
  tk::Length width() const override { return tk::fixed(200); }
  tk::Length height() const override { return tk::fixed(50); }
  tk::Node layout(tk::Tree&, const tk::Limits&) override { return tk::Node(Size{200, 50}); }
  void draw(const tk::Tree&, tk::Renderer&, const tk::Theme&, tk::Color, tk::Layout l, tk::Cursor,
            const Rect&) const override {
    seen_->note("draw", l.bounds());
  }
  void operate(tk::Tree&, tk::Layout l, tk::Operation& op) override {
    seen_->note("operate", l.bounds());
    // The operation gets the address of the id, so the string is static and stays valid after this
    // call returns.
    static const std::string id = "recording-card";
    op.container(&id, l.bounds());
  }
  tk::EventStatus on_event(tk::Tree&, const tk::Event& e, tk::Layout l, tk::Cursor, tk::Shell& shell,
                           const Rect&) override {
    // The cursor is not consulted, so a press anywhere is recorded. That lets a test tell whether
    // the wrapper passes on events that fall outside the card.
    if (std::holds_alternative<tk::event::ButtonPressed>(e)) {
      seen_->note("press", l.bounds());
      shell.publish(tk::msg(std::string("pressed")));
    }
    return tk::EventStatus::Ignored;
  }
  tk::Interaction mouse_interaction(const tk::Tree&, tk::Layout l, tk::Cursor c, const Rect&) const override {
    return c.is_over(l.bounds()) ? tk::Interaction::Pointer : tk::Interaction::Idle;
  }
  std::optional<tk::Overlay> overlay(tk::Tree&, tk::Layout l, Size) override {
    const Rect b = l.bounds();
    // The bounds are captured by value because the position function can run after this call has
    // ended.
    return tk::Overlay{card_of(30, 20), [b](Size) { return Point{b.x, b.y + b.height}; }};
  }

 private:
  std::shared_ptr<Seen> seen_;
};

TEST(AtCursor, EveryOperationReachesTheCardWithItsLayout) {
  auto seen = std::make_shared<Seen>();
  tk::testing::Simulator sim([&] { return at_cursor_wrapper(tk::element(RecordingCard(seen)), {900, 10}); },
                             {1000, 400});
  // The anchor is 900, but 900 + 200 passes 1000, so the card sits at x 800. Seeing this rectangle
  // in the log proves that the card got its own layout and not the wrapper's.
  const Rect card{800, 10, 200, 50};

  // A press beside the card still reaches it, with the card's bounds.
  seen->ops.clear();
  seen->bounds.clear();
  sim.press_at({100, 300});
  ASSERT_EQ(seen->ops, std::vector<std::string>{"press"});
  EXPECT_EQ(seen->bounds.at(0), card);
  const auto messages = sim.take_messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(*tk::as<std::string>(messages[0]), "pressed");

  // Pointer shape: the card's, for the card's place.
  sim.move_to({900, 30});
  EXPECT_EQ(sim.ui().mouse_interaction(), tk::Interaction::Pointer);
  sim.move_to({100, 300});
  EXPECT_NE(sim.ui().mouse_interaction(), tk::Interaction::Pointer);

  // Operations and drawing.
  ASSERT_TRUE(sim.find_id("recording-card"));
  EXPECT_EQ(sim.find_id("recording-card")->bounds, card);
  seen->ops.clear();
  seen->bounds.clear();
  (void)sim.snapshot();
  // Only the last entry is checked, since other operations may be logged before the drawing.
  ASSERT_FALSE(seen->ops.empty());
  EXPECT_EQ(seen->ops.back(), "draw");
  EXPECT_EQ(seen->bounds.back(), card);

  // The card's overlay, placed from the card's bounds.
  ASSERT_TRUE(sim.ui().has_overlay());
  // The overlay starts at the card's lower edge, 10 + 50 = 60, with the 30 by 20 size given in
  // RecordingCard::overlay.
  EXPECT_EQ(sim.ui().overlay_bounds(), (Rect{800, 60, 30, 20}));
}

TEST(AtCursor, CardKeepsItsStateWhenTheAnchorMoves) {
  // The view captures the anchor by reference, so the change below takes effect at the rebuild.
  Point anchor{900, 10};
  tk::testing::Simulator sim(
      [&] {
        auto input = tk::text_input("Find", "").id("menu-find").width(tk::fixed(200)).on_input([](std::string s) {
          return tk::msg(s);
        });
        return at_cursor_wrapper(tk::element(std::move(input)), anchor);
      },
      {1000, 400});
  sim.click_id("menu-find");
  anchor = {-50, 390};
  sim.rebuild();
  const auto field = sim.find_id("menu-find");
  ASSERT_TRUE(field);
  EXPECT_FLOAT_EQ(field->bounds.x, 0);
  // 390 plus the field's height passes 400, so the field ends exactly at the bottom edge.
  EXPECT_FLOAT_EQ(field->bounds.y, 400 - field->bounds.height);
  EXPECT_TRUE(sim.ui().is_focused("menu-find"));
  // There is no second click, so the key arrives only if focus survived the rebuild.
  sim.type("k");
  EXPECT_EQ(*tk::as<std::string>(sim.take_messages().at(0)), "k");
}

TEST(AtCursor, OperationsRefuseALayoutWithoutItsCard) {
  AtCursor wrapper(card_of(10, 10), {0, 0});
  // A node without children stands for a layout that doesn't match the wrapper; the call must
  // throw instead of reaching for a card layout that isn't there.
  const tk::Node empty(Size{100, 100});
  tk::Tree tree;
  tk::Operation op;
  EXPECT_THROW(wrapper.operate(tree, tk::Layout(empty), op), std::logic_error);
}

}  // namespace
}  // namespace corvane::ui
