#pragma once
// A row that wraps its children onto further lines.
#include <vector>

#include "tk/element.hpp"

namespace tk {

// A row that wraps its children onto further lines.
class Wrap : public Widget {
 public:
  Wrap() = default;
  Wrap(std::vector<Element> c) : children_(std::move(c)) {}  // NOLINT
  TK_SETTER(Wrap, spacing, spacing_)
  TK_SETTER(Wrap, line_spacing, line_spacing_)
  TK_SETTER(Wrap, padding, padding_)
  TK_SETTER(Wrap, width, width_)
  TK_SETTER(Wrap, align_y, align_)
  // With a positive width, a child that fills takes the rest of its line
  // when at least this much is left there, else starts a line of its own;
  // without, it fills a whole line.
  TK_SETTER(Wrap, min_fill, min_fill_)
  Length width() const override { return width_; }
  Length height() const override { return Length::shrink(); }
  Node layout(Tree&, const Limits&) override;
  void draw(const Tree&, Renderer&, const Theme&, Color, Layout, Cursor, const Rect&) const override;
  std::vector<Element*> children() override;
  std::vector<Element> children_;
  float spacing_ = 0, line_spacing_ = 0, min_fill_ = 0;
  Padding padding_;
  Length width_ = Length::fill();
  Alignment align_ = Alignment::Start;
};

Wrap wrapping_row(std::vector<Element> children);

}  // namespace tk
