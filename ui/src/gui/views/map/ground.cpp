#include "gui/views/map/ground.hpp"

#include <algorithm>
#include <cmath>

#include "places/world_tables.hpp"

namespace corvane::ui {

namespace {

constexpr float kGroundPeriod = 2000;

tk::Point ground_world_of(const LatLon& p) {
  return {static_cast<float>((p.lon + 180) / 360 * 2000), static_cast<float>((90 - p.lat) / 180 * 1000)};
}

// Sutherland-Hodgman against one vertical edge: keep x >= edge (keep_right)
// or x <= edge.
WorldRing ground_clip_edge(const WorldRing& in, float edge, bool keep_right) {
  WorldRing out;
  if (in.empty()) return out;
  auto inside = [&](tk::Point p) { return keep_right ? p.x >= edge : p.x <= edge; };
  for (std::size_t i = 0; i < in.size(); ++i) {
    const tk::Point a = in[i];
    const tk::Point b = in[(i + 1) % in.size()];
    const bool ia = inside(a), ib = inside(b);
    if (ia) out.push_back(a);
    if (ia != ib) {
      const float t = (edge - a.x) / (b.x - a.x);
      out.push_back({edge, a.y + (b.y - a.y) * t});
    }
  }
  return out;
}

}  // namespace

std::vector<WorldRing> cut_area_ring(const corvane::Ring& ring) {
  std::vector<WorldRing> out;
  if (ring.size() < 3) return out;
  // Unwrap: each point follows its predecessor the short way round.
  WorldRing open;
  open.reserve(ring.size() + 2);
  open.push_back(ground_world_of(ring.front()));
  int crossings = 0;
  for (std::size_t i = 1; i < ring.size(); ++i) {
    tk::Point p = ground_world_of(ring[i]);
    const float raw = ground_world_of(ring[i - 1]).x;
    if (std::abs(p.x - raw) > kGroundPeriod / 2) ++crossings;
    const float prev = open.back().x;
    p.x += std::round((prev - p.x) / kGroundPeriod) * kGroundPeriod;
    open.push_back(p);
  }
  {
    const float first = ground_world_of(ring.front()).x;
    if (std::abs(ground_world_of(ring.back()).x - first) > kGroundPeriod / 2) ++crossings;
  }
  if (crossings % 2 == 1) {
    // Round a pole: close along the world's edge on the pole's side.
    const float pole = ground_world_of(ring.front()).y > 500 ? 1000.0f : 0.0f;
    const tk::Point last = open.back();
    open.push_back({last.x, pole});
    open.push_back({open.front().x, pole});
  } else if (crossings == 0) {
    out.push_back(std::move(open));
    return out;
  }
  float lo = open.front().x, hi = lo;
  for (const tk::Point& p : open) lo = std::min(lo, p.x), hi = std::max(hi, p.x);
  const int k0 = static_cast<int>(std::floor(lo / kGroundPeriod));
  const int k1 = static_cast<int>(std::floor(hi / kGroundPeriod));
  for (int k = k0; k <= k1; ++k) {
    WorldRing shifted = open;
    for (tk::Point& p : shifted) p.x -= static_cast<float>(k) * kGroundPeriod;
    WorldRing piece = ground_clip_edge(ground_clip_edge(shifted, 0, true), kGroundPeriod, false);
    if (piece.size() >= 3) out.push_back(std::move(piece));
  }
  return out;
}

const std::vector<GroundShape>& builtin_ground() {
  static const std::vector<GroundShape> shapes = [] {
    std::vector<GroundShape> all;
    for (const corvane::Ring& ring : builtin_country_shapes())
      for (WorldRing& piece : cut_area_ring(ring)) {
        float x0 = piece.front().x, x1 = x0, y0 = piece.front().y, y1 = y0;
        for (const tk::Point& p : piece) {
          x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
          y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        }
        all.push_back({std::move(piece), tk::Rect(x0, y0, x1 - x0, y1 - y0)});
      }
    return all;
  }();
  return shapes;
}

bool world_ring_holds(const WorldRing& ring, tk::Point q) {
  bool in = false;
  for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    const tk::Point a = ring[j], b = ring[i];
    if ((q.y < a.y) != (q.y < b.y) && q.x < a.x + (q.y - a.y) * (b.x - a.x) / (b.y - a.y)) in = !in;
  }
  return in;
}

bool ground_at(tk::Point world) {
  for (const GroundShape& s : builtin_ground()) {
    const tk::Rect& b = s.box;
    if (world.x < b.x || world.x > b.right() || world.y < b.y || world.y > b.y + b.height) continue;
    if (world_ring_holds(s.ring, world)) return true;
  }
  return false;
}

}  // namespace corvane::ui
