#pragma once
// A backdrop that swallows the mouse events its content leaves alone.
#include "tk/element.hpp"

namespace tk {

// Swallows every mouse event over its area that its content leaves alone (a backdrop).
class Opaque : public Widget {
 public:
  explicit Opaque(Child content) : content_(std::move(content.element)) {}
  Length width() const override { return content_->width(); }
  Length height() const override { return content_->height(); }
  Length width_hint() const override { return content_->width_hint(); }
  Length height_hint() const override { return content_->height_hint(); }
  Node layout(Tree&, const Limits&) override;
  void draw(const Tree&, Renderer&, const Theme&, Color, Layout, Cursor, const Rect&) const override;
  std::vector<Element*> children() override { return {&content_}; }
  // Its layout node is the content's own: operations and overlays reach the
  // content with that same layout, not with a child of it.
  void operate(Tree&, Layout, Operation&) override;
  std::optional<Overlay> overlay(Tree&, Layout, Size window) override;
  EventStatus on_event(Tree&, const Event&, Layout, Cursor, Shell&, const Rect&) override;
  Interaction mouse_interaction(const Tree&, Layout, Cursor, const Rect&) const override;
  Element content_;
};

Opaque opaque(Child content);

}  // namespace tk
