/*
 * Computes the map's curves and fits them to a world that repeats sideways. Unwrapping makes a
 * polyline continuous, which may carry x outside the primary period; the seam cutter goes the
 * other way and brings the pieces of a cubic back into one period. Finding a point on a cubic,
 * searching for a seam and cutting there all rest on the same split by repeated interpolation. The
 * functions keep no state between calls.
 */
#include "gui/views/map/render/paths.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace corvane::ui {

namespace {

tk::Point paths_lerp(tk::Point a, tk::Point b, float t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }
float paths_length(tk::Point a, tk::Point b) { return std::hypot(b.x - a.x, b.y - a.y); }

}  // namespace

std::vector<tk::Point> unwrap_polyline_longitudes(const std::vector<tk::Point>& points, float period) {
  std::vector<tk::Point> out;
  out.reserve(points.size());
  for (const tk::Point& p : points) {
    if (out.empty() || !(period > 0)) {
      out.push_back(p);
      continue;
    }
    // Measured from the point already shifted, so shifts carry on along the line: with period
    // 2000, 1900, 100, 300 becomes 1900, 2100, 2300.
    const float prev = out.back().x;
    out.push_back({p.x - std::round((p.x - prev) / period) * period, p.y});
  }
  return out;
}

std::pair<tk::Point, tk::Point> route_segment_controls(const std::vector<tk::Point>& points, std::size_t k,
                                                       float bend) {
  const std::size_t n = points.size();
  // Nothing checks k here: point k + 1 must exist. At either end of the line the missing neighbour
  // is replaced by the end point itself.
  const tk::Point p0 = points[k == 0 ? 0 : k - 1], p1 = points[k], p2 = points[k + 1];
  const tk::Point p3 = points[std::min(k + 2, n - 1)];
  // Centripetal spacing is the square root of each distance. The floor prevents division by zero
  // where points coincide, as they do by construction at both ends of the line.
  const float t01 = std::max(std::sqrt(paths_length(p0, p1)), 0.0001f);
  const float t12 = std::max(std::sqrt(paths_length(p1, p2)), 0.0001f);
  const float t23 = std::max(std::sqrt(paths_length(p2, p3)), 0.0001f);
  // The tangent at p1, scaled to this segment. On the first segment p0 equals p1 and the terms
  // nearly cancel: for a chord of 100 about 0.001 is left, so c1 stays almost on p1.
  const tk::Point m1 = {t12 * ((p1.x - p0.x) / t01 - (p2.x - p0.x) / (t01 + t12) + (p2.x - p1.x) / t12),
                        t12 * ((p1.y - p0.y) / t01 - (p2.y - p0.y) / (t01 + t12) + (p2.y - p1.y) / t12)};
  const tk::Point m2 = {t12 * ((p2.x - p1.x) / t12 - (p3.x - p1.x) / (t12 + t23) + (p3.x - p2.x) / t23),
                        t12 * ((p2.y - p1.y) / t12 - (p3.y - p1.y) / (t12 + t23) + (p3.y - p2.y) / t23)};
  tk::Point c1{p1.x + m1.x / 3, p1.y + m1.y / 3};
  tk::Point c2{p2.x - m2.x / 3, p2.y - m2.y / 3};
  const float len = paths_length(p1, p2);
  // A chord this short has no usable direction to bow away from. At its middle a cubic gives the
  // two inner controls 3/8 each, 0.75 together, so a bend of 6 moves them by 8 and the middle by
  // 6.
  if (bend != 0 && len >= 0.001f) {
    const float nx = -(p2.y - p1.y) / len * bend / 0.75f, ny = (p2.x - p1.x) / len * bend / 0.75f;
    c1 = {c1.x + nx, c1.y + ny};
    c2 = {c2.x + nx, c2.y + ny};
  }
  return {c1, c2};
}

RouteSegmentSplit split_route_segment(const std::vector<tk::Point>& points, std::size_t k, float t, float bend) {
  // The controls come from the whole segment, bend included, so a partly drawn segment lies
  // exactly on the full curve.
  const auto [c1, c2] = route_segment_controls(points, k, bend);
  const tk::Point p1 = points[k], p2 = points[k + 1];
  const tk::Point q0 = paths_lerp(p1, c1, t), q1 = paths_lerp(c1, c2, t), q2 = paths_lerp(c2, p2, t);
  const tk::Point r0 = paths_lerp(q0, q1, t), r1 = paths_lerp(q1, q2, t);
  return {q0, r0, paths_lerp(r0, r1, t), r1};
}

