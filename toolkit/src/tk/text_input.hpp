/*
 * Holds the settings and look of a single-line field and declares the widget overrides that use
 * them. Layout, operations and events get a mutable Tree, while drawing and the pointer query are
 * const and get a const one, so painting can change neither the field nor, through that reference,
 * the tree.
 */
#pragma once
// A one-line text field.
#include <any>
#include <optional>
#include <string>

#include "tk/element.hpp"

namespace tk {

class TextInput : public Widget {
 public:
  TextInput(std::string placeholder, std::string value)
      : placeholder_(std::move(placeholder)), value_(std::move(value)) {}
  TK_SETTER(TextInput, on_input, on_input_)
  TK_SETTER(TextInput, on_submit, on_submit_)
  TK_SETTER(TextInput, id, id_)
  TK_SETTER(TextInput, padding, padding_)
  TK_SETTER(TextInput, size, size_)
  TK_SETTER(TextInput, font, font_)
  TK_SETTER(TextInput, width, width_)
  TK_SETTER(TextInput, style, style_)
  TK_SETTER(TextInput, secure, secure_)
  Length width() const override { return width_; }
  // Fixed, with no field or setter behind it, unlike the width.
  Length height() const override { return Length::shrink(); }
  // Points into this object, so the pointer dies with it; null when no id was set.
  const std::string* id() const override { return id_ ? &*id_ : nullptr; }
  Tag tag() const override;
  std::any state() const override;
  Node layout(Tree&, const Limits&) override;
  void draw(const Tree&, Renderer&, const Theme&, Color, Layout, Cursor, const Rect&) const override;
  void operate(Tree&, Layout, Operation&) override;
  EventStatus on_event(Tree&, const Event&, Layout, Cursor, Shell&, const Rect&) override;
  Interaction mouse_interaction(const Tree&, Layout, Cursor, const Rect&) const override;
  std::string placeholder_, value_;
  OnText on_input_;
  std::optional<Message> on_submit_;
  std::optional<std::string> id_;
  Padding padding_{5};
  float size_ = 16;
  Font font_;
  Length width_ = Length::fill();
  // Empty until set; calling an empty std::function throws, so test it first.
  TextInputStyleFn style_;
  bool secure_ = false;
};

TextInput text_input(std::string placeholder, std::string value);

}  // namespace tk
