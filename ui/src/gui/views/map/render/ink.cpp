/*
 * Tells whether a layer's geometry draws anything, by looking for an operation other than
 * transforms and clips.
 */
#include "gui/views/map/render/ink.hpp"

#include <variant>

namespace corvane::ui {

bool map_layer_has_ink(const tk::Geometry& geometry) {
  if (!geometry) return false;
  // Only the listed kinds count as inkless, so a new kind of operation counts as ink until added
  // here.
  for (const tk::DrawOp& op : geometry->ops())
    if (!std::holds_alternative<tk::op::PushTransform>(op) && !std::holds_alternative<tk::op::PopTransform>(op) &&
        !std::holds_alternative<tk::op::Translate>(op) && !std::holds_alternative<tk::op::Scale>(op) &&
        !std::holds_alternative<tk::op::Rotate>(op) && !std::holds_alternative<tk::op::PushClip>(op) &&
        !std::holds_alternative<tk::op::PopClip>(op))
      return true;
  return false;
}

}  // namespace corvane::ui
