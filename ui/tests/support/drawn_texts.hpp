#pragma once
// The texts a window's canvases draw, read back from its draw list: each
// with its box on the window (placed by its anchor and alignment, measured
// as the text engine measures it), the canvas's bounds and the clip the
// canvas pushed round it, if any. Moves and scales are followed; a text
// under a rotation is left out.
#include <cmath>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "tk/draw.hpp"
#include "tk/text.hpp"

namespace corvane::ui::testing {

struct DrawnText {
  std::string content;
  tk::Rect box;
  tk::Rect canvas;                     // the bounds its canvas is drawn in
  std::optional<tk::Rect> viewport;    // a clip the canvas pushed itself
};

// Where a draw list's coordinates land on the window: the moves and scales
// met so far, and whether a rotation was met (boxes under one are not kept).
struct DrawnPlace {
  float dx = 0, dy = 0, sx = 1, sy = 1;
  bool rotated = false;
  tk::Rect map(const tk::Rect& r) const { return {dx + r.x * sx, dy + r.y * sy, r.width * sx, r.height * sy}; }
};

// Follows `op` when it moves, scales, rotates, saves or restores the
// transform; false for any other op, which the caller then reads itself.
inline bool follow_transform(const tk::DrawOp& op, DrawnPlace& place, std::vector<DrawnPlace>& saved) {
  if (std::holds_alternative<tk::op::PushTransform>(op)) {
    saved.push_back(place);
  } else if (std::holds_alternative<tk::op::PopTransform>(op)) {
    if (!saved.empty()) place = saved.back(), saved.pop_back();
  } else if (const auto* t = std::get_if<tk::op::Translate>(&op)) {
    place.dx += t->v.x * place.sx;
    place.dy += t->v.y * place.sy;
  } else if (const auto* sc = std::get_if<tk::op::Scale>(&op)) {
    place.sx *= sc->x;
    place.sy *= sc->y;
  } else if (std::holds_alternative<tk::op::Rotate>(op)) {
    place.rotated = true;
  } else {
    return false;
  }
  return true;
}

// The box an anchored text covers in its list's own coordinates, placed by
// its anchor and alignment and measured as the text engine measures it.
inline tk::Rect drawn_text_box(const tk::TextPrimitive& p) {
  const tk::Size m = tk::measure_line(p.content, p.font, p.size, p.line_height);
  const float x = p.anchor.x - (p.align_x == tk::Alignment::Center ? m.width / 2
                                : p.align_x == tk::Alignment::End  ? m.width
                                                                   : 0);
  const float y = p.anchor.y - (p.align_y == tk::Alignment::Center ? m.height / 2
                                : p.align_y == tk::Alignment::End  ? m.height
                                                                   : 0);
  return {x, y, m.width, m.height};
}

namespace drawn_texts_detail {

inline void walk(const tk::DrawList& list, DrawnPlace place, std::optional<tk::Rect> canvas,
                 std::vector<DrawnText>& out) {
  std::vector<DrawnPlace> saved;
  std::vector<tk::Rect> clips;
  for (const tk::DrawOp& op : list.ops()) {
    if (const auto* g = std::get_if<tk::op::DrawGeometry>(&op)) {
      if (!g->geometry) continue;
      DrawnPlace inner = place;
      inner.dx += g->translation.x * place.sx;
      inner.dy += g->translation.y * place.sy;
      std::optional<tk::Rect> own = canvas;
      if (!own && std::isfinite(g->clip.width) && std::isfinite(g->clip.height)) own = place.map(g->clip);
      walk(*g->geometry, inner, own, out);
    } else if (follow_transform(op, place, saved)) {
      // moved, scaled or rotated: nothing drawn
    } else if (const auto* c = std::get_if<tk::op::PushClip>(&op)) {
      if (canvas) clips.push_back(place.map(c->bounds));
    } else if (std::holds_alternative<tk::op::PopClip>(op)) {
      if (!clips.empty()) clips.pop_back();
    } else if (const auto* text = std::get_if<tk::op::Text>(&op)) {
      const tk::TextPrimitive& p = text->text;
      if (!canvas || !p.anchored || place.rotated || p.content.empty()) continue;
      out.push_back({p.content, place.map(drawn_text_box(p)), *canvas,
                     clips.empty() ? std::nullopt : std::optional<tk::Rect>(clips.back())});
    }
  }
}

}  // namespace drawn_texts_detail

inline std::vector<DrawnText> drawn_canvas_texts(const tk::DrawList& window) {
  std::vector<DrawnText> out;
  drawn_texts_detail::walk(window, {}, std::nullopt, out);
  return out;
}

}  // namespace corvane::ui::testing
