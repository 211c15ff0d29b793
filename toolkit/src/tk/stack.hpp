#pragma once
#include <cstddef>
#include <optional>
// Layers drawn on top of each other.
#include <initializer_list>
#include <vector>

#include "tk/element.hpp"

namespace tk {

// Layers drawn on top of each other; input reaches the top layer first.
class Stack : public Widget {
 public:
  Stack() = default;
  Stack(std::vector<Element> c) : children_(std::move(c)) {  // NOLINT
    for (auto& e : children_) fit(e);
  }
  Stack& push(Child c) { fit(c.element); children_.push_back(std::move(c.element)); return *this; }
  void fit(const Element& e) {  // the base layer alone decides the size
    if (!children_.empty() && &e != &children_.front()) return;
    width_ = enclose(width_, e->width_hint()); height_ = enclose(height_, e->height_hint()); }
  TK_SETTER(Stack, width, width_)
  TK_SETTER(Stack, height, height_)
  // The top layer is a modal one (a dialog over a backdrop): the keyboard
  // focus order holds nothing of the layers beneath it.
  TK_SETTER(Stack, modal, modal_)
  // The same for the layer at `index`, where the layers above it are empty
  // (a stack that keeps its shape whichever of its upper layers is shown).
  Stack& modal_layer(std::size_t index) { modal_ = true; modal_index_ = index; return *this; }
  Length width() const override { return width_; }
  Length height() const override { return height_; }
  Node layout(Tree&, const Limits&) override;
  void draw(const Tree&, Renderer&, const Theme&, Color, Layout, Cursor, const Rect&) const override;
  std::vector<Element*> children() override;
  EventStatus on_event(Tree&, const Event&, Layout, Cursor, Shell&, const Rect&) override;
  void operate(Tree&, Layout, Operation&) override;
  std::vector<Element> children_;
  Length width_ = Length::shrink(), height_ = Length::shrink();
  bool modal_ = false;
  std::optional<std::size_t> modal_index_;
};

Stack stack(std::initializer_list<Child> layers);

}  // namespace tk
