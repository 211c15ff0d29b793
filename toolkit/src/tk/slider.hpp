/*
 * Describes a horizontal slider by its range, value, size and callbacks, with layout, drawing and
 * input reached through the Widget overrides.
 */
#pragma once
// A horizontal slider over a range of values.
#include <any>
#include <optional>

#include "tk/element.hpp"

namespace tk {

class Slider : public Widget {
 public:
  // Stores the range and value as given, neither ordering nor clamping them.
  Slider(float min, float max, float value, OnFloat on_change)
      : min_(min), max_(max), value_(value), on_change_(std::move(on_change)) {}
  TK_SETTER(Slider, step, step_)
  TK_SETTER(Slider, on_release, on_release_)
  TK_SETTER(Slider, width, width_)
  TK_SETTER(Slider, height, height_px_)
  TK_SETTER(Slider, style, style_)
  Length width() const override { return width_; }
  // The height is a plain pixel count wrapped as a fixed length, so unlike the width it cannot
  // fill or shrink.
  Length height() const override { return Length::fixed(height_px_); }
  Tag tag() const override;
  std::any state() const override;
  Node layout(Tree&, const Limits&) override;
  void draw(const Tree&, Renderer&, const Theme&, Color, Layout, Cursor, const Rect&) const override;
  void operate(Tree&, Layout, Operation&) override;
  EventStatus on_event(Tree&, const Event&, Layout, Cursor, Shell&, const Rect&) override;
  Interaction mouse_interaction(const Tree&, Layout, Cursor, const Rect&) const override;
  float value_at(const Rect& bounds, float x) const;
  float min_, max_, value_;
  OnFloat on_change_;
  float step_ = 1;
  // A ready-made message, not a function like on_change_, so it is not built from the slider's
  // value; unset by default.
  std::optional<Message> on_release_;
  Length width_ = Length::fill();
  float height_px_ = 22;
  SliderStyleFn style_;
};

Slider slider(float min, float max, float value, OnFloat on_change);

}  // namespace tk
