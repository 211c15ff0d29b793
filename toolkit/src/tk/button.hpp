/*
 * Declares a widget that wraps one content element and holds the message, sizes, style and focus
 * choice that its layout, drawing and event overrides work with. Setters return the button, so
 * calls can be chained while building the view.
 */
#pragma once
// A pressable control around any content.
#include <any>
#include <optional>
#include <string>

#include "tk/element.hpp"

namespace tk {

class Button : public Widget {
 public:
  // Both sizes start as shrink and are combined with the content's hints once, here. A width or
  // height set later therefore has the last word.
  explicit Button(Child content) : content_(std::move(content.element)) {
    width_ = enclose(width_, content_->width_hint());
    height_ = enclose(height_, content_->height_hint());
  }
  TK_SETTER(Button, on_press, on_press_)
  Button& on_press_maybe(std::optional<Message> m) { on_press_ = std::move(m); return *this; }
  TK_SETTER(Button, padding, padding_)
  TK_SETTER(Button, width, width_)
  TK_SETTER(Button, height, height_)
  TK_SETTER(Button, style, style_)
  TK_SETTER(Button, clip, clip_)
  TK_SETTER(Button, id, id_)
  // Off: only the pointer presses it; Tab passes it by (a surface around
  // controls of its own, which the keyboard reaches one by one).
  TK_SETTER(Button, takes_focus, takes_focus_)
  Length width() const override { return width_; }
  Length height() const override { return height_; }
  // Points into this button, so it holds only while the button lives and its id is not replaced;
  // null when no id was set.
  const std::string* id() const override { return id_ ? &*id_ : nullptr; }
  Tag tag() const override;
  std::any state() const override;
  Node layout(Tree&, const Limits&) override;
  void draw(const Tree&, Renderer&, const Theme&, Color, Layout, Cursor, const Rect&) const override;
  // Hands out the address of the member itself, so callers can change the content in place and
  // must not outlive the button with it.
  std::vector<Element*> children() override { return {&content_}; }
  void operate(Tree&, Layout, Operation&) override;
  EventStatus on_event(Tree&, const Event&, Layout, Cursor, Shell&, const Rect&) override;
  Interaction mouse_interaction(const Tree&, Layout, Cursor, const Rect&) const override;
  Element content_;
  // Empty until set; passing an empty optional to on_press_maybe clears a message set earlier.
  std::optional<Message> on_press_;
  Padding padding_{5, 10};
  Length width_ = Length::shrink(), height_ = Length::shrink();
  ButtonStyleFn style_;
  bool clip_ = false;
  bool takes_focus_ = true;
  std::optional<std::string> id_;
};

Button button(Child content);

}  // namespace tk
