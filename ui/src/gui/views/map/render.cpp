#include "gui/views/map/render.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <utility>

#include "gui/app/messages/dispatcher.hpp"
#include "gui/app/messages/shell.hpp"
#include "gui/app/messages/views.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/detail_view/facts.hpp"
#include "gui/views/map/basemap/paint.hpp"
#include "gui/views/map/ground.hpp"
#include "gui/views/map/hit.hpp"
#include "gui/views/tree/render.hpp"  // tree_dark_background: one reading of a dark theme

namespace corvane::ui {

tk::Vector map_view_origin(const MapCanvas& canvas, tk::Size size) {
  const float ww = canvas.layout ? canvas.layout->world_w : 2000;
  const float wh = canvas.layout ? canvas.layout->world_h : 1000;
  return {canvas.pan.x + size.width / 2 - ww / 2 * canvas.zoom, canvas.pan.y + size.height / 2 - wh / 2 * canvas.zoom};
}

tk::Point screen_to_world(const MapCanvas& canvas, tk::Point screen, tk::Size size) {
  const tk::Vector o = map_view_origin(canvas, size);
  return {(screen.x - o.x) / canvas.zoom, (screen.y - o.y) / canvas.zoom};
}

tk::Point world_to_screen(const MapCanvas& canvas, tk::Point world, tk::Size size) {
  const tk::Vector o = map_view_origin(canvas, size);
  return {world.x * canvas.zoom + o.x, world.y * canvas.zoom + o.y};
}

tk::Rect visible_world_rect(const MapCanvas& canvas, tk::Size size) {
  const tk::Vector o = map_view_origin(canvas, size);
  return tk::Rect(-o.x / canvas.zoom, -o.y / canvas.zoom, size.width / canvas.zoom, size.height / canvas.zoom);
}

double world_longitude(float x) { return static_cast<double>(x) / 2000 * 360 - 180; }
double world_latitude(float y) { return static_cast<double>(y) / -1000 * 180 + 90; }

float map_cover_zoom(tk::Size size) { return std::max(size.width / 2000, size.height / 1000); }

tk::Vector clamp_map_pan(tk::Vector pan, float zoom, tk::Size size, tk::Size world) {
  // origin = pan + canvas / 2 - world / 2 x zoom must lie in [canvas - world x zoom, 0].
  auto axis = [zoom](float p, float canvas, float extent) {
    const float span = extent * zoom;
    if (span <= canvas) return 0.0f;
    const float base = canvas / 2 - span / 2;
    return std::clamp(p, canvas - span - base, -base);
  };
  return {axis(pan.x, size.width, world.width), axis(pan.y, size.height, world.height)};
}

namespace {

using tk::Color;
using tk::Point;

constexpr Color kMapMarkRing{0.96f, 0.55f, 0.12f, 1};
constexpr Color kMapRouteColor{0.55f, 0.25f, 0.18f, 0.85f};

Color map_kind_color(std::uint8_t kind) {
  return to_tk_color(event_kind_color(static_cast<EventKind>(std::min<std::uint8_t>(kind, 32))));
}

// The base layer of the built-in world under the canvas's view; the drawn
// overlay waits for a key that follows the overlay store.
void paint_map_ground(tk::canvas::Frame& frame, const MapCanvas& canvas, tk::Size size) {
  BaseLayerKey key;
  key.size = size;
  key.offset = map_view_origin(canvas, size);
  key.zoom = canvas.zoom;
  key.annotations = false;
  paint_base_layer(frame, world_basemap(), key);
}

void paint_map_overlay(tk::canvas::Frame& frame, const MapCanvas& canvas, const MapCanvasState& state,
                       tk::Size size, bool dark) {
  if (!canvas.layout) return;
  const MapLayout& layout = *canvas.layout;
  const std::optional<std::string>& lit = state.highlighted;
  if (canvas.places_only) {
    for (const PlaceLabel& p : layout.placed_places) {
      const Point at = world_to_screen(canvas, {p.x, p.y}, size);
      frame.fill(tk::Path::make_circle(at, 4.5f), Color{0.2f, 0.45f, 0.7f, 1});
    }
    return;
  }
  if (canvas.routes) {
    for (const MapRoute& r : layout.routes) {
      if (r.points.size() < 2) continue;
      tk::Path path;
      path.move_to(world_to_screen(canvas, {r.points[0].x, r.points[0].y}, size));
      for (std::size_t i = 1; i < r.points.size(); ++i)
        path.line_to(world_to_screen(canvas, {r.points[i].x, r.points[i].y}, size));
      tk::Stroke s;
      s.color = kMapRouteColor;
      if (lit && *lit != r.person_id) s.color.a = 0.16f;
      s.width = 2;
      s.cap = tk::LineCap::Round;
      s.join = tk::LineJoin::Round;
      if (r.dashed) s.dash = {6, 4};
      frame.stroke(path, s);
    }
  }
  const tk::Rect view(-8, -8, size.width + 16, size.height + 16);
  const Color rim = dark ? Color{0.08f, 0.09f, 0.12f, 1} : Color{1, 1, 1, 1};
  auto pin = [&](const LaidOutEvent& e, bool top) {
    const Point at = world_to_screen(canvas, {e.x, e.y}, size);
    if (!view.contains(at)) return;
    Color fill = map_kind_color(e.kind);
    if (lit && !top) fill.a = 0.35f;
    const float r = top ? 5.5f : 4.5f;
    frame.fill(tk::Path::make_circle(at, r + 1.2f), rim);
    frame.fill(tk::Path::make_circle(at, r), fill);
    if (canvas.marked && *canvas.marked == e.person_id) {
      tk::Stroke ring;
      ring.color = kMapMarkRing;
      ring.width = 2;
      frame.stroke(tk::Path::make_circle(at, r + 3), ring);
    }
  };
  for (const LaidOutEvent& e : layout.events)
    if (!lit || *lit != e.person_id) pin(e, false);
  if (lit)
    for (const LaidOutEvent& e : layout.events)
      if (*lit == e.person_id) pin(e, true);
}

struct MapFnv {
  std::uint64_t h = 1469598103934665603ull;
  void add(std::uint64_t v) {
    for (int i = 0; i < 8; ++i) h = (h ^ ((v >> (8 * i)) & 0xff)) * 1099511628211ull;
  }
  void add_float(float f) { add(std::bit_cast<std::uint32_t>(f)); }
};

class MapCanvasProgram : public tk::canvas::Program {
 public:
  explicit MapCanvasProgram(MapCanvas canvas) : canvas_(std::move(canvas)) {}

