/*
 * Holds a piece of text with its font, colour and placement, and declares the overrides that lay
 * it out, draw it and run operations on it. The setters return the object itself, so settings can
 * be chained on the result of text().
 */
#pragma once
// The Text element (fonts and measuring are in tk/text.hpp).
#include <optional>
#include <string>

#include "tk/element.hpp"

namespace tk {

class Text : public Widget {
 public:
  explicit Text(std::string content) : content_(std::move(content)) {}
  TK_SETTER(Text, size, size_)
  TK_SETTER(Text, line_height, line_height_)
  TK_SETTER(Text, font, font_)
  TK_SETTER(Text, color, color_)
  TK_SETTER(Text, style, style_)
  TK_SETTER(Text, align_x, align_x_)
  TK_SETTER(Text, align_y, align_y_)
  TK_SETTER(Text, wrapping, wrapping_)
  TK_SETTER(Text, width, width_)
  TK_SETTER(Text, height, height_)
  Text& family(std::string f) { font_.family = std::move(f); return *this; }
  // Changes this one part of font_ and leaves the family and slant as they were.
  Text& weight(Weight w) { font_.weight = w; return *this; }
  Text& italic(bool i = true) { font_.italic = i; return *this; }
  Length width() const override { return width_; }
  Length height() const override { return height_; }
  Node layout(Tree&, const Limits&) override;
  void draw(const Tree&, Renderer&, const Theme&, Color, Layout, Cursor, const Rect&) const override;
  void operate(Tree&, Layout, Operation&) override;
  std::string content_;
  float size_ = 16;
  LineHeight line_height_;
  Font font_;
  // Empty means no colour was chosen, which differs from choosing a transparent one.
  std::optional<Color> color_;
  // Can lack a colour in two ways: the function itself may be empty, or it may return an empty
  // optional.
  TextColorFn style_;
  Alignment align_x_ = Alignment::Start, align_y_ = Alignment::Start;
  Wrapping wrapping_ = Wrapping::Word;
  Length width_ = Length::shrink(), height_ = Length::shrink();
};

Text text(std::string content);

}  // namespace tk
