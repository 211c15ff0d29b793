#pragma once
// The Image and Svg elements (the handles are in tk/image.hpp).
#include <cstdint>

#include "tk/element.hpp"
#include "tk/image.hpp"

namespace tk {

enum class ContentFit : std::uint8_t { Contain, Cover, Fill, None, ScaleDown };

class Image : public Widget {
 public:
  explicit Image(ImageHandle h) : handle_(std::move(h)) {}
  TK_SETTER(Image, width, width_)
  TK_SETTER(Image, height, height_)
  TK_SETTER(Image, content_fit, fit_)
  TK_SETTER(Image, border_radius, radius_)
  TK_SETTER(Image, opacity, opacity_)
  Length width() const override { return width_; }
  Length height() const override { return height_; }
  Node layout(Tree&, const Limits&) override;
  void draw(const Tree&, Renderer&, const Theme&, Color, Layout, Cursor, const Rect&) const override;
  ImageHandle handle_;
  Length width_ = Length::shrink(), height_ = Length::shrink();
  ContentFit fit_ = ContentFit::Contain;
  Radius radius_;
  float opacity_ = 1;
};

class Svg : public Widget {
 public:
  explicit Svg(SvgHandle h) : handle_(std::move(h)) {}
  TK_SETTER(Svg, width, width_)
  TK_SETTER(Svg, height, height_)
  TK_SETTER(Svg, style, style_)
  TK_SETTER(Svg, opacity, opacity_)
  Length width() const override { return width_; }
  Length height() const override { return height_; }
  Node layout(Tree&, const Limits&) override;
  void draw(const Tree&, Renderer&, const Theme&, Color, Layout, Cursor, const Rect&) const override;
  SvgHandle handle_;
  Length width_ = Length::fill(), height_ = Length::shrink();
  SvgStyleFn style_;
  float opacity_ = 1;
};

Image image(ImageHandle handle);

// Decodes a picture and scales it, from any thread, to the size an Image of
// `fit` laid out over `bounds` (logical pixels) paints it at on a target of
// `scale` device pixels to the logical one: the frame that first shows it
// there only copies it. Smoothly scaling a window-sized backdrop takes tens
// of milliseconds, which the first frame would otherwise spend.
void prepare_image(const ImageHandle& handle, Rect bounds, ContentFit fit, float scale = 1);
Svg svg(SvgHandle handle);

}  // namespace tk
