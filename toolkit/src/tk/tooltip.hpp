#pragma once
// A tip shown in an overlay while the cursor is over the content.
#include <any>
#include <cstdint>
#include <optional>

#include "tk/element.hpp"

namespace tk {

enum class TooltipPosition : std::uint8_t { Top, Bottom, Left, Right, FollowCursor };

class Tooltip : public Widget {
 public:
  Tooltip(Child content, Child tip, TooltipPosition pos)
      : content_(std::move(content.element)), tip_(std::move(tip.element)), position_(pos) {}
  TK_SETTER(Tooltip, gap, gap_)
  TK_SETTER(Tooltip, padding, padding_)
  TK_SETTER(Tooltip, style, style_)
  // The tip stays `left` px off the window's left edge and `right` px off
  // its right one (what stands beside the content there is not to be
  // covered), wrapping its text to the room between where it must.
  Tooltip& keep_off_edges(float left, float right) {
    keep_left_ = left;
    keep_right_ = right;
    return *this;
  }
  Length width() const override { return content_->width(); }
  Length height() const override { return content_->height(); }
  Tag tag() const override;
  std::any state() const override;
  Node layout(Tree&, const Limits&) override;
  void draw(const Tree&, Renderer&, const Theme&, Color, Layout, Cursor, const Rect&) const override;
  std::vector<Element*> children() override { return {&content_}; }
  EventStatus on_event(Tree&, const Event&, Layout, Cursor, Shell&, const Rect&) override;
  std::optional<Overlay> overlay(Tree&, Layout, Size) override;
  Element content_, tip_;
  TooltipPosition position_;
  float gap_ = 4, padding_ = 4;
  float keep_left_ = 0, keep_right_ = 0;
  ContainerStyleFn style_;
};

Tooltip tooltip(Child content, Child tip, TooltipPosition position);

}  // namespace tk
