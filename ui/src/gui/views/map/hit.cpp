/*
 * Turns a canvas point into the thing drawn under it. The point is first mapped to world
 * coordinates and the pixel radius divided by the zoom, so every comparison happens in world
 * units. Point-like targets share one nearest-within-radius search, while overlay rivers and areas
 * use segment distance and ring tests. Hovering builds on the event hit, and the choice of
 * highlighted person builds on hovering, with the fan asked first and the pinned person as the
 * fallback.
 */
#include "gui/views/map/hit.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "gui/views/map/clustering.hpp"
#include "gui/views/map/fan.hpp"
#include "gui/views/map/render/fan.hpp"
#include "gui/views/map/reveal.hpp"

namespace corvane::ui {

namespace {

float hit_distance(tk::Point a, float x, float y) { return std::hypot(a.x - x, a.y - y); }

// The nearest of `count` positions within `radius` of q, the earlier on
// ties (a strict comparison keeps the first).
template <class PositionOf>
std::optional<std::size_t> hit_nearest_within(std::size_t count, tk::Point q, float radius, PositionOf position_of) {
  // Squared distances are compared, which spares a root per position. A position exactly on the
  // radius counts, and a count of zero gives no result.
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

// The shortest distance from q to the line's segments (each projection
// clamped to its ends; a zero-length segment, or a one-point line, counts
// as its point).
float overlay_line_distance(const WorldRing& line, tk::Point q) {
  // Infinity fails the caller's radius test, so a line without points is never hit.
  if (line.empty()) return std::numeric_limits<float>::infinity();
  float best = hit_distance(line.front(), q.x, q.y);
  for (std::size_t i = 1; i < line.size(); ++i) {
    const tk::Point a = line[i - 1], b = line[i];
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float len2 = dx * dx + dy * dy;
    // t is the position of q's projection along the segment, 0 at a and 1 at b. With a = (0, 0), b
    // = (10, 0) and q = (13, 4), t is 130 / 100 = 1.3, clamped to 1, so the distance is measured
    // to b and comes to 5.
    float t = len2 > 0 ? ((q.x - a.x) * dx + (q.y - a.y) * dy) / len2 : 0;
    t = std::clamp(t, 0.0f, 1.0f);
    best = std::min(best, std::hypot(q.x - (a.x + t * dx), q.y - (a.y + t * dy)));
  }
  return best;
}

// The box holds min x, min y, max x, max y. It is grown by r on each side so that a line just
// outside q, yet within reach, is not dropped before its distance is measured.
bool overlay_box_holds(const RingBox& box, tk::Point q, float r) {
  return q.x >= box[0] - r && q.y >= box[1] - r && q.x <= box[2] + r && q.y <= box[3] + r;
}

// Even-odd: an edge (a, b) counts when q's horizontal ray to the left of
// the edge crosses it.
bool overlay_ring_holds(const WorldRing& ring, tk::Point q) {
  bool inside = false;
  // j trails i by one and starts at the last point, which closes the ring. For an empty ring the
  // body never runs and the answer is false.
  for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    const tk::Point a = ring[j], b = ring[i];
    if ((q.y < a.y) != (q.y < b.y) && q.x < a.x + (q.y - a.y) * (b.x - a.x) / (b.y - a.y)) inside = !inside;
  }
  return inside;
}

}  // namespace

std::optional<std::uint64_t> hit_overlay_shape(const MapCanvas& canvas, tk::Point p, tk::Size size) {
  // Written as a negated comparison so that a NaN zoom is refused along with zero and negative
  // ones, before the zoom is used as a divisor.
  if (!canvas.overlay || !(canvas.zoom > 0)) return std::nullopt;
  const OverlayStore& store = *canvas.overlay;
  // Seven screen pixels in world units: 3.5 at zoom 2, 14 at zoom 0.5.
  const float r = 7 / canvas.zoom;
  const tk::Point q = screen_to_world(canvas, p, size);
  if (const auto poi = hit_nearest_within(store.pois.size(), q, r, [&](std::size_t i) {
        return std::pair{store.pois[i].pos.x, store.pois[i].pos.y};
      }))
    return store.pois[*poi].feature;
  // Rings, boxes and owners are parallel lists. Stopping at the shortest keeps each index valid in
  // all three.
  const std::size_t rivers =
      std::min({store.rivers.rings.size(), store.rivers.bounds.size(), store.river_owner.size()});
  std::optional<std::size_t> river;
  float river_d = std::numeric_limits<float>::infinity();
  for (std::size_t i = 0; i < rivers; ++i) {
    if (!overlay_box_holds(store.rivers.bounds[i], q, r)) continue;
    const float d = overlay_line_distance(store.rivers.rings[i], q);
    if (d <= r && d < river_d) {
      river = i;
      river_d = d;
    }
  }
  // Rivers are settled before the areas, because a river running through a country would otherwise
  // always lose to the ring around it.
  if (river) return store.river_owner[*river];
  for (const auto& [set, owner] : {std::pair{&store.countries, &store.country_owner},
                                   std::pair{&store.lands, &store.land_owner}}) {
    const std::size_t n = std::min({set->rings.size(), set->bounds.size(), owner->size()});
    // The grown box is only a quick rejection here; the ring test is exact, so a point just
    // outside a border does not hit the area.
    for (std::size_t i = 0; i < n; ++i)
      if (set->rings[i].size() >= 3 && overlay_box_holds(set->bounds[i], q, r) && overlay_ring_holds(set->rings[i], q))
        return (*owner)[i];
  }
  return std::nullopt;
}

std::optional<MapPlaceGroup> hit_place_group(const MapCanvas& canvas, tk::Point p, tk::Size size) {
  if (!canvas.place_grouping || !canvas.layout || !(canvas.zoom > 0)) return std::nullopt;
  const auto groups = current_place_groups(canvas);
  const auto hit = hit_nearest_within(groups->size(), screen_to_world(canvas, p, size), 9.5f / canvas.zoom,
                                      [&](std::size_t i) { return (*groups)[i].position; });
  if (!hit) return std::nullopt;
  return (*groups)[*hit];
}

std::optional<std::size_t> hit_laid_out_event(const MapCanvas& canvas, tk::Point p, tk::Size size) {
  if (!canvas.layout || !(canvas.zoom > 0)) return std::nullopt;
  const auto& events = canvas.layout->events;
  if (canvas.place_grouping) {
    const auto group = hit_place_group(canvas, p, size);
    if (!group) return std::nullopt;
    // A group with several rows yields no event here, since a single index could not say which row
    // is meant.
    const auto entries = fan_entries(*group, events, canvas.fan_per_event);
    if (entries.size() != 1) return std::nullopt;
    return entries[0].event;
  }
  const tk::Point q = screen_to_world(canvas, p, size);
  const float r = 7 / canvas.zoom;
  // The reveal state limits the candidates only during playback; otherwise each event within the
  // radius can be hit.
  const bool playing = map_playing(canvas);
  // Only events within the radius count; the box test spares the distance
  // of every other one.
  auto near = [&](const LaidOutEvent& e) { return std::abs(e.x - q.x) <= r && std::abs(e.y - q.y) <= r; };
  auto candidate = [&](const LaidOutEvent& e, float d) { return d <= r && (!playing || event_revealed(canvas, e)); };
  float nearest = std::numeric_limits<float>::infinity();
  std::vector<std::size_t> close;
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (!near(events[i])) continue;
    const float d = hit_distance(q, events[i].x, events[i].y);
    if (!candidate(events[i], d)) continue;
    close.push_back(i);
    nearest = std::min(nearest, d);
  }
  if (close.empty()) return std::nullopt;
  // At zoom 1, with events 3, 5 and 8 at distances 2, 5 and 6, the reach is 5.5. The backward walk
  // passes over 8 and returns 5, although 3 is nearer. Indices were collected in ascending order,
  // so walking from the back finds the highest first.
  const float reach = nearest + 3.5f / canvas.zoom;
  for (std::size_t k = close.size(); k-- > 0;)
    if (hit_distance(q, events[close[k]].x, events[close[k]].y) <= reach) return close[k];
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

std::optional<std::size_t> hover_target_unless_clustered(const MapCanvas& canvas, tk::Cursor cursor, tk::Rect bounds) {
  if (clusters_shown(canvas, bounds.size())) return std::nullopt;
  const auto at = cursor.position_over(bounds);
  if (!at) return std::nullopt;
  // The hit tests expect a point relative to the canvas corner, so the origin of the bounds is
  // subtracted first.
  return hit_laid_out_event(canvas, {at->x - bounds.x, at->y - bounds.y}, bounds.size());
}

std::optional<std::string> pick_highlighted_person(const MapCanvas& canvas, const std::optional<MapPlaceKey>& target,
                                                   tk::Rect bounds, tk::Cursor cursor) {
  return pick_highlighted_person(canvas, target, bounds, cursor, hover_target_unless_clustered(canvas, cursor, bounds));
}

std::optional<std::string> pick_highlighted_person(const MapCanvas& canvas, const std::optional<MapPlaceKey>& target,
                                                   tk::Rect bounds, tk::Cursor cursor,
                                                   std::optional<std::size_t> hovered) {
  // Without a layout there are no events to look up, and in places-only mode the cursor has no
  // influence, so only the pin counts.
  if (!canvas.layout || canvas.places_only) return canvas.pinned;
  if (target)
    if (const auto at = cursor.position_over(bounds)) {
      const tk::Point local{at->x - bounds.x, at->y - bounds.y};
      if (const auto row = hit_fan_item(canvas, target, local, bounds.width, bounds.height)) return row->first;
    }
  // The index comes from the caller, so it is checked against the current events; one past the end
  // falls through to the pinned person.
  if (hovered && *hovered < canvas.layout->events.size()) return canvas.layout->events[*hovered].person_id;
  return canvas.pinned;
}

}  // namespace corvane::ui
