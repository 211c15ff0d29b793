/*
 * Wraps one content element and scrolls it vertically. The members hold configuration only: the
 * offset lives in the state that state() creates and tag() identifies, apart from this object.
 */
#pragma once
// A vertical scrolling area (ScrollArea).
#include <any>
#include <functional>
#include <optional>
#include <string>

#include "tk/element.hpp"

namespace tk {

// Vertical scrolling area; keeps its offset across rebuilds.
class ScrollArea : public Widget {
 public:
  explicit ScrollArea(Child content) : content_(std::move(content.element)) {}
  TK_SETTER(ScrollArea, id, id_)
  TK_SETTER(ScrollArea, width, width_)
  TK_SETTER(ScrollArea, height, height_)
  TK_SETTER(ScrollArea, bar_width, bar_width_)
  TK_SETTER(ScrollArea, scroller_width, scroller_width_)
  TK_SETTER(ScrollArea, on_scroll, on_scroll_)
  TK_SETTER(ScrollArea, style, style_)
  Length width() const override { return width_; }
  Length height() const override { return height_; }
  // Points into id_, so the result holds only while this widget lives and its id is unchanged;
  // null when no id was set.
  const std::string* id() const override { return id_ ? &*id_ : nullptr; }
  Tag tag() const override;
  std::any state() const override;
  Node layout(Tree&, const Limits&) override;
  void draw(const Tree&, Renderer&, const Theme&, Color, Layout, Cursor, const Rect&) const override;
  std::vector<Element*> children() override { return {&content_}; }
  void operate(Tree&, Layout, Operation&) override;
  EventStatus on_event(Tree&, const Event&, Layout, Cursor, Shell&, const Rect&) override;
  Interaction mouse_interaction(const Tree&, Layout, Cursor, const Rect&) const override;
  std::optional<Overlay> overlay(Tree&, Layout, Size) override;
  Element content_;
  std::optional<std::string> id_;
  Length width_ = Length::fill(), height_ = Length::fill();
  float bar_width_ = 10, scroller_width_ = 10;
  // Receives the new offset in px after a drag, a rail press or a wheel turn changes it. Changes
  // made by layout or by an operation are not published, and it may be left empty.
  std::function<Message(float offset)> on_scroll_;
  ScrollableStyleFn style_;
};

ScrollArea scrollable(Child content);

}  // namespace tk
