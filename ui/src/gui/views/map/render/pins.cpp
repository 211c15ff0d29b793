/*
 * Draws the map's round markers: cluster bubbles, place dots, pins for place groups or single
 * events, their count badges, and the pins that grow in during playback. Positions are tested
 * against the view in world units and multiplied by the zoom only for drawing; radii and text
 * sizes are screen units, so they are divided by the zoom for the test. Playback has its own
 * painter, which sizes pins by reveal progress but picks route colours and fades other people by
 * the same rules as the still pins.
 */
#include "gui/views/map/render/pins.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include <fmt/format.h>

#include "gui/detail_view/facts.hpp"
#include "gui/views/map/clustering.hpp"
#include "gui/views/map/event_spots.hpp"
#include "gui/views/map/render/caption.hpp"
#include "gui/views/map/reveal.hpp"

namespace corvane::ui {

namespace {

constexpr tk::Color kPinsBubble{0.30f, 0.45f, 0.70f, 0.75f};
constexpr tk::Color kPinsPlaceDot{0.83f, 0.42f, 0.12f, 1};
constexpr tk::Color kPinsPlaceText{0.15f, 0.20f, 0.42f, 1};
constexpr tk::Color kPinsPlainPerson{0.30f, 0.45f, 0.80f, 1};
constexpr tk::Color kPinsMarkRing{0.95f, 0.55f, 0.10f, 1};
constexpr tk::Color kPinsBadge{0.14f, 0.12f, 0.10f, 1};
constexpr tk::Color kPinsWhite{1, 1, 1, 1};

tk::Stroke pins_stroke(tk::Color c, float w) {
  tk::Stroke s;
  s.color = c;
  s.width = w;
  return s;
}

void pins_text_centred(tk::canvas::Frame& frame, std::string text, tk::Point at, float size, tk::Color color) {
  map_text(frame, std::move(text), at, size, color, tk::Alignment::Center, tk::Alignment::Center);
}

// A place group's pin: white with a ring of its colour where the place is
// only approximately known, else filled with a white edge; its badge.
void pins_group_pin(tk::canvas::Frame& frame, const MapLayout& layout, const MapPlaceGroup& g, tk::Point at,
                    float radius, tk::Color c, const std::optional<tk::Rect>& edges) {
  const tk::Path circle = tk::Path::make_circle(at, radius);
  if (layout.approximate && layout.approximate->contains(g.key)) {
    frame.fill(circle, kPinsWhite);
    frame.stroke(circle, pins_stroke(c, 2));
  } else {
    frame.fill(circle, c);
    frame.stroke(circle, pins_stroke(kPinsWhite, 1.2f));
  }
  // The badge counts persons, not events, and a group of one goes without.
  if (g.persons.size() > 1) draw_map_badge(frame, at, g.persons.size(), edges);
}

}  // namespace

tk::Color map_kind_color(std::uint8_t kind) {
  // Kinds above 32 are treated as 32 before the cast.
  return to_tk_color(event_kind_color(static_cast<EventKind>(std::min<std::uint8_t>(kind, 32))));
}

tk::Rect map_badge_rect(tk::Point centre, std::size_t count) {
  const std::string n = fmt::format("{}", count);
  // The width is estimated, not measured: 5.5 for each digit plus 8. One digit would give 13.5 and
  // is raised to 14, the height, which makes the badge round; a count of 12 gives 19.
  const float w = std::max(static_cast<float>(n.size()) * 10 * 0.55f + 8, 14.0f);
  return tk::Rect(centre.x + 3.6f, centre.y - 14.4f, w, 14);
}

std::optional<tk::Rect> map_badge_rect(tk::Point centre, std::size_t count, const std::optional<tk::Rect>& edges) {
  tk::Rect r = map_badge_rect(centre, count);
  if (!edges) return r;
  // Past the right edge the badge is mirrored to the left of the pin. With centre x 100, count 12
  // and the edge at 110, it would end at 122.6, so it starts at 77.4 instead.
  if (r.right() > edges->right()) r.x = centre.x - 3.6f - r.width;
  // Mirrored likewise from above the centre to below it, spanning 0.4 to 14.4 under it.
  if (r.y < edges->y) r.y = centre.y + 0.4f;
  // Tested again after the moves, since the other side may not fit either; the badge is then left
  // out, not cut off.
  if (r.x < edges->x || r.right() > edges->right() || r.y < edges->y || r.bottom() > edges->bottom())
    return std::nullopt;
  return r;
}

void draw_map_badge(tk::canvas::Frame& frame, tk::Point centre, std::size_t count,
                    const std::optional<tk::Rect>& edges) {
  const std::optional<tk::Rect> badge = map_badge_rect(centre, count, edges);
  if (!badge) return;
  const tk::Rect r = *badge;
  frame.fill(tk::Path::make_rounded_rectangle({r.x, r.y}, {r.width, r.height}, tk::Radius(7)), kPinsBadge);
  pins_text_centred(frame, fmt::format("{}", count), {r.x + r.width / 2, r.y + 7}, 10, kPinsWhite);
}

void draw_cluster_bubbles(tk::canvas::Frame& frame, const MapPaintContext& ctx) {
  const MapCanvas& canvas = ctx.canvas;
  const float z = canvas.zoom;
  for (const PointCluster& c : map_point_clusters(canvas)) {
    const float r = cluster_radius(c.count);
    // The radius as margin keeps a bubble whose centre is outside the view but whose rim reaches
    // in: radius 20 at zoom 4 is 5 world units.
    if (!map_within(ctx.view, r / z, c.x, c.y)) continue;
    const tk::Point at{c.x * z, c.y * z};
    const tk::Path circle = tk::Path::make_circle(at, r);
    frame.fill(circle, kPinsBubble);
    frame.stroke(circle, pins_stroke(kPinsWhite, 1));
    // A bubble for a single event has no number. The text grows with the bubble up to size 16:
    // radius 10 gives 11.
    if (c.count >= 2) pins_text_centred(frame, fmt::format("{}", c.count), at, std::min(1.1f * r, 16.0f), kPinsWhite);
  }
}

void draw_place_dots(tk::canvas::Frame& frame, const MapPaintContext& ctx) {
  const MapCanvas& canvas = ctx.canvas;
  const float z = canvas.zoom;
  // The layout is read without a test, so a canvas without one must not get here.
  for (const PlaceLabel& p : canvas.layout->placed_places) {
    // The margin is far wider than the dot because the name spreads to both sides of it and may
    // reach into view alone.
    if (!map_within(ctx.view, 300 / z, p.x, p.y)) continue;
    const tk::Point at{p.x * z, p.y * z};
    const tk::Path circle = tk::Path::make_circle(at, 4.5f);
    frame.fill(circle, kPinsPlaceDot);
    frame.stroke(circle, pins_stroke(kPinsWhite, 1.2f));
    // The land under it is drawn alike in both themes, so is its name.
    map_text(frame, p.shown, {at.x, at.y + 6}, 11, kPinsPlaceText, tk::Alignment::Center);
  }
}

void draw_place_group_pins(tk::canvas::Frame& frame, const MapPaintContext& ctx) {
  const MapCanvas& canvas = ctx.canvas;
  const MapLayout& layout = *canvas.layout;
  const float z = canvas.zoom;
  const auto groups = current_place_groups(canvas);
  for (const MapPlaceGroup& g : *groups) {
    if (!map_within(ctx.view, 9.5f / z, g.position.first, g.position.second)) continue;
    // The group's latest event gives the pin its colour, so a group whose index is out of range is
    // skipped.
    if (g.latest >= layout.events.size()) continue;
    const tk::Color c = map_kind_color(layout.events[g.latest].kind);
    const tk::Point at{g.position.first * z, g.position.second * z};
    pins_group_pin(frame, layout, g, at, 6, c, map_canvas_edges(ctx));
  }
}

void draw_person_pins(tk::canvas::Frame& frame, const MapPaintContext& ctx, const RouteStyleTable& roles) {
  const MapCanvas& canvas = ctx.canvas;
  const MapLayout& layout = *canvas.layout;
  const float z = canvas.zoom;
  const bool playing = map_playing(canvas);
  std::unordered_set<std::string_view> seen;
  // Without routes only the events in view are read.
  std::vector<std::size_t> in_view;
  if (!ctx.has_routes) for_events_within(canvas, ctx.view, 9.5f / z, [&](std::size_t i) { in_view.push_back(i); });
  // With routes, k runs over every event, because the first event of each person has to be found;
  // without them, over the collected indices only.
  const std::size_t n = ctx.has_routes ? layout.events.size() : in_view.size();
  for (std::size_t k = 0; k < n; ++k) {
    const LaidOutEvent& e = layout.events[ctx.has_routes ? k : in_view[k]];
    bool first = false;
    // Recorded before the view and reveal tests, so "first" means first in the layout. Done after
    // them, the role's colour would jump from pin to pin as the map is panned.
    if (ctx.has_routes) first = seen.insert(e.person_id).second;
    if (ctx.has_routes && !map_within(ctx.view, 9.5f / z, e.x, e.y)) continue;
    if (playing && !event_revealed(canvas, e)) continue;
    const float r = e.current ? 4.5f : 3.5f;
    tk::Color c;
    if (ctx.has_routes) {
      const auto role = roles.roles.find(e.person_id);
      // Only a person's first event wears the route's colour; their later ones, and people without
      // a role, get the plain one.
      c = (role != roles.roles.end() && first) ? route_stroke_style(role->second).color : kPinsPlainPerson;
    } else {
      c = map_kind_color(e.kind);
    }
    const bool own = ctx.highlighted && *ctx.highlighted == e.person_id;
    if (!own) {
      // This replaces the colour's own alpha, while the next step multiplies: status 2 beside a
      // highlighted person ends at 0.35 × 0.16 = 0.056. The highlighted person's own pins skip
      // both.
      if (e.status == 2) c.a = 0.35f;
      if (ctx.highlighted) c.a *= 0.16f;
    }
    const tk::Point at{e.x * z, e.y * z};
    // Stroked before the pin is filled, and 4 outside its radius, so the ring stays clear of it.
    if (canvas.marked && *canvas.marked == e.person_id)
      frame.stroke(tk::Path::make_circle(at, r + 4), pins_stroke(kPinsMarkRing, 2.5f));
    const tk::Path circle = tk::Path::make_circle(at, r);
    frame.fill(circle, c);
    // A current event has a white edge in both themes; the others get one only in the dark theme,
    // faded along with the pin.
    if (e.current) frame.stroke(circle, pins_stroke(kPinsWhite, 1));
    else if (ctx.dark) frame.stroke(circle, pins_stroke(map_faded(kPinsWhite, 0.75f * c.a), 1));
  }
}

// The pin overshoots and settles: 0.575 at p = 0.3, the peak of 1.15 at 0.6, 1.075 at 0.8 and 1 at
// the end. Both branches give 1.15 at 0.6, so there is no jump.
float map_pop_scale(float p) {
  if (p >= 1) return 1;
  if (p <= 0.6f) return 1.15f * map_smooth(p / 0.6f);
  return 1.15f - 0.15f * map_smooth((p - 0.6f) / 0.4f);
}

void draw_playback_markers(tk::canvas::Frame& frame, const MapPaintContext& ctx) {
  const MapCanvas& canvas = ctx.canvas;
  // The zoom is a divisor below, so zero must stop here.
  if (!canvas.layout || !(canvas.zoom > 0)) return;
  // This painter moves the frame to the world's origin itself, so the frame must not arrive
  // already moved.
  frame.translate(ctx.origin);
  // Drawn first so that the pins lie over the ends of the lines.
  draw_link_lines(canvas, frame, ctx.view, 9.5f / canvas.zoom, true);
  if (!map_playing(canvas)) return;
  const MapLayout& layout = *canvas.layout;
  // Run and film time are dereferenced on the strength of map_playing, so this has to stay below
  // that test.
  const RouteRun& run = *canvas.run;
  const FilmTime t = *canvas.film_time;
  const float z = canvas.zoom;
  const float margin = 9.5f / z;
  // The ring widens from 1 to 2.6 times the base radius while its alpha falls from 0.8 to 0: base
  // 6 at p = 0.5 gives radius 10.8 and 0.4. It starts from the unscaled radius, so it does not
  // follow the pin's overshoot.
  auto halo = [&](tk::Point at, float base, float p, tk::Color c, float alpha) {
    const float m = std::min(p, 1.0f);
    const float f = (1 - m) * 0.8f;
    if (f > 0) frame.stroke(tk::Path::make_circle(at, (1 + 1.6f * m) * base), pins_stroke({c.r, c.g, c.b, f * alpha}, 1.5f));
  };
  if (canvas.place_grouping) {
    const auto groups = current_place_groups(canvas);
    for (const MapPlaceGroup& g : *groups) {
      if (!map_within(ctx.view, margin, g.position.first, g.position.second) || g.latest >= layout.events.size()) continue;
      const LaidOutEvent& e = layout.events[g.latest];
      const float p = event_reveal_progress(run, e, t);
      if (!(p > 0) || !event_reveal_instant(run, e)) continue;
      const tk::Point at{g.position.first * z, g.position.second * z};
      const tk::Color c = map_kind_color(e.kind);
      halo(at, 6, p, c, c.a);
      pins_group_pin(frame, layout, g, at, 6 * map_pop_scale(p), c, map_canvas_edges(ctx));
    }
    // Group pins stand in for the pins of single events, so the loop below must not run as well.
    return;
  }
  const RouteStyleTable roles = route_styles_by_key(layout.routes, ctx.has_routes, ctx.highlighted, canvas.marked);
  std::unordered_set<std::string_view> seen_ids;
  for (const LaidOutEvent& e : layout.events) {
    bool seen = false;
    // Noted before any event is skipped, as in draw_person_pins, so the same event carries the
    // route's colour in both.
    if (ctx.has_routes) seen = !seen_ids.insert(e.person_id).second;
    if (!map_within(ctx.view, margin, e.x, e.y)) continue;
    const float p = event_reveal_progress(run, e, t);
    if (!(p > 0) || !event_reveal_instant(run, e)) continue;
    const float base = e.current ? 4.5f : 3.5f;
    const float r = base * map_pop_scale(p);
    const tk::Point at{e.x * z, e.y * z};
    tk::Color c;
    const auto role = roles.roles.find(e.person_id);
    if (!roles.roles.empty() && role != roles.roles.end() && !seen) c = route_stroke_style(role->second).color;
    else c = ctx.has_routes ? kPinsPlainPerson : map_kind_color(e.kind);
    // The alpha is kept apart from the colour because pin and halo both need the faded value, the
    // halo multiplied by its own fade.
    float a = c.a;
    if (!(ctx.highlighted && *ctx.highlighted == e.person_id)) {
      if (e.status == 2) a = 0.35f;
      if (ctx.highlighted) a *= 0.16f;
    }
    if (canvas.marked && *canvas.marked == e.person_id)
      frame.stroke(tk::Path::make_circle(at, r + 4), pins_stroke(kPinsMarkRing, 2.5f));
    halo(at, base, p, c, a);
    const tk::Path circle = tk::Path::make_circle(at, r);
    frame.fill(circle, tk::Color{c.r, c.g, c.b, a});
    if (e.current) frame.stroke(circle, pins_stroke(kPinsWhite, 1));
  }
}

}  // namespace corvane::ui