std::int32_t map_floor_i32(float v) {
  if (std::isnan(v)) return 0;
  const float f = std::floor(v);
  // The largest 32-bit integer is not a float; the constant rounds up to 2147483648. Both tests
  // must precede the cast, which is undefined outside the integer's range.
  if (f >= 2147483647.0f) return std::numeric_limits<std::int32_t>::max();
  if (f <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(f);
}

std::int32_t map_float_order(float f) {
  const auto bits = std::bit_cast<std::int32_t>(f);
  // For a negative float the shift yields a mask of all bits but the sign, which reverses the
  // order of magnitudes; −0 becomes −1, just below +0 at 0.
  return bits ^ static_cast<std::int32_t>(static_cast<std::uint32_t>(bits >> 31) >> 1);
}

bool map_within(const tk::Rect& r, float margin, float x, float y) {
  return x >= r.x - margin && x <= r.x + r.width + margin && y >= r.y - margin && y <= r.y + r.height + margin;
}

void map_text(tk::canvas::Frame& frame, std::string text, tk::Point at, float size, tk::Color color,
              tk::Alignment align_x, tk::Alignment align_y) {
  tk::canvas::Text t;
  t.content = std::move(text);
  t.position = at;
  t.color = color;
  t.size = size;
  t.line_height = tk::LineHeight::factor(1.2f);
  t.align_x = align_x;
  t.align_y = align_y;
  frame.fill_text(std::move(t));
}

float map_smooth(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  // The slope is zero at both ends, so motion starts and stops gently: 0.25 gives 0.156, 0.5 gives
  // 0.5.
  return (3 - 2 * t) * t * t;
}

tk::Point cubic_point_at(const MapCubic& c, float t) { return split_cubic_at(c, t).first[3]; }

std::pair<MapCubic, MapCubic> split_cubic_at(const MapCubic& c, float t) {
  const tk::Point a = paths_lerp(c[0], c[1], t), b = paths_lerp(c[1], c[2], t), d = paths_lerp(c[2], c[3], t);
  const tk::Point e = paths_lerp(a, b, t), f = paths_lerp(b, d, t);
  const tk::Point m = paths_lerp(e, f, t);
  // Both halves hold the same point m, so they meet without a gap.
  return {MapCubic{c[0], a, e, m}, MapCubic{m, f, d, c[3]}};
}

std::vector<MapCubic> split_cubic_at_wrap_seams(const MapCubic& cubic, float offset, float period) {
  if (!(period > 0)) return {cubic};
  const float x0 = cubic[0].x, x1 = cubic[3].x;
  // The seams strictly between the end points, in the direction of travel.
  std::vector<float> seams;
  // Only the end points are looked at: a curve that bulges over a seam and comes back is not cut
  // there.
  const float lo = std::min(x0, x1), hi = std::max(x0, x1);
  if (std::isfinite(lo) && std::isfinite(hi)) {
    for (float k = std::floor((lo - offset) / period) + 1; seams.size() < 3; ++k) {
      const float s = offset + k * period;
      if (!(s < hi)) break;
      if (s > lo) seams.push_back(s);
    }
  }
  // Travelling left, the higher seam is met first; the cuts must come in rising order of the
  // parameter.
  if (x1 < x0) std::reverse(seams.begin(), seams.end());
  // Parameters of the crossings, found by bisection on x.
  std::vector<float> cuts;
  float from = 0;
  for (float s : seams) {
    // Starting from the previous cut keeps the cuts in order. The lower bound moves up while the
    // curve is still on the start's side of the seam.
    float a = from, b = 1;
    const bool rising = x1 > x0;
    for (int i = 0; i < 32; ++i) {
      const float m = (a + b) / 2;
      const float x = cubic_point_at(cubic, m).x;
      if ((x < s) == rising) a = m;
      else b = m;
    }
    cuts.push_back((a + b) / 2);
    from = cuts.back();
  }
  std::vector<MapCubic> pieces;
  MapCubic rest = cubic;
  float done = 0;
  for (float t : cuts) {
    // The cuts are parameters of the whole cubic, while `rest` covers only what follows `done`.
    // After a cut at 0.25, one at 0.5 lies at 0.25 / 0.75 = 1/3 of the rest.
    const float local = done < 1 ? (t - done) / (1 - done) : 0;
    auto [head, tail] = split_cubic_at(rest, std::clamp(local, 0.0f, 1.0f));
    pieces.push_back(head);
    rest = tail;
    done = t;
  }
  pieces.push_back(rest);
  auto short_piece = [](const MapCubic& c) { return paths_length(c[0], c[3]) < 0.001f; };
  // An end that lies almost on a seam leaves a sliver; at least one piece is kept.
  if (pieces.size() > 1 && short_piece(pieces.back())) pieces.pop_back();
  if (pieces.size() > 1 && short_piece(pieces.front())) pieces.erase(pieces.begin());
  for (MapCubic& c : pieces) {
    // The start of the piece: its midpoint decides, so that a piece that
    // starts right on a seam lands on the side it runs into.
    const float mid = cubic_point_at(c, 0.5f).x;
    const float shift = std::floor((mid - offset) / period) * period;
    if (shift != 0 && std::isfinite(shift))
      for (tk::Point& p : c) p.x -= shift;
  }
  return pieces;
}

}  // namespace corvane::ui
