#include "gui/views/map/render/card.hpp"

#include <algorithm>

namespace corvane::ui {

tk::Rect card_safe_frame(float width, float height) {
  const float w = std::max(width, 0.0f), h = std::max(height, 0.0f);
  const bool tall = w > 0 && h / w >= 1.6f;
  const float side = (tall ? 0.15f : 0.05f) * w;
  const float top = (tall ? 0.12f : 0.05f) * h;
  const float bottom = (tall ? 0.25f : 0.05f) * h;
  return tk::Rect(side, top, w - 2 * side, h - top - bottom);
}

}  // namespace corvane::ui
