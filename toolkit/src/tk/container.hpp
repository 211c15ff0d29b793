/*
 * Owns a single child and takes its starting width and height from that child's size hints at
 * construction. Layout limits, alignment and look are kept as fields beside it, and the centring
 * calls return the container so that they chain.
 */
#pragma once
// One child inside padding, aligned, optionally styled and clipped.
#include <optional>
#include <string>

#include "tk/element.hpp"

namespace tk {

class Container : public Widget {
 public:
  // The hints are read through content_, since the parameter has already been moved from.
  explicit Container(Child content) : content_(std::move(content.element)) {
    width_ = enclose(width_, content_->width_hint());
    height_ = enclose(height_, content_->height_hint());
  }
  TK_SETTER(Container, padding, padding_)
  TK_SETTER(Container, width, width_)
  TK_SETTER(Container, height, height_)
  TK_SETTER(Container, max_width, max_width_)
  TK_SETTER(Container, max_height, max_height_)
  TK_SETTER(Container, align_x, align_x_)
  TK_SETTER(Container, align_y, align_y_)
  TK_SETTER(Container, clip, clip_)
  TK_SETTER(Container, style, style_)
  TK_SETTER(Container, id, id_)
  Container& center_x() { align_x_ = Alignment::Center; return *this; }
  Container& center_y() { align_y_ = Alignment::Center; return *this; }
  Container& center() { return center_x().center_y(); }
  Length width() const override { return width_; }
  Length height() const override { return height_; }
  // Points into id_, so the result holds only while this container stays in place and its id is
  // unchanged; null means no id was given.
  const std::string* id() const override { return id_ ? &*id_ : nullptr; }
  Node layout(Tree&, const Limits&) override;
  void draw(const Tree&, Renderer&, const Theme&, Color, Layout, Cursor, const Rect&) const override;
  // The pointer refers to a member, so moving the container invalidates it.
  std::vector<Element*> children() override { return {&content_}; }
  Element content_;
  Padding padding_;
  Length width_ = Length::shrink(), height_ = Length::shrink();
  float max_width_ = kInfinity, max_height_ = kInfinity;
  Alignment align_x_ = Alignment::Start, align_y_ = Alignment::Start;
  bool clip_ = false;
  ContainerStyleFn style_;
  std::optional<std::string> id_;
};

Container container(Child content);

}  // namespace tk
