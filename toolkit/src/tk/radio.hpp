/*
 * Declares a widget that pairs a round mark with a label and holds an optional message for the
 * moment it is chosen.
 */
#pragma once
// A labelled radio button.
#include <optional>
#include <string>

#include "tk/element.hpp"

namespace tk {

class Radio : public Widget {
 public:
  Radio(std::string label, bool selected, std::optional<Message> on_select)
      : label_(std::move(label)), selected_(selected), on_select_(std::move(on_select)) {}
  TK_SETTER(Radio, size, size_)
  TK_SETTER(Radio, spacing, spacing_)
  TK_SETTER(Radio, text_size, text_size_)
  TK_SETTER(Radio, style, style_)
  Node layout(Tree&, const Limits&) override;
  void draw(const Tree&, Renderer&, const Theme&, Color, Layout, Cursor, const Rect&) const override;
  void operate(Tree&, Layout, Operation&) override;
  EventStatus on_event(Tree&, const Event&, Layout, Cursor, Shell&, const Rect&) override;
  Interaction mouse_interaction(const Tree&, Layout, Cursor, const Rect&) const override;
  std::string label_;
  // Set by whoever builds the widget. A Radio holds no link to others of its group, so the caller
  // decides which one is selected when it builds them.
  bool selected_;
  // Empty means there is no message to send on a choice.
  std::optional<Message> on_select_;
  float size_ = 16, spacing_ = 8, text_size_ = 16;
  RadioStyleFn style_;
};

Radio radio(std::string label, bool selected, std::optional<Message> on_select);

}  // namespace tk
