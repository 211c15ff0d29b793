/*
 * Declares a line widget that stretches along one axis and has a fixed thickness on the other.
 */
#pragma once
// A horizontal or vertical line.
#include "tk/element.hpp"

namespace tk {

class Rule : public Widget {
 public:
  // horizontal(2) reports a width of fill and a height of fixed(2); vertical(2) reports the two
  // the other way round.
  static Rule horizontal(float thickness) { Rule r; r.horizontal_ = true; r.thickness_ = thickness; return r; }
  static Rule vertical(float thickness) { Rule r; r.horizontal_ = false; r.thickness_ = thickness; return r; }
  TK_SETTER(Rule, style, style_)
  Length width() const override { return horizontal_ ? Length::fill() : Length::fixed(thickness_); }
  Length height() const override { return horizontal_ ? Length::fixed(thickness_) : Length::fill(); }
  Node layout(Tree&, const Limits&) override;
  void draw(const Tree&, Renderer&, const Theme&, Color, Layout, Cursor, const Rect&) const override;
  bool horizontal_ = true;
  float thickness_ = 1;
  RuleStyleFn style_;
};

}  // namespace tk
