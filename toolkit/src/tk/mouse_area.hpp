#pragma once
// Mouse presses, releases and moves over its content.
#include <functional>
#include <optional>

#include "tk/element.hpp"

namespace tk {

class MouseArea : public Widget {
 public:
  explicit MouseArea(Child content) : content_(std::move(content.element)) {}
  TK_SETTER(MouseArea, on_press, on_press_)
  TK_SETTER(MouseArea, on_release, on_release_)
  TK_SETTER(MouseArea, on_right_press, on_right_press_)
  TK_SETTER(MouseArea, on_move, on_move_)
  TK_SETTER(MouseArea, interaction, interaction_)
  Length width() const override { return content_->width(); }
  Length height() const override { return content_->height(); }
  Node layout(Tree&, const Limits&) override;
  void draw(const Tree&, Renderer&, const Theme&, Color, Layout, Cursor, const Rect&) const override;
  std::vector<Element*> children() override { return {&content_}; }
  EventStatus on_event(Tree&, const Event&, Layout, Cursor, Shell&, const Rect&) override;
  Interaction mouse_interaction(const Tree&, Layout, Cursor, const Rect&) const override;
  // The area shares its content's layout, so the content is handed that
  // layout itself, not a child of it (the default walk would).
  void operate(Tree&, Layout, Operation&) override;
  std::optional<Overlay> overlay(Tree&, Layout, Size window) override;
  Element content_;
  std::optional<Message> on_press_, on_release_, on_right_press_;
  std::function<Message(Point)> on_move_;  // the point is relative to the area
  std::optional<Interaction> interaction_;
};

MouseArea mouse_area(Child content);

}  // namespace tk
