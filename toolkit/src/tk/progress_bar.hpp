/*
 * Declares a bar widget that holds a range and a value, and takes the full width at a fixed height
 * of 10 unless told otherwise.
 */
#pragma once
// A bar filled in proportion to a value.
#include "tk/element.hpp"

namespace tk {

class ProgressBar : public Widget {
 public:
  // With min 0, max 50 and value 20 the bar stands at two fifths.
  ProgressBar(float min, float max, float value) : min_(min), max_(max), value_(value) {}
  TK_SETTER(ProgressBar, width, width_)
  TK_SETTER(ProgressBar, height, height_)
  TK_SETTER(ProgressBar, style, style_)
  Length width() const override { return width_; }
  Length height() const override { return height_; }
  Node layout(Tree&, const Limits&) override;
  void draw(const Tree&, Renderer&, const Theme&, Color, Layout, Cursor, const Rect&) const override;
  float min_, max_, value_;
  Length width_ = Length::fill(), height_ = Length::fixed(10);
  ProgressBarStyleFn style_;
};

ProgressBar progress_bar(float min, float max, float value);

}  // namespace tk
