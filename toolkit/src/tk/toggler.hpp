/*
 * Declares a switch widget whose value, callback and look are plain fields set through the
 * constructor and the setters.
 */
#pragma once
// A labelled on/off switch.
#include <string>

#include "tk/element.hpp"

namespace tk {

class Toggler : public Widget {
 public:
  Toggler(std::string label, bool on) : label_(std::move(label)), on_(on) {}
  TK_SETTER(Toggler, on_toggle, on_toggle_)
  TK_SETTER(Toggler, size, size_)
  TK_SETTER(Toggler, spacing, spacing_)
  TK_SETTER(Toggler, text_size, text_size_)
  TK_SETTER(Toggler, style, style_)
  Node layout(Tree&, const Limits&) override;
  void draw(const Tree&, Renderer&, const Theme&, Color, Layout, Cursor, const Rect&) const override;
  void operate(Tree&, Layout, Operation&) override;
  EventStatus on_event(Tree&, const Event&, Layout, Cursor, Shell&, const Rect&) override;
  Interaction mouse_interaction(const Tree&, Layout, Cursor, const Rect&) const override;
  std::string label_;
  // Held in the widget and not in the state tree, as the class overrides neither tag nor state;
  // after a rebuild the value is whatever the new widget was constructed with.
  bool on_;
  OnBool on_toggle_;
  float size_ = 20, spacing_ = 8, text_size_ = 16;
  TogglerStyleFn style_;
};

Toggler toggler(std::string label, bool on);

}  // namespace tk
