// A custom widget written against the public widget interface: it places one
// card at an anchor point and is otherwise transparent to the state tree.
#include <gtest/gtest.h>

#include "tk/testing.hpp"
#include "tk/typed.hpp"
#include "tk/widgets.hpp"

using namespace tk;
using tk::testing::Simulator;

namespace {
// Adds a level to the layout but none to the state tree. Tag, state, children and diff are the
// card's own, so the tree handed to each method is already the card's and is passed on unchanged,
// while the layout is the wrapper's and must be stepped into with child(0). Mixing the two up
// would pair the card with the wrong node.
class AtPoint : public Widget {
 public:
  AtPoint(Element card, Point anchor) : card_(std::move(card)), anchor_(anchor) {}
  Length width() const override { return Length::fill(); }
  Length height() const override { return Length::fill(); }
  Node layout(Tree& tree, const Limits& limits) override {
    // The minimum is dropped to zero so that the card can take its own size instead of being
    // stretched over the area.
    Node card = card_->layout(tree, Limits({0, 0}, limits.max));
    // The upper bound is applied first and zero last, so a card larger than the area stays pinned
    // to the left edge. With width 1000 and a card of 200, an anchor at 900 gives 800, and one at
    // -50 gives 0.
    float x = std::max(0.f, std::min(anchor_.x, limits.max.width - card.size.width));
    float y = std::max(0.f, std::min(anchor_.y, limits.max.height - card.size.height));
    card.position = {x, y};
    return Node(limits.max, {std::move(card)});
  }
  void draw(const Tree& t, Renderer& r, const Theme& th, Color tc, Layout l, Cursor c, const Rect& v) const override {
    card_->draw(t, r, th, tc, l.child(0), c, v);
  }
  Tag tag() const override { return card_->tag(); }
  std::any state() const override { return card_->state(); }
  std::vector<Element*> children() override { return card_->children(); }
  void diff(Tree& tree) override { card_->diff(tree); }
  void operate(Tree& tree, Layout l, Operation& op) override { card_->operate(tree, l.child(0), op); }
  EventStatus on_event(Tree& tree, const Event& e, Layout l, Cursor c, Shell& s, const Rect& v) override {
    return card_->on_event(tree, e, l.child(0), c, s, v);
  }
  Interaction mouse_interaction(const Tree& t, Layout l, Cursor c, const Rect& v) const override {
    return card_->mouse_interaction(t, l.child(0), c, v);
  }
  std::optional<Overlay> overlay(Tree& tree, Layout l, Size window) override { return card_->overlay(tree, l.child(0), window); }

 private:
  Element card_;
  Point anchor_;
};
}  // namespace

TEST(CustomWidget, CardIsMovedInsideTheAreaAndKeepsItsStateAcrossRebuilds) {
  Point anchor{900, 10};
  Simulator sim(
      [&] {
        auto card = text_input("Search", "").id("menu-search").width(fixed(200)).on_input([](std::string s) { return msg(s); });
        return element(AtPoint(element(std::move(card)), anchor));
      },
      {1000, 400});
  auto field = sim.find_id("menu-search");
  ASSERT_TRUE(field);
  EXPECT_FLOAT_EQ(field->bounds.x, 800);
  EXPECT_FLOAT_EQ(field->bounds.y, 10);
  sim.click_id("menu-search");
  // The view lambda captures anchor by reference, so the rebuild picks up the new value.
  anchor = {-50, -5};
  sim.rebuild();
  field = sim.find_id("menu-search");
  EXPECT_FLOAT_EQ(field->bounds.x, 0);
  EXPECT_FLOAT_EQ(field->bounds.y, 0);
  // Focus survives because the rebuilt wrapper reports the same tag as before, letting the text
  // input's state carry over.
  EXPECT_TRUE(sim.ui().is_focused("menu-search"));
  sim.type("a");
  EXPECT_EQ(*as<std::string>(sim.take_messages().at(0)), "a");
}
