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

namespace drawn_texts_detail {

struct Place {
  float dx = 0, dy = 0, sx = 1, sy = 1;
  bool rotated = false;
  tk::Rect map(const tk::Rect& r) const { return {dx + r.x * sx, dy + r.y * sy, r.width * sx, r.height * sy}; }
};

inline void walk(const tk::DrawList& list, Place place, std::optional<tk::Rect> canvas, std::vector<DrawnText>& out) {
  std::vector<Place> saved;
  std::vector<tk::Rect> clips;
  for (const tk::DrawOp& op : list.ops()) {
    if (const auto* g = std::get_if<tk::op::DrawGeometry>(&op)) {
      if (!g->geometry) continue;
      Place inner = place;
      inner.dx += g->translation.x * place.sx;
      inner.dy += g->translation.y * place.sy;
      std::optional<tk::Rect> own = canvas;
      if (!own && std::isfinite(g->clip.width) && std::isfinite(g->clip.height)) own = place.map(g->clip);
      walk(*g->geometry, inner, own, out);
    } else if (std::holds_alternative<tk::op::PushTransform>(op)) {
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
    } else if (const auto* c = std::get_if<tk::op::PushClip>(&op)) {
      if (canvas) clips.push_back(place.map(c->bounds));
    } else if (std::holds_alternative<tk::op::PopClip>(op)) {
      if (!clips.empty()) clips.pop_back();
    } else if (const auto* text = std::get_if<tk::op::Text>(&op)) {
      const tk::TextPrimitive& p = text->text;
      if (!canvas || !p.anchored || place.rotated || p.content.empty()) continue;
      const tk::Size m = tk::measure_line(p.content, p.font, p.size, p.line_height);
      const float x = p.anchor.x - (p.align_x == tk::Alignment::Center ? m.width / 2
                                    : p.align_x == tk::Alignment::End  ? m.width
                                                                       : 0);
      const float y = p.anchor.y - (p.align_y == tk::Alignment::Center ? m.height / 2
                                    : p.align_y == tk::Alignment::End  ? m.height
                                                                       : 0);
      out.push_back({p.content, place.map({x, y, m.width, m.height}), *canvas,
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
