/*
 * Strokes the map's lines: draw_strokes takes the routes where there are any, else the persons'
 * trails, and draw_travelling_segment adds the film's moving heads. Positions are scaled from
 * world units to pixels by the zoom, unwrapped over the world's period, then cut at its seams.
 * Routes are worked out anew at each draw, while trails come as ready pieces from the canvas's
 * cache, which person_line_inks and visible_trail_length index too. route_revealed_length keeps
 * the two route painters apart: the still one stops where the film's earliest leg begins.
 */
#include "gui/views/map/render/strokes.hpp"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <limits>

#include "gui/views/map/order.hpp"
#include "gui/views/map/render/links.hpp"
#include "gui/views/map/render/paths.hpp"
#include "gui/views/map/render/trail_raster.hpp"
#include "gui/views/map/reveal.hpp"

namespace corvane::ui {

namespace {

// The difference is taken in 64 bits and clamped, so month numbers at opposite ends of the range
// give the nearest limit instead of overflowing.
std::int32_t strokes_saturating_sub(std::int32_t a, std::int32_t b) {
  const std::int64_t d = static_cast<std::int64_t>(a) - b;
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(d, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

tk::Rect strokes_grown(tk::Rect r, float m) { return tk::Rect(r.x - m, r.y - m, r.width + 2 * m, r.height + 2 * m); }

void draw_route_strokes(tk::canvas::Frame& frame, const MapPaintContext& ctx) {
  const MapCanvas& canvas = ctx.canvas;
  const MapLayout& layout = *canvas.layout;
  const float z = canvas.zoom;
  const float period = map_wrap_period();
  const float screen_period = period * z;
  // The view is in world units, so a margin of 9.5 pixels is divided by the zoom: at zoom 2 it is
  // 4.75 units.
  const tk::Rect visible = strokes_grown(ctx.view, 9.5f / z);
  const bool has_now = canvas.playback_year.has_value();
  const std::int32_t now = has_now ? month_number(*canvas.playback_year, canvas.playback_month) : 0;
  // A span of 0 counts as one year, which keeps the division by it below defined.
  const float fade_years = canvas.fade_span == 0 ? 1.0f : static_cast<float>(canvas.fade_span);
  for (std::size_t r = 0; r < layout.routes.size(); ++r) {
    const MapRoute& route = layout.routes[r];
    const std::size_t count = route.points.size();
    const std::size_t n = route_revealed_length(canvas, route);
    if (n < 2) continue;
    std::vector<tk::Point> world;
    world.reserve(count);
    for (const RoutePoint& p : route.points) world.push_back({p.x, p.y});
    // The box covers the revealed points alone, though the whole route is scaled and unwrapped
    // afterwards.
    if (!wrapped_bbox(period, std::vector<tk::Point>(world.begin(), world.begin() + static_cast<std::ptrdiff_t>(n)))
             .intersects(visible))
      continue;
    const bool dimmed = ctx.highlighted && *ctx.highlighted != route.person_id;
    const bool never_fades = !has_now || (ctx.highlighted && *ctx.highlighted == route.person_id);
    std::vector<tk::Point> screen;
    screen.reserve(count);
    for (const tk::Point& p : world) screen.push_back({p.x * z, p.y * z});
    screen = unwrap_polyline_longitudes(screen, screen_period);
    const std::vector<float>* bends = r < layout.route_bends.size() ? &layout.route_bends[r] : nullptr;
    const RouteStrokeStyle style = route_stroke_style(route.role);
    for (std::size_t i = 0; i + 1 < n; ++i) {
      float w = style.width;
      tk::Color c = style.color;
      // Segment i runs from point i to i + 1 and starts to age at the date of point i + 2, the
      // next stop. The route's last segment has no such point and stays fresh; testing that first
      // also keeps the index in range. The full count is used, not n, so a stop not yet revealed
      // still gives its date.
      const bool fresh = never_fades || i + 2 >= count ||
                         now < month_number(route.points[i + 2].year, route.points[i + 2].month);
      if (!fresh) {
        const std::int32_t age = strokes_saturating_sub(now, month_number(route.points[i + 2].year,
                                                                           route.points[i + 2].month));
        // The strength k falls in a straight line from 1 to 0.25 over the fade span, then stays
        // there. With a span of 10 years and an age of 60 months it is 1 - 0.75 × 60 / 120 =
        // 0.625.
        const float k = (age == 0 || canvas.fade_off)
                            ? 1.0f
                            : 1 - 0.75f * std::min(static_cast<float>(age) / (fade_years * 12), 1.0f);
        // A focus route also loses its hue, moving towards grey by 1 - k; the others only thin and
        // turn paler.
        if (route.role.kind == MapRole::Kind::Focus) {
          c.r += (1 - k) * (0.45f - c.r);
          c.g += (1 - k) * (0.45f - c.g);
          c.b += (1 - k) * (0.47f - c.b);
        }
        // The part of the width above 1 shrinks: 3 at k = 0.625 becomes 2.25. The min keeps a pen
        // thinner than 1 from being widened by the formula.
        w = std::min(1 + (w - 1) * k, w);
        c.a *= k;
      }
      if (dimmed) c.a *= 0.16f;
      // Bends may be absent or fewer than the segments; a segment without one gets 0.
      const float bend = bends && i < bends->size() ? (*bends)[i] : 0.0f;
      const auto [c1, c2] = route_segment_controls(screen, i, bend);
      const MapCubic cubic{screen[i], c1, c2, screen[i + 1]};
      tk::Stroke s;
      s.color = c;
      s.width = w;
      if (route.dashed) s.dash = {8, 6};
      // The frame is already translated by the view origin, so the seams are counted from 0 here.
      frame.stroke(cubic_path_split_at_seams(0, screen_period, cubic), s);
      // The arrowhead halfway along, in the primary copy of the world.
      const auto [head, tail] = split_cubic_at(cubic, 0.5f);
      const tk::Point m = head[3];
      // After a split the last control before the cut and the first one after it lie on the
      // tangent, so their difference gives the arrowhead's direction.
      const tk::Point d{tail[1].x - head[2].x, tail[1].y - head[2].y};
      // Moves the midpoint by whole periods into [0, period): with a period of 1000, 1250 goes to
      // 250 and -50 to 950. Without wrapping the period is 0 and must not divide.
      const float shift =
          screen_period > 0 ? -static_cast<float>(map_floor_i32(m.x / screen_period)) * screen_period : 0.0f;
      draw_arrowhead(frame, {m.x - d.x + shift, m.y - d.y}, {m.x + shift, m.y}, 0.9f * w, c);
    }
  }
}

// What the kept trails were built from: every point of every line, so
// that a layout changed in place is not mistaken for the one kept.
std::uint64_t person_lines_fingerprint(const std::vector<PersonLine>& lines) {
  // Persons and years are left out: alphas are read from the layout at each draw, so changing them
  // needs no rebuilt pieces.
  std::uint64_t h = 1469598103934665603ull;
  auto add = [&h](std::uint64_t v) { h = (h ^ v) * 1099511628211ull; };
  add(lines.size());
  for (const PersonLine& line : lines) {
    // The count marks where a line ends, so the same points divided otherwise among the lines feed
    // in differently.
    add(line.points.size());
    for (const auto& [x, y] : line.points)
      add(std::uint64_t{std::bit_cast<std::uint32_t>(x)} << 32 | std::bit_cast<std::uint32_t>(y));
  }
  return h;
}

std::shared_ptr<const KeptTrails> build_kept_trails(const std::shared_ptr<const MapLayout>& layout,
                                                    std::uint64_t fingerprint, float z, float period) {
  auto kept = std::make_shared<KeptTrails>();
  kept->layout = layout;
  kept->fingerprint = fingerprint;
  static std::atomic<std::uint64_t> serials{0};
  // One counter serves the whole process, so a rebuilt set has another serial than the one it
  // replaces, even for the same layout and zoom.
  kept->serial = ++serials;
  kept->zoom = z;
  kept->period = period;
  const float screen_period = period * z;
  const std::vector<PersonLine>& lines = layout->person_lines;
  std::vector<tk::Point> pts;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const PersonLine& line = lines[k];
    // Such a line yields no trail, so a trail's index can differ from its line's; the stored k
    // leads back to the line.
    if (line.points.size() < 2) continue;
    pts.clear();
    for (const auto& [x, y] : line.points) pts.push_back({x, y});
    // The box is taken before scaling and stays in world units, while the pieces are in pixels.
    // The trail owns the half-open run of pieces from first to end, and end is filled in once they
    // are added.
    KeptTrails::Trail trail{k, wrapped_bbox(period, pts), static_cast<std::uint32_t>(kept->pieces.size()), 0};
    for (tk::Point& p : pts) p = {p.x * z, p.y * z};
    pts = unwrap_polyline_longitudes(pts, screen_period);
    for (std::size_t i = 0; i + 1 < pts.size(); ++i)
      for (const MapCubic& c : split_cubic_at_wrap_seams({pts[i], pts[i], pts[i + 1], pts[i + 1]}, 0, screen_period))
        kept->pieces.push_back({c[0], c[3]});
    trail.end = static_cast<std::uint32_t>(kept->pieces.size());
    kept->trails.push_back(trail);
  }
  return kept;
}

// The frame's own pixels in its translated coordinates, with room for the
// pen's half width and its antialiasing: a piece wholly beyond them cannot
// touch a pixel of the frame.
struct InkBox {
  float left, top, right, bottom;
  // Compares the piece's bounding box, so a slanting piece that just passes a corner may still
  // count as a hit, but none that touches the box is dropped.
  bool misses(const std::pair<tk::Point, tk::Point>& piece) const {
    const auto& [a, b] = piece;
    return std::max(a.x, b.x) < left || std::min(a.x, b.x) > right || std::max(a.y, b.y) < top ||
           std::min(a.y, b.y) > bottom;
  }
};

InkBox frame_ink_box(const MapPaintContext& ctx) {
  constexpr float kInk = 3;
  const float z = ctx.canvas.zoom;
  return {ctx.view.x * z - kInk, ctx.view.y * z - kInk, (ctx.view.x + ctx.view.width) * z + kInk,
          (ctx.view.y + ctx.view.height) * z + kInk};
}

void draw_person_line_strokes(tk::canvas::Frame& frame, const MapPaintContext& ctx) {
  const MapCanvas& canvas = ctx.canvas;
  const MapLayout& layout = *canvas.layout;
  const std::shared_ptr<const KeptTrails> kept = kept_trails(canvas);
  const tk::Rect visible = strokes_grown(ctx.view, 9.5f / canvas.zoom);
  const InkBox ink = frame_ink_box(ctx);
  for (const KeptTrails::Trail& trail : kept->trails) {
    if (!trail.box.intersects(visible)) continue;
    tk::Path path;
    for (std::uint32_t i = trail.first; i < trail.end; ++i) {
      if (ink.misses(kept->pieces[i])) continue;
      // Each piece starts its own subpath, as its neighbour may have been skipped or lie across a
      // seam. They still go into one stroke per trail, which has a single colour and alpha.
      path.move_to(kept->pieces[i].first);
      path.line_to(kept->pieces[i].second);
    }
    // The trail's box can meet the view while all its pieces miss it.
    if (path.commands().empty()) continue;
    tk::Color color = kPersonLineColor;
    color.a = person_line_alpha(canvas, ctx.highlighted, layout.person_lines[trail.line]);
    tk::Stroke s;
    s.color = color;
    s.width = kPersonLineWidth;
    frame.stroke(path, s);
  }
}

}  // namespace

float person_line_alpha(const MapCanvas& canvas, const std::optional<std::string>& highlighted,
                        const PersonLine& line) {
  const bool own = highlighted && *highlighted == line.person_id;
  float alpha = 0.55f;
  if (canvas.playback_year && !own) {
    // Whole years only, so the alpha steps once a year. A line of 1990 seen in 1995 has 60 months:
    // 0.55 × (1 - 0.75 × 60 / 180) = 0.4125. From 15 years on it stays at 0.1375, and a line of a
    // later year isn't faded.
    const std::int64_t months = (static_cast<std::int64_t>(*canvas.playback_year) - line.year) * 12;
    if (months > 0) alpha = 0.55f * (1 - 0.75f * std::min(static_cast<float>(months) / 180, 1.0f));
  }
  if (highlighted && !own) alpha *= 0.16f;
  return alpha;
}

std::vector<TrailInk> person_line_inks(const MapPaintContext& ctx, const KeptTrails& kept, const TrailRasterArea& area) {
  const MapCanvas& canvas = ctx.canvas;
  const float z = canvas.zoom;
  // The area is in pixels and the trails' boxes in world units, hence the division by the zoom.
  const tk::Rect world(static_cast<float>(area.left / z), static_cast<float>(area.top / z),
                       static_cast<float>(area.width / z), static_cast<float>(area.height / z));
  const tk::Rect visible = strokes_grown(world, 9.5f / z);
  std::vector<TrailInk> inks;
  for (std::size_t k = 0; k < kept.trails.size(); ++k) {
    const KeptTrails::Trail& trail = kept.trails[k];
    if (!trail.box.intersects(visible)) continue;
    const float alpha = person_line_alpha(canvas, ctx.highlighted, canvas.layout->person_lines[trail.line]);
    // The index refers to this kept set's trails, so the inks must be used with the same set. They
    // stay in the order the trails are stroked in.
    inks.push_back({static_cast<std::uint32_t>(k), alpha});
  }
  return inks;
}

double visible_trail_length(const MapPaintContext& ctx, const KeptTrails& kept, const std::vector<TrailInk>& inks) {
  const InkBox ink = frame_ink_box(ctx);
  const double most = std::hypot(ctx.size.width, ctx.size.height);
  double length = 0;
  for (const TrailInk& t : inks) {
    const KeptTrails::Trail& trail = kept.trails[t.trail];
    for (std::uint32_t i = trail.first; i < trail.end; ++i) {
      const auto& [a, b] = kept.pieces[i];
      // A piece that isn't ruled out counts with its whole length, not clipped to the view, up to
      // the diagonal: on 300 × 400 a piece of 2000 adds 500.
      if (!ink.misses(kept.pieces[i])) length += std::min<double>(std::hypot(b.x - a.x, b.y - a.y), most);
    }
  }
  return length;
}

std::shared_ptr<const KeptTrails> kept_trails(const MapCanvas& canvas) {
  const float z = canvas.zoom;
  const float period = map_wrap_period();
  // Hashed on every call, since the layout's pointer alone wouldn't show points changed in place.
  const std::uint64_t fingerprint = person_lines_fingerprint(canvas.layout->person_lines);
  std::shared_ptr<const KeptTrails>& slot = canvas.cache->trails;
  if (!slot || slot->layout != canvas.layout || slot->fingerprint != fingerprint ||
      std::bit_cast<std::uint32_t>(slot->zoom) != std::bit_cast<std::uint32_t>(z) ||
      std::bit_cast<std::uint32_t>(slot->period) != std::bit_cast<std::uint32_t>(period))
    slot = build_kept_trails(canvas.layout, fingerprint, z, period);
  return slot;
}

std::size_t route_revealed_length(const MapCanvas& canvas, const MapRoute& route) {
  if (!map_playing(canvas)) return route.points.size();
  std::optional<std::uint64_t> smallest;
  for (const RouteLeg& leg : canvas.run->legs)
    if (leg.person == route.person_id && (!smallest || leg.segment < *smallest)) smallest = leg.segment;
  if (!smallest) return route.points.size();
  // With legs on segments 3 and 5 the result is 4: points 0 to 3 are shown, and segment 3 is left
  // to the travelling stroke. A person without a leg keeps the whole route.
  return static_cast<std::size_t>(std::min<std::uint64_t>(route.points.size(), *smallest + 1));
}

void draw_travelling_segment(tk::canvas::Frame& frame, const MapPaintContext& ctx) {
  const MapCanvas& canvas = ctx.canvas;
  if (!map_playing(canvas) || !canvas.layout || !(canvas.zoom > 0)) return;
  const MapLayout& layout = *canvas.layout;
  const float z = canvas.zoom;
  const float screen_period = map_wrap_period() * z;
  for (const RouteLeg& leg : canvas.run->legs) {
    std::size_t k = layout.routes.size();
    for (std::size_t r = 0; r < layout.routes.size(); ++r)
      if (layout.routes[r].person_id == leg.person) {
        k = r;
        break;
      }
    if (k == layout.routes.size()) continue;
    const MapRoute& route = layout.routes[k];
    const std::uint64_t i = leg.segment;
    if (!(i + 1 < route.points.size())) continue;
    const auto progress = plan_step_progress(canvas.run->legs, leg.person, i, *canvas.film_time);
    if (!progress) continue;
    const std::vector<float>* bends = k < layout.route_bends.size() ? &layout.route_bends[k] : nullptr;
    const float bend = bends && i < bends->size() ? (*bends)[i] : 0.0f;
    RouteStrokeStyle style = route_stroke_style(route.role);
    // The moving segment of a focus route gets a red of its own unless its person is highlighted;
    // dimming comes after, so it applies to this colour too.
    if (route.role.kind == MapRole::Kind::Focus && !(ctx.highlighted && *ctx.highlighted == route.person_id))
      style.color = {0.86f, 0.16f, 0.14f, 0.95f};
    if (ctx.highlighted && *ctx.highlighted != route.person_id) style.color.a *= 0.16f;
    std::vector<tk::Point> screen;
    screen.reserve(route.points.size());
    // This frame isn't translated, so the origin is added to the points and the seams below are
    // counted from it.
    for (const RoutePoint& p : route.points) screen.push_back({p.x * z + ctx.origin.x, p.y * z + ctx.origin.y});
    screen = unwrap_polyline_longitudes(screen, screen_period);
    const float e = map_smooth(*progress);
    const RouteSegmentSplit cut = split_route_segment(screen, static_cast<std::size_t>(i), e, bend);
    tk::Stroke s;
    s.color = style.color;
    s.width = style.width;
    if (route.dashed) s.dash = {8, 6};
    frame.stroke(cubic_path_split_at_seams(ctx.origin.x, screen_period, {screen[i], cut.q0, cut.r0, cut.s}), s);
    // The head points along the curve: B − (R − Q2).
    tk::Point tail{cut.s.x - (cut.r1.x - cut.r0.x), cut.s.y - (cut.r1.y - cut.r0.y)};
    tk::Point tip = cut.s;
    if (screen_period > 0) {
      // The tip alone decides the shift, and the tail moves with it so the direction holds. With
      // origin 100 and period 1000, a tip at 2350 moves by 2000 to 350.
      const float shift = static_cast<float>(map_floor_i32((tip.x - ctx.origin.x) / screen_period)) * screen_period;
      tail.x -= shift;
      tip.x -= shift;
    }
    draw_arrowhead(frame, tail, tip, style.width, style.color);
  }
}

void draw_strokes(tk::canvas::Frame& frame, const MapPaintContext& ctx) {
  // Written as a negation so that a NaN zoom is turned away along with 0 and below; the painters
  // divide by it.
  if (!ctx.canvas.layout || !(ctx.canvas.zoom > 0)) return;
  if (ctx.has_routes) draw_route_strokes(frame, ctx);
  else draw_person_line_strokes(frame, ctx);
}

}  // namespace corvane::ui