  std::any create_state() const override { return MapCanvasState{}; }

  std::vector<tk::Geometry> draw(const std::any& state, const tk::Theme& theme, tk::Rect bounds,
                                 tk::Cursor) const override {
    if (bounds.width < 1 || bounds.height < 1) return {};
    *canvas_.last_bounds = bounds.size();
    return draw_map_layers(canvas_, std::any_cast<const MapCanvasState&>(state), theme, bounds.size());
  }

  std::optional<tk::canvas::Action> update(std::any& state, const tk::Event& event, tk::Rect bounds,
                                           tk::Cursor cursor) const override {
    auto& s = std::any_cast<MapCanvasState&>(state);
    const tk::Size size = bounds.size();
    if (std::holds_alternative<tk::event::RedrawRequested>(event) && canvas_.layout) {
      Stage next;
      next.clear = caption_clear_rect(size.width, size.height, canvas_.text_scale, canvas_.captions_shown);
      next.viewport = size;
      next.world = {canvas_.layout->world_w, canvas_.layout->world_h};
      if (!canvas_.stage || !stage_same(*canvas_.stage, next))
        return tk::canvas::Action::publish(msg(m::MapStage{std::make_shared<const Stage>(next)}));
    }
    const PanZoomOutcome outcome = canvas_pan_zoom_event(s.pan_zoom, event, bounds, cursor, canvas_.pan, false);
    tk::canvas::Action action;
    if (std::holds_alternative<pan_zoom::Ignored>(outcome)) {
      action.redraw = hover(s, bounds, cursor);
    } else if (std::holds_alternative<pan_zoom::Consumed>(outcome)) {
      action.capture = true;
    } else if (const auto* pan = std::get_if<pan_zoom::PanTo>(&outcome)) {
      s.hovered_event.reset();
      s.hover_target.reset();
      action.message = msg(m::CanvasPan{pan->offset});
      action.capture = true;
    } else if (const auto* zoom = std::get_if<pan_zoom::ZoomBy>(&outcome)) {
      action.capture = true;
      const float z = canvas_.zoom;
      const float next = std::min(kMapMaxZoom, std::max(canvas_.min_zoom, z * zoom->factor));
      if (std::abs(next - z) >= std::numeric_limits<float>::epsilon()) {
        const Point q = screen_to_world(canvas_, zoom->about, size);
        const float ww = canvas_.layout ? canvas_.layout->world_w : 2000;
        const float wh = canvas_.layout ? canvas_.layout->world_h : 1000;
        const tk::Vector offset{zoom->about.x - q.x * next - (size.width / 2 - ww / 2 * next),
                                zoom->about.y - q.y * next - (size.height / 2 - wh / 2 * next)};
        action.message = msg(m::Zoom{next, offset});
      }
    } else if (const auto* click = std::get_if<pan_zoom::Click>(&outcome)) {
      action.capture = true;
      action.message = click_chain(click->at, size);
    } else if (const auto* press = std::get_if<pan_zoom::ContextPress>(&outcome)) {
      action.capture = true;
      if (const auto hit = hit_laid_out_event(canvas_, press->at, size); hit && canvas_.layout)
        action.message = msg(m::OpenContextMenu{press->window.x, press->window.y, canvas_.layout->events[*hit].person_id});
    }
    if (!action.redraw) {
      const tk::Interaction shape = mouse_interaction(state, bounds, cursor);
      if (std::holds_alternative<tk::event::RedrawRequested>(event)) s_last_shape(s) = shape;
      else if (s_last_shape(s) && *s_last_shape(s) != shape) action.redraw = true;
    }
    if (!action.message && !action.redraw && !action.capture) return std::nullopt;
    return action;
  }

