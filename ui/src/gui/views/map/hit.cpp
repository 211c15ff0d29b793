#include "gui/views/map/hit.hpp"

#include <cmath>
#include <limits>

namespace corvane::ui {

namespace {

float hit_distance(tk::Point a, float x, float y) { return std::hypot(a.x - x, a.y - y); }

// The nearest of `count` positions within `radius` of q, the earlier on
// ties (a strict comparison keeps the first).
template <class PositionOf>
std::optional<std::size_t> hit_nearest_within(std::size_t count, tk::Point q, float radius, PositionOf position_of) {
  std::optional<std::size_t> best;
  float best_d2 = std::numeric_limits<float>::infinity();
  const float r2 = radius * radius;
  for (std::size_t i = 0; i < count; ++i) {
    const auto [x, y] = position_of(i);
    const float d2 = (q.x - x) * (q.x - x) + (q.y - y) * (q.y - y);
    if (d2 <= r2 && d2 < best_d2) {
      best = i;
      best_d2 = d2;
    }
  }
  return best;
}

}  // namespace

std::optional<std::size_t> hit_laid_out_event(const MapCanvas& canvas, tk::Point p, tk::Size size) {
  if (!canvas.layout || !(canvas.zoom > 0)) return std::nullopt;
  const tk::Point q = screen_to_world(canvas, p, size);
  const float r = 7 / canvas.zoom;
  const auto& events = canvas.layout->events;
  float nearest = std::numeric_limits<float>::infinity();
  for (const LaidOutEvent& e : events) {
    const float d = hit_distance(q, e.x, e.y);
    if (d <= r && d < nearest) nearest = d;
  }
  if (!std::isfinite(nearest)) return std::nullopt;
  const float reach = nearest + 3.5f / canvas.zoom;
  for (std::size_t i = events.size(); i-- > 0;) {
    const float d = hit_distance(q, events[i].x, events[i].y);
    if (d <= r && d <= reach) return i;
  }
  return std::nullopt;
}

std::optional<std::size_t> hit_place_dot(const MapCanvas& canvas, tk::Point p, tk::Size size) {
  if (!canvas.layout || !(canvas.zoom > 0)) return std::nullopt;
  const auto& places = canvas.layout->placed_places;
  return hit_nearest_within(places.size(), screen_to_world(canvas, p, size), 7 / canvas.zoom,
                            [&](std::size_t i) { return std::pair{places[i].x, places[i].y}; });
}

std::optional<std::size_t> nearest_place(const MapCanvas& canvas, tk::Point p, tk::Size size) {
  if (!canvas.layout || !(canvas.zoom > 0)) return std::nullopt;
  const auto& places = canvas.layout->places;
  return hit_nearest_within(places.size(), screen_to_world(canvas, p, size), 7 / canvas.zoom,
                            [&](std::size_t i) { return std::pair{places[i].x, places[i].y}; });
}

std::optional<std::string> pick_highlighted_person(const MapCanvas& canvas, tk::Rect bounds, tk::Cursor cursor) {
  if (const auto at = cursor.position_over(bounds); at && canvas.layout && !canvas.places_only) {
    const tk::Point local{at->x - bounds.x, at->y - bounds.y};
    if (const auto hit = hit_laid_out_event(canvas, local, bounds.size()))
      return canvas.layout->events[*hit].person_id;
  }
  return canvas.pinned;
}

}  // namespace corvane::ui
