/*
 * Finds the strip of the map view that captions leave free, and compares stages. The strip runs
 * from below the top band down to a three-line caption card, with a minimum height as fallback.
 */
#include "gui/views/map/stage.hpp"

#include <algorithm>

namespace corvane::ui {

namespace {

// min and max that keep the other operand when one is not a number.
float stage_min(float a, float b) {
  if (a != a) return b;
  if (b != b) return a;
  return std::min(a, b);
}
float stage_max(float a, float b) {
  if (a != a) return b;
  if (b != b) return a;
  return std::max(a, b);
}

}  // namespace

bool stage_same(const Stage& a, const Stage& b) {
  return a.clear.x == b.clear.x && a.clear.y == b.clear.y && a.clear.width == b.clear.width &&
         a.clear.height == b.clear.height && a.viewport.width == b.viewport.width &&
         a.viewport.height == b.viewport.height && a.world.width == b.world.width &&
         a.world.height == b.world.height;
}

float caption_row_total(bool has_title, bool has_year_line, int count, float line, float small, float inset,
                        float gap) {
  constexpr float kLead = 1.3f;
  const float body_top = has_title ? inset + kLead * small : inset;
  // Only the gaps between lines are stretched: three lines of 26 take 2 * 32.5 + 26 = 91.
  const float extent = static_cast<float>(std::max(count, 1) - 1) * line * 1.25f + line;
  float end = extent + body_top;
  if (has_year_line) {
    const float year_top = gap + (kLead * line + (extent - line)) + body_top;
    end = year_top + kLead * small;
  }
  return inset + end;
}

tk::Rect caption_clear_rect(float width, float height, float text_scale, bool pinned) {
  const float w = stage_max(width, 0);
  const float h = stage_max(height, 0);
  // The width test comes first so that an empty view never divides by zero.
  const bool tall = w > 0 && h / w >= 1.6f;
  const float top = tall ? 0.12f : 0.05f;
  const float bottom = tall ? 0.25f : 0.05f;
  const float side = tall ? 0.15f : 0.05f;
  const float s = text_scale / 100;
  const float r = h * top;
  float band = (24 * s) * 1.3f + stage_max(r, 12) + 2 * (6 * s);
  if (pinned) band += 6 + 30.9f;
  // At 100 percent this card is 142.3 high.
  const float box = caption_row_total(false, true, 3, 26 * s, 15 * s, 10 * s, 4 * s);
  const float usable = (1 - top - bottom) * h;
  const float e = stage_max(band, r);
  const float f = r + usable;
  // Centres the card at three quarters of the height. A 1000 x 1000 view at 100 percent, unpinned,
  // gives 678.85; with the band ending at 93.2, the free strip is 585.65 high.
  const float g = 0.75f * h - box / 2;
  const float i = stage_min(stage_max(stage_min(g, f - box), r), f);
  const float d = usable / 3;
  tk::Rect out;
  // A strip thinner than a third of the usable height is replaced by one of exactly that third,
  // centred on the same middle and kept inside the margins, even if it then overlaps band or card.
  if (i - e >= d) {
    out.y = e;
    out.height = i - e;
  } else {
    out.height = d;
    out.y = stage_max(stage_min((i + e) / 2 - d / 2, f - d), r);
  }
  out.x = w * side;
  out.width = (1 - 2 * side) * w;
  return out;
}

}  // namespace corvane::ui
