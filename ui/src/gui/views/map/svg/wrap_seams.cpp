#include "gui/views/map/svg/wrap_seams.hpp"

#include <cmath>
#include <cstdint>
#include <limits>

namespace corvane::ui {

std::int32_t wrap_cell(float x, float a, float u) {
  const float f = std::floor((x - a) / u);
  if (std::isnan(f)) return 0;
  if (f > 2147483520.0f) return std::numeric_limits<std::int32_t>::max();
  if (f < -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(f);
}

namespace {

tk::Point seam_lerp(tk::Point p, tk::Point q, float t) { return {p.x + t * (q.x - p.x), p.y + t * (q.y - p.y)}; }

float cubic_x(const Cubic& c, float t) {
  const tk::Point q1 = seam_lerp(c[0], c[1], t), q2 = seam_lerp(c[1], c[2], t), q3 = seam_lerp(c[2], c[3], t);
  return seam_lerp(seam_lerp(q1, q2, t), seam_lerp(q2, q3, t), t).x;
}

Cubic shifted(Cubic c, float d) {
  for (tk::Point& p : c) p.x += d;
  return c;
}

bool near(tk::Point a, tk::Point b) { return std::abs(a.x - b.x) < 0.001f && std::abs(a.y - b.y) < 0.001f; }

}  // namespace

std::vector<Cubic> split_cubic_at_wrap_seams(const Cubic& input, float a, float u) {
  std::int32_t w = 0, v = 0;
  if (u > 0) w = wrap_cell(input[0].x, a, u), v = wrap_cell(input[3].x, a, u);
  std::vector<Cubic> out;
  Cubic cur = input;
  while (w != v && out.size() < 3) {
    const float d = -static_cast<float>(w) * u;
    const float e = v > w ? static_cast<float>(w + 1) * u + a : static_cast<float>(w) * u + a;
    float lo = 0, hi = 1;
    const bool start_below = cur[0].x < e;
    for (int i = 0; i < 32; ++i) {
      const float m = (lo + hi) * 0.5f;
      if ((cubic_x(cur, m) < e) == start_below) lo = m;
      else hi = m;
    }
    const float t = (lo + hi) * 0.5f;
    const tk::Point q1 = seam_lerp(cur[0], cur[1], t), q2 = seam_lerp(cur[1], cur[2], t),
                    q3 = seam_lerp(cur[2], cur[3], t);
    const tk::Point r1 = seam_lerp(q1, q2, t), r2 = seam_lerp(q2, q3, t);
    const tk::Point s = seam_lerp(r1, r2, t);
    if (near(s, cur[3])) break;
    if (!near(s, cur[0])) out.push_back(shifted({cur[0], q1, r1, s}, d));
    w += v > w ? 1 : -1;
    cur = {s, r2, q3, cur[3]};
  }
  out.push_back(shifted(cur, -static_cast<float>(w) * u));
  return out;
}

std::vector<Segment> wrap_split_segments(const std::vector<tk::Point>& line, float a, float u) {
  std::vector<Segment> out;
  for (std::size_t i = 1; i < line.size(); ++i)
    for (const Cubic& c : split_cubic_at_wrap_seams({line[i - 1], line[i - 1], line[i], line[i]}, a, u))
      out.emplace_back(c[0], c[3]);
  return out;
}

std::vector<tk::Point> unwrap_polyline_longitudes(const std::vector<tk::Point>& line, float period) {
  std::vector<tk::Point> out = line;
  if (period <= 0) return out;
  for (std::size_t i = 1; i < out.size(); ++i)
    out[i].x = line[i].x - std::round((line[i].x - out[i - 1].x) / period) * period;
  return out;
}

}  // namespace corvane::ui