  tk::Interaction mouse_interaction(const std::any& state, tk::Rect bounds, tk::Cursor cursor) const override {
    const auto& s = std::any_cast<const MapCanvasState&>(state);
    const bool dragging = s.pan_zoom.phase == PanZoomPhase::Dragging;
    const auto at = cursor.position_over(bounds);
    if (canvas_.places_only) {
      if (dragging) return tk::Interaction::Grabbing;
      if (!at) return tk::Interaction::None;
      return hit_place_dot(canvas_, {at->x - bounds.x, at->y - bounds.y}, bounds.size()) ? tk::Interaction::Pointer
                                                                                           : tk::Interaction::None;
    }
    if (!dragging && (canvas_.manual_target || canvas_.editor_tool != MapEditorTool::Off)) {
      if (!cursor.position()) return tk::Interaction::None;
      if (at) return tk::Interaction::Crosshair;
    }
    if (dragging) return tk::Interaction::Grabbing;
    if (!at) return tk::Interaction::None;
    if (hit_laid_out_event(canvas_, {at->x - bounds.x, at->y - bounds.y}, bounds.size()))
      return tk::Interaction::Pointer;
    return tk::Interaction::None;
  }

 private:
  static std::optional<tk::Interaction>& s_last_shape(MapCanvasState& s) { return s.last_shape; }

  std::optional<tk::Message> click_chain(Point p, tk::Size size) const {
    if (!canvas_.layout) return std::nullopt;
    const MapLayout& layout = *canvas_.layout;
    const Point q = screen_to_world(canvas_, p, size);
    if (canvas_.places_only) {
      if (const auto hit = hit_place_dot(canvas_, p, size)) {
        const PlaceLabel& place = layout.placed_places[*hit];
        if (place.key.form == PlaceLabelKey::Form::Note) return msg(m::ShowPlaceRecord{place.key.text});
        return msg(m::MapEditPlace{place.name});
      }
      if (canvas_.manual_target)
        return msg(m::SetManualCoord{*canvas_.manual_target, world_latitude(q.y), world_longitude(q.x)});
      return msg(m::MapClosePanel{});
    }
    if (canvas_.manual_target)
      return msg(m::SetManualCoord{*canvas_.manual_target, world_latitude(q.y), world_longitude(q.x)});
    if (const auto hit = hit_laid_out_event(canvas_, p, size)) {
      const std::string& person = layout.events[*hit].person_id;
      if (!layout.routes.empty()) return msg(m::MapPin{person});
      return msg(m::GoToDetail{person});
    }
    if (!layout.routes.empty() && canvas_.pinned) return msg(m::MapPin{std::nullopt});
    return msg(m::MapClosePanel{});
  }

  // The hover upkeep; true when what the canvas shows changed.
  bool hover(MapCanvasState& s, tk::Rect bounds, tk::Cursor cursor) const {
    std::optional<std::size_t> hovered;
    if (const auto at = cursor.position_over(bounds); at && !canvas_.places_only)
      hovered = hit_laid_out_event(canvas_, {at->x - bounds.x, at->y - bounds.y}, bounds.size());
    std::optional<std::string> lit = pick_highlighted_person(canvas_, bounds, cursor);
    bool changed = hovered != s.hovered_event || s.hover_target.has_value();
    s.hovered_event = hovered;
    s.hover_target.reset();
    if (lit != s.highlighted) {
      s.highlighted = std::move(lit);
      canvas_.cache->strokes.clear();
      changed = true;
    }
    return changed;
  }

  MapCanvas canvas_;
};

}  // namespace

std::uint64_t base_map_key(const MapCanvas& canvas, tk::Size size, bool dark) {
  MapFnv f;
  f.add_float(canvas.pan.x);
  f.add_float(canvas.pan.y);
  f.add_float(canvas.zoom);
  f.add_float(size.width);
  f.add_float(size.height);
  f.add(dark ? 1 : 0);
  if (canvas.layout) {
    f.add_float(canvas.layout->world_w);
    f.add_float(canvas.layout->world_h);
  }
  return f.h;
}

std::vector<tk::Geometry> draw_map_layers(const MapCanvas& canvas, const MapCanvasState& state,
                                          const tk::Theme& theme, tk::Size size) {
  const bool dark = tree_dark_background(theme);
  MapRenderCache& cache = *canvas.cache;
  const std::uint64_t key = base_map_key(canvas, size, dark);
  if (cache.base_map_key != key) {
    cache.base_map.clear();
    cache.base_map_key = key;
  }
  std::vector<tk::Geometry> out;
  out.push_back(cache.base_map.draw(size, [&](tk::canvas::Frame& f) { paint_map_ground(f, canvas, size); }));
  tk::canvas::Frame overlay(size);
  paint_map_overlay(overlay, canvas, state, size, dark);
  out.push_back(overlay.into_geometry());
  return out;
}

std::shared_ptr<const tk::canvas::Program> map_canvas_program(MapCanvas canvas) {
  return std::make_shared<MapCanvasProgram>(std::move(canvas));
}

}  // namespace corvane::ui
