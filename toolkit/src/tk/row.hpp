/*
 * Declares a container that lays its children out side by side and derives its own sizing from
 * theirs. Each child added passes through fit(), which folds its size hints into the row's width
 * and height.
 */
#pragma once
// A horizontal run of children.
#include <initializer_list>
#include <vector>

#include "tk/element.hpp"

namespace tk {

class Row : public Widget {
 public:
  Row() = default;
  Row(std::vector<Element> c) : children_(std::move(c)) {  // NOLINT
    for (auto& e : children_) fit(e);
  }
  // fit() must run before the move, which leaves c.element empty.
  Row& push(Child c) { fit(c.element); children_.push_back(std::move(c.element)); return *this; }
  // Folds in one child at a time, starting from shrink. A width set before a later push() goes
  // through enclose() again with that child's hint, so the order of these calls matters.
  void fit(const Element& e) { width_ = enclose(width_, e->width_hint()); height_ = enclose(height_, e->height_hint()); }
  TK_SETTER(Row, spacing, spacing_)
  TK_SETTER(Row, padding, padding_)
  TK_SETTER(Row, width, width_)
  TK_SETTER(Row, height, height_)
  TK_SETTER(Row, align_y, align_)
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
};

Row row(std::initializer_list<Child> children);
Row row(std::vector<Element> children);

}  // namespace tk
