/*
 * Turns route roles into strokes and the layout's links into lines on a world that may repeat
 * sideways. One period runs through the wrapping: culling boxes use it in world units, drawn link
 * lines use it times the zoom, and 0 switches wrapping off. During playback the reveal progress of
 * events decides which pass draws a link line and whether a place's name shows.
 */
#include "gui/views/map/render/links.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "gui/detail_view/facts.hpp"
#include "gui/state/launch_slots.hpp"
#include "gui/views/map/reveal.hpp"

namespace corvane::ui {

namespace {

constexpr float kLinkPalette[6][3] = {{0.13f, 0.58f, 0.60f}, {0.25f, 0.55f, 0.30f}, {0.27f, 0.45f, 0.78f},
                                      {0.74f, 0.32f, 0.55f}, {0.55f, 0.50f, 0.18f}, {0.55f, 0.38f, 0.24f}};

// The branch picks one of six base colours, and each further round of six mixes in 0.22 more
// white, each generation past the first 0.12 more. The cap of 0.6 keeps some of the hue. Branch 7
// in generation 2 takes the second colour with 0.34 of white, so its red goes from 0.25 to 0.505.
tk::Color link_branch_color(std::uint8_t branch, std::uint8_t generation) {
  const float* base = kLinkPalette[branch % 6];
  const float l = std::min(static_cast<float>(branch / 6) * 0.22f +
                               static_cast<float>(std::max(static_cast<int>(generation) - 1, 0)) * 0.12f,
                           0.6f);
  return {base[0] + l * (1 - base[0]), base[1] + l * (1 - base[1]), base[2] + l * (1 - base[2]), 0.9f};
}

// min/max that keep the other operand when one is not a number.
float link_min(float a, float b) { return std::isnan(a) ? b : std::isnan(b) ? a : std::min(a, b); }
float link_max(float a, float b) { return std::isnan(a) ? b : std::isnan(b) ? a : std::max(a, b); }

}  // namespace

float map_wrap_period() { return map_wrap_mode() == 1 ? 2000.0f : 0.0f; }

RouteStrokeStyle route_stroke_style(const MapRole& role) {
  switch (role.kind) {
    case MapRole::Kind::Focus: return {2.6f, {0.9f, 0.45f, 0.2f, 0.95f}};
    case MapRole::Kind::Partner:
      if (!role.branch) return {1.6f, {0.62f, 0.48f, 0.85f, 0.95f}};
      return {1.6f, link_branch_color(*role.branch, role.generation)};
    case MapRole::Kind::Descendant:
      // Lines thin with distance: 1.9 for generation 1, 1.3 for generation 3, and 1.1 from
      // generation 4 on.
      return {std::max(2.2f - 0.3f * static_cast<float>(role.generation), 1.1f),
              link_branch_color(role.branch.value_or(0), role.generation)};
  }
  // A kind the switch does not name gets the look of a partner without a branch.
  return {1.6f, {0.62f, 0.48f, 0.85f, 0.95f}};
}

RouteStyleTable route_styles_by_key(const std::vector<MapRoute>& routes, bool has_routes,
                                    const std::optional<std::string>& highlighted,
                                    const std::optional<std::string>& marked) {
  RouteStyleTable t;
  // The keys are string views that borrow the characters of the ids, so the table must not outlive
  // the storage behind them.
  for (const MapRoute& r : routes) t.roles[r.person_id] = r.role;
  t.has_routes = has_routes;
  t.highlighted = highlighted;
  t.marked = marked;
  return t;
}

tk::Path cubic_path_split_at_seams(float offset, float period, const MapCubic& cubic) {
  tk::Path path;
  for (const MapCubic& c : split_cubic_at_wrap_seams(cubic, offset, period)) {
    // Each piece starts with its own move; joined up, the path would run back across the whole
    // world at every seam.
    path.move_to(c[0]);
    path.bezier_to(c[1], c[2], c[3]);
  }
  return path;
}

void draw_arrowhead(tk::canvas::Frame& frame, tk::Point tail, tk::Point tip, float size, tk::Color color) {
  const float dx = tip.x - tail.x, dy = tip.y - tail.y;
  const float length = std::hypot(dx, dy);
  // Keeps the divisions below away from a zero length, and stops on a length that is not a number.
  if (!(length >= 1)) return;
  const float s = std::max(3 * size, 6.0f);
  const float ux = dx / length, uy = dy / length;
  // The middle of the triangle's back edge. For tail (0, 0), tip (10, 0) and size 1, s is 6 and
  // the back corners are (4, 3) and (4, −3).
  const tk::Point base{tip.x - s * ux, tip.y - s * uy};
  const float nx = -uy, ny = ux;
  tk::Path p;
  p.move_to(tip);
  p.line_to({base.x + 0.5f * s * nx, base.y + 0.5f * s * ny});
  p.line_to({base.x - 0.5f * s * nx, base.y - 0.5f * s * ny});
  p.close();
  frame.fill(p, color);
}

WrappedBox wrapped_bbox(float period, const std::vector<tk::Point>& points) {
  if (points.empty()) return {};
  // Unwrapping first measures a step over the seam the short way, not across the whole world.
  const std::vector<tk::Point> u = unwrap_polyline_longitudes(points, period);
  WrappedBox b{u[0].x, u[0].y, u[0].x, u[0].y};
  for (const tk::Point& p : u) {
    b.left = link_min(b.left, p.x);
    b.right = link_max(b.right, p.x);
    b.top = link_min(b.top, p.y);
    b.bottom = link_max(b.bottom, p.y);
  }
  if (!(period > 0)) return b;
  // With period 2000, x from −150 to −50 lies in one copy and moves to 1850 to 1950. Points at
  // 1950 and 50 unwrap to 1950 and 2050, two different copies, so the box becomes 0 to 2000: too
  // wide, but it misses nothing.
  const std::int32_t kl = map_floor_i32(b.left / period), kr = map_floor_i32(b.right / period);
  if (kl == kr) {
    const float shift = static_cast<float>(kl) * period;
    b.left -= shift;
    b.right -= shift;
    return b;
  }
  return {0, b.top, period, b.bottom};
}

void draw_link_lines(const MapCanvas& canvas, tk::canvas::Frame& frame, tk::Rect view, float margin,
                     bool in_progress_only) {
  if (!canvas.layout) return;
  const MapLayout& layout = *canvas.layout;
  const tk::Color marriage = to_tk_color(event_kind_color(EventKind::Marriage));
  const tk::Color lineage{0.2f, 0.55f, 0.3f, 1};
  const float period = map_wrap_period();
  const float z = canvas.zoom;
  const float screen_period = period * z;
  const tk::Rect grown(view.x - margin, view.y - margin, view.width + 2 * margin, view.height + 2 * margin);
  const bool playing = map_playing(canvas);
  for (const MapLink& link : layout.links) {
    if (link.marriage ? !canvas.marriages : !layout.routes_trimmed) continue;
    if (!wrapped_bbox(period, {{link.from_x, link.from_y}, {link.to_x, link.to_y}}).intersects(grown)) continue;
    // A link is as far along as its least revealed event. Outside playback, or with no valid event
    // index, it counts as complete.
    float b = 1;
    if (playing) {
      bool any = false;
      for (std::size_t i : link.events)
        if (i < layout.events.size()) {
          const float p = event_reveal_progress(canvas, layout.events[i]);
          b = any ? std::min(b, p) : p;
          any = true;
        }
    }
    // The two passes never share a line: at 0.4 it belongs to the in-progress pass, from 1 on to
    // the other, and at 0 to neither.
    if (in_progress_only ? !(b > 0 && b < 1) : !(b >= 1)) continue;
    const tk::Point start{link.from_x * z, link.from_y * z};
    tk::Point end{link.to_x * z, link.to_y * z};
    // Moves the end to the copy of the world nearest the start. At zoom 1, a line from 1900 to 100
    // ends at 2100 instead, and the cut below makes it 1900 to 2000 and 0 to 100.
    if (screen_period > 0) end.x -= std::round((end.x - start.x) / screen_period) * screen_period;
    tk::Path path;
    // With its controls on its end points the cubic is a straight line, so the seam cutter serves
    // here too and each piece needs only its two ends.
    for (const MapCubic& c : split_cubic_at_wrap_seams({start, start, end, end}, 0, screen_period)) {
      path.move_to(c[0]);
      path.line_to(c[3]);
    }
    tk::Stroke s;
    s.color = map_faded(link.marriage ? marriage : lineage, std::clamp(0.7f * b, 0.0f, 1.0f));
    s.width = 1.3f;
    frame.stroke(path, s);
  }
}

bool place_label_revealed(const MapCanvas& canvas, const MapPlaceKey& key) {
  if (!map_playing(canvas) || !canvas.layout) return true;
  const MapLayout& layout = *canvas.layout;
  const auto it = layout.place_group_index.find(key);
  if (it == layout.place_group_index.end() || it->second >= layout.place_groups.size()) return true;
  bool any = false;
  for (std::size_t i : layout.place_groups[it->second].events) {
    if (i >= layout.events.size()) continue;
    any = true;
    if (event_reveal_progress(canvas, layout.events[i]) >= 1) return true;
  }
  // With no valid event nothing could ever reveal the name, so it shows at once.
  return !any;
}

}  // namespace corvane::ui
