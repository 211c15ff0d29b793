#pragma once
// Content that never gets less room than a minimum size (ScrollBelow).
#include <any>
#include <optional>

#include "tk/element.hpp"

namespace tk {

// Offered at least `minimum` in both directions, the content is laid out,
// drawn and handled exactly as if this widget were not there. Offered less
// in either direction, the content is laid out at `minimum` there (never
// squeezed below it) and scrolls both ways: by the wheel (a wheel that
// turns only vertically scrolls sideways when nothing is left to scroll
// down) and by two scroll bars, kept beside the content rather than over
// it so that nothing at its edges is hidden beneath them.
class ScrollBelow : public Widget {
 public:
  ScrollBelow(Size minimum, Child content) : minimum_(minimum), content_(std::move(content.element)) {}
  TK_SETTER(ScrollBelow, bar_width, bar_width_)
  TK_SETTER(ScrollBelow, style, style_)
  Length width() const override { return Length::fill(); }
  Length height() const override { return Length::fill(); }
  Tag tag() const override;
  std::any state() const override;
  Node layout(Tree&, const Limits&) override;
  void draw(const Tree&, Renderer&, const Theme&, Color, Layout, Cursor, const Rect&) const override;
  std::vector<Element*> children() override { return {&content_}; }
  void operate(Tree&, Layout, Operation&) override;
  EventStatus on_event(Tree&, const Event&, Layout, Cursor, Shell&, const Rect&) override;
  Interaction mouse_interaction(const Tree&, Layout, Cursor, const Rect&) const override;
  std::optional<Overlay> overlay(Tree&, Layout, Size) override;
  Size minimum_;
  Element content_;
  float bar_width_ = 10;
  ScrollableStyleFn style_;
};

ScrollBelow scroll_below(Size minimum, Child content);

}  // namespace tk
