#include "gui/views/canvas_pan_zoom.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

namespace corvane::ui {

namespace {

// Inside the canvas: left and top edges included, right and bottom not.
std::optional<tk::Point> cursor_inside(const tk::Rect& bounds, const tk::Cursor& cursor) {
  return cursor.position_over(bounds);
}

tk::Point relative_to(const tk::Rect& bounds, tk::Point p) { return {p.x - bounds.x, p.y - bounds.y}; }

}  // namespace

PanZoomOutcome canvas_pan_zoom_event(PanZoom& state, const tk::Event& event, const tk::Rect& bounds,
                                     const tk::Cursor& cursor, tk::Vector pan, bool wheel_lines_pan) {
  if (const auto* e = std::get_if<tk::event::ModifiersChanged>(&event)) {
    state.modifiers = e->modifiers;
    return pan_zoom::Ignored{};
  }
  if (const auto* e = std::get_if<tk::event::ButtonPressed>(&event)) {
    const auto at = cursor_inside(bounds, cursor);
    if (!at) return pan_zoom::Ignored{};
    if (e->button == tk::MouseButton::Left) {
      state.press = *at;
      state.pan_at_press = pan;
      state.last_cursor = *at;
      state.last_pan = pan;
      state.phase = PanZoomPhase::Pressed;
      return pan_zoom::Consumed{};
    }
    if (e->button == tk::MouseButton::Right) return pan_zoom::ContextPress{relative_to(bounds, *at), *at};
    return pan_zoom::Ignored{};
  }
  if (const auto* e = std::get_if<tk::event::ButtonReleased>(&event)) {
    if (e->button != tk::MouseButton::Left || state.phase == PanZoomPhase::Idle) return pan_zoom::Ignored{};
    const bool dragged = state.phase == PanZoomPhase::Dragging;
    state.phase = PanZoomPhase::Idle;
    const auto at = cursor_inside(bounds, cursor);
    if (dragged || !at) return pan_zoom::Consumed{};
    return pan_zoom::Click{relative_to(bounds, *at)};
  }
  if (std::get_if<tk::event::CursorMoved>(&event)) {
    if (state.phase == PanZoomPhase::Idle) return pan_zoom::Ignored{};
    const auto p = cursor.position();
    if (!p) return pan_zoom::Ignored{};
    // The pan was changed from outside (a zoom, a reset) since the last
    // move: the drag goes on from where things are now.
    if (std::abs(pan.x - state.last_pan.x) > 0.01f || std::abs(pan.y - state.last_pan.y) > 0.01f) {
      state.press = *p;
      state.pan_at_press = pan;
      state.last_pan = pan;
    }
    if (state.phase == PanZoomPhase::Pressed) {
      // Within the threshold the press is still a click: nothing pans, so a
      // canvas keeps what it shows under the pointer (the map's open fan)
      // and the toolkit's move before each release changes nothing.
      if (std::abs(p->x - state.press.x) + std::abs(p->y - state.press.y) <= kPanDragThreshold) {
        state.last_cursor = *p;
        return pan_zoom::Consumed{};
      }
      state.phase = PanZoomPhase::Dragging;
    }
    const tk::Vector offset = state.pan_at_press + (*p - state.press);
    // A move that changes nothing (the one before a release) is no pan.
    if (offset.x == pan.x && offset.y == pan.y) {
      state.last_cursor = *p;
      return pan_zoom::Consumed{};
    }
    state.last_cursor = *p;
    state.last_pan = offset;
    return pan_zoom::PanTo{offset};
  }
  if (const auto* e = std::get_if<tk::event::WheelScrolled>(&event)) {
    const auto at = cursor_inside(bounds, cursor);
    if (!at || e->delta.y == 0) return pan_zoom::Ignored{};
    const float lines = e->pixels ? e->delta.y / 40.0f : e->delta.y;
    if (wheel_lines_pan && !e->pixels && !state.modifiers.control()) {
      // 60 pixels a line; with Shift a turn without a sideways part pans sideways.
      constexpr float kLinePixels = 60.0f;
      if (state.modifiers.shift() && e->delta.x == 0) return pan_zoom::PanTo{pan + tk::Vector{e->delta.y * kLinePixels, 0}};
      return pan_zoom::PanTo{pan + tk::Vector{e->delta.x * kLinePixels, e->delta.y * kLinePixels}};
    }
    const float factor = std::clamp(1.0f + 0.15f * lines, 0.5f, 1.8f);
    return pan_zoom::ZoomBy{factor, relative_to(bounds, *at)};
  }
  return pan_zoom::Ignored{};
}

}  // namespace corvane::ui
