/*
 * Takes part in layout through two lengths and draws nothing.
 */
#pragma once
// Empty space of a given length.
#include "tk/element.hpp"

namespace tk {

class Space : public Widget {
 public:
  // Without arguments both axes shrink; with_width and with_height set one axis and leave the
  // other at shrink.
  Space(Length w = Length::shrink(), Length h = Length::shrink()) : width_(w), height_(h) {}
  static Space with_width(Length w) { return Space(w, Length::shrink()); }
  static Space with_height(Length h) { return Space(Length::shrink(), h); }
  Length width() const override { return width_; }
  Length height() const override { return height_; }
  Node layout(Tree&, const Limits&) override;
  void draw(const Tree&, Renderer&, const Theme&, Color, Layout, Cursor, const Rect&) const override {}
  Length width_, height_;
};

Space horizontal_space();
Space vertical_space();

}  // namespace tk
