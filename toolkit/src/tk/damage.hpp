#pragma once
// Which part of a window two frames' draw lists paint differently, so that a
// frame alike in most of its area repaints only the part that changed (a
// status line's text, a caret) and a frame alike in all of it repaints none.
#include <optional>

#include "tk/draw.hpp"

namespace tk {

// The area (within a window of `size`) whose pixels may differ when `after`
// is painted instead of `before`: none when the two paint the same, the
// whole window when a difference cannot be bounded (ops added or removed,
// a changed clip or transform, a rotation or scale in effect).
std::optional<Rect> draw_list_damage(const DrawList& before, const DrawList& after, Size size);

// Whether two ops paint the same (geometries compared by content).
bool same_draw_op(const DrawOp& a, const DrawOp& b);

}  // namespace tk
