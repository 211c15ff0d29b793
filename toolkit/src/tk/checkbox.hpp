/*
 * Carries the label, the value and the look, while the focus flag lives in the widget tree.
 * Handling an event never writes checked_: a toggle publishes what on_toggle_ returns for the
 * opposite value, and the owner must supply the new value.
 */
#pragma once
// A labelled check box. Tab focuses an enabled one; Space then toggles it.
#include <any>
#include <string>

#include "tk/element.hpp"

namespace tk {

class Checkbox : public Widget {
 public:
  Checkbox(std::string label, bool checked) : label_(std::move(label)), checked_(checked) {}
  TK_SETTER(Checkbox, on_toggle, on_toggle_)
  TK_SETTER(Checkbox, size, size_)
  TK_SETTER(Checkbox, spacing, spacing_)
  TK_SETTER(Checkbox, text_size, text_size_)
  TK_SETTER(Checkbox, style, style_)
  TK_SETTER(Checkbox, width, width_)
  Length width() const override { return width_; }
  Tag tag() const override;
  std::any state() const override;
  Node layout(Tree&, const Limits&) override;
  void draw(const Tree&, Renderer&, const Theme&, Color, Layout, Cursor, const Rect&) const override;
  void operate(Tree&, Layout, Operation&) override;
  EventStatus on_event(Tree&, const Event&, Layout, Cursor, Shell&, const Rect&) override;
  Interaction mouse_interaction(const Tree&, Layout, Cursor, const Rect&) const override;
  std::string label_;
  bool checked_;
  // Left empty, the box is disabled: it takes no clicks, no keys and no focus.
  OnBool on_toggle_;
  // size_ is the side of the square box; spacing_ counts only when there is a label.
  float size_ = 16, spacing_ = 8, text_size_ = 16;
  CheckboxStyleFn style_;
  Length width_ = Length::shrink();
};

Checkbox checkbox(std::string label, bool checked);

}  // namespace tk
