/*
 * Owns its children and folds each one's size hints into the column's own width and height as it
 * is added. That folding starts from the current lengths, so a child pushed after a width was set
 * puts that width through enclose again.
 */
#pragma once
// A vertical run of children.
#include <cstddef>
#include <initializer_list>
#include <vector>

#include "tk/element.hpp"

namespace tk {

class Column : public Widget {
 public:
  Column() = default;
  Column(std::vector<Element> c) : children_(std::move(c)) {  // NOLINT
    for (auto& e : children_) fit(e);
  }
  // The hints must be read before the move, which leaves c.element without its widget. fit
  // dereferences the element, so it must not be empty.
  Column& push(Child c) { fit(c.element); children_.push_back(std::move(c.element)); return *this; }
  void fit(const Element& e) { width_ = enclose(width_, e->width_hint()); height_ = enclose(height_, e->height_hint()); }
  TK_SETTER(Column, spacing, spacing_)
  TK_SETTER(Column, padding, padding_)
  TK_SETTER(Column, width, width_)
  TK_SETTER(Column, height, height_)
  TK_SETTER(Column, align_x, align_)
  TK_SETTER(Column, max_width, max_width_)
  // The child (by index) that takes only the height the others leave; see flex_layout.
  TK_SETTER(Column, yielding, yielding_)
  Length width() const override { return width_; }
  Length height() const override { return height_; }
  Node layout(Tree&, const Limits&) override;
  void draw(const Tree&, Renderer&, const Theme&, Color, Layout, Cursor, const Rect&) const override;
  std::vector<Element*> children() override;
  std::vector<Element> children_;
  float spacing_ = 0;
  Padding padding_;
  Length width_ = Length::shrink(), height_ = Length::shrink();
  Alignment align_ = Alignment::Start;
  float max_width_ = kInfinity;
  // The largest size_t is an index no child can have, so by default none yields.
  std::size_t yielding_ = static_cast<std::size_t>(-1);
};

Column column(std::initializer_list<Child> children);
Column column(std::vector<Element> children);

}  // namespace tk
