#include "gui/views/map/basemap/shapes.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <compare>
#include <numeric>
#include <optional>
#include <utility>

namespace corvane::ui {

tk::Point project_point(double lat, double lon, tk::Size world) {
  const float la = static_cast<float>(lat);
  const float lo = static_cast<float>(lon);
  return {(lo + 180.0f) / 360.0f * world.width, (90.0f - la) / 180.0f * world.height};
}

tk::Point Equirectangular::project(double lat, double lon) const {
  return project_point(lat, lon, {world_w_, world_h_});
}

LatLon Equirectangular::unproject(float x, float y) const {
  const float lon = x / world_w_ * 360.0f - 180.0f;
  const float lat = 90.0f - y / world_h_ * 180.0f;
  return {static_cast<double>(lat), static_cast<double>(lon)};
}

RingBox ring_box(const WorldRing& ring) {
  RingBox b = kEmptyRingBox;
  // Written as "take when smaller": a NaN compares false and is never taken.
  for (const tk::Point& p : ring) {
    if (p.x < b[0]) b[0] = p.x;
    if (p.y < b[1]) b[1] = p.y;
    if (p.x > b[2]) b[2] = p.x;
    if (p.y > b[3]) b[3] = p.y;
  }
  return b;
}

ShapeSet ring_bounds(std::vector<WorldRing> rings) {
  ShapeSet set;
  set.bounds.reserve(rings.size());
  for (const WorldRing& r : rings) set.bounds.push_back(ring_box(r));
  set.rings = std::move(rings);
  return set;
}

ShapeSet project_rings(const std::vector<Ring>& rings, tk::Size world) {
  std::vector<WorldRing> out;
  out.reserve(rings.size());
  for (const Ring& ring : rings) {
    WorldRing& w = out.emplace_back();
    w.reserve(ring.size());
    for (const LatLon& p : ring) w.push_back(project_point(p.lat, p.lon, world));
  }
  return ring_bounds(std::move(out));
}

namespace {

constexpr float kShapesPeriod = kWorldW;

}  // namespace

namespace {

// One cut of a ring by a line where the coordinate Along equals edge; the
// other coordinate of each crossing is interpolated along its edge.
template <float tk::Point::*Along, float tk::Point::*Across>
WorldRing clip_ring_at(const WorldRing& in, float edge, bool keep_high) {
  WorldRing out;
  if (in.empty()) return out;
  auto inside = [&](tk::Point p) { return keep_high ? p.*Along >= edge : p.*Along <= edge; };
  for (std::size_t i = 0; i < in.size(); ++i) {
    const tk::Point a = in[i];
    const tk::Point b = in[(i + 1) % in.size()];
    const bool ia = inside(a), ib = inside(b);
    if (ia) out.push_back(a);
    if (ia != ib) {
      const float t = (edge - a.*Along) / (b.*Along - a.*Along);
      tk::Point cut;
      cut.*Along = edge;
      cut.*Across = a.*Across + (b.*Across - a.*Across) * t;
      out.push_back(cut);
    }
  }
  return out;
}

}  // namespace

WorldRing clip_ring_at_x(const WorldRing& in, float edge, bool keep_right) {
  return clip_ring_at<&tk::Point::x, &tk::Point::y>(in, edge, keep_right);
}

WorldRing clip_ring_at_y(const WorldRing& in, float edge, bool keep_below) {
  return clip_ring_at<&tk::Point::y, &tk::Point::x>(in, edge, keep_below);
}

std::vector<WorldRing> cut_area_ring(const Ring& ring) {
  std::vector<WorldRing> out;
  if (ring.size() < 3) return out;
  WorldRing raw;
  raw.reserve(ring.size());
  for (const LatLon& p : ring) raw.push_back(project_point(p.lat, p.lon));
  // Unwrap: each point follows its predecessor the short way round.
  WorldRing open;
  open.reserve(raw.size() + 2);
  open.push_back(raw.front());
  int crossings = 0;
  for (std::size_t i = 1; i < raw.size(); ++i) {
    tk::Point p = raw[i];
    if (std::abs(p.x - raw[i - 1].x) > kShapesPeriod / 2) ++crossings;
    const float prev = open.back().x;
    p.x += std::round((prev - p.x) / kShapesPeriod) * kShapesPeriod;
    open.push_back(p);
  }
  if (std::abs(raw.back().x - raw.front().x) > kShapesPeriod / 2) ++crossings;
  if (crossings == 0) {
    out.push_back(std::move(raw));
    return out;
  }
  if (crossings % 2 == 1) {
    // Round a pole: close along the world's edge on the pole's side.
    const float pole = raw.front().y > kWorldH / 2 ? kWorldH : 0.0f;
    const tk::Point last = open.back();
    open.push_back({last.x, pole});
    open.push_back({open.front().x, pole});
  }
  float lo = open.front().x, hi = lo;
  for (const tk::Point& p : open) lo = std::min(lo, p.x), hi = std::max(hi, p.x);
  const int k0 = static_cast<int>(std::floor(lo / kShapesPeriod));
  const int k1 = static_cast<int>(std::floor(hi / kShapesPeriod));
  for (int k = k0; k <= k1; ++k) {
    WorldRing shifted = open;
    for (tk::Point& p : shifted) p.x -= static_cast<float>(k) * kShapesPeriod;
    WorldRing piece = clip_ring_at_x(clip_ring_at_x(shifted, 0, true), kShapesPeriod, false);
    if (piece.size() >= 3) out.push_back(std::move(piece));
  }
  return out;
}

ShapeSet project_area_rings(const std::vector<Ring>& rings) {
  std::vector<WorldRing> out;
  out.reserve(rings.size());
  for (const Ring& ring : rings)
    for (WorldRing& piece : cut_area_ring(ring)) out.push_back(std::move(piece));
  return ring_bounds(std::move(out));
}

namespace {

// A point by its bits (minus zero as zero): equal coordinates, equal keys.
std::uint64_t outline_point_key(tk::Point p) {
  return std::uint64_t{std::bit_cast<std::uint32_t>(p.x + 0.0f)} << 32 | std::bit_cast<std::uint32_t>(p.y + 0.0f);
}

struct OutlineEdge {
  std::uint64_t from, to;
  std::uint32_t index;  // in the input's order, edges of a ring one after another
};

}  // namespace

LandOutline merged_ring_outline(const ShapeSet& set) {
  LandOutline result;
  std::vector<tk::Point> points;  // every edge's start point, by edge index
  std::vector<OutlineEdge> edges;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> edge_of;  // ring and point of each edge
  result.inner_edges.resize(set.rings.size());
  for (std::size_t r = 0; r < set.rings.size(); ++r) {
    const WorldRing& ring = set.rings[r];
    result.inner_edges[r].assign(ring.size(), true);
    if (ring.size() < 2) continue;
    for (std::size_t i = 0; i < ring.size(); ++i) {
      const tk::Point a = ring[i], b = ring[(i + 1) % ring.size()];
      const std::uint64_t ka = outline_point_key(a), kb = outline_point_key(b);
      if (ka == kb) continue;
      edges.push_back({ka, kb, static_cast<std::uint32_t>(points.size())});
      edge_of.emplace_back(static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(i));
      points.push_back(a);
    }
  }
  // Pair each edge with one running the other way: sorted by the unordered
  // pair of ends, a group holds both directions of one segment.
  std::vector<std::uint32_t> order(edges.size());
  std::iota(order.begin(), order.end(), std::uint32_t{0});
  const auto low = [&](const OutlineEdge& e) { return std::min(e.from, e.to); };
  const auto high = [&](const OutlineEdge& e) { return std::max(e.from, e.to); };
  std::sort(order.begin(), order.end(), [&](std::uint32_t x, std::uint32_t y) {
    const OutlineEdge &a = edges[x], &b = edges[y];
    if (low(a) != low(b)) return low(a) < low(b);
    if (high(a) != high(b)) return high(a) < high(b);
    return x < y;
  });
  std::vector<char> kept(edges.size(), 1);
  for (std::size_t g = 0; g < order.size();) {
    std::size_t end = g + 1;
    while (end < order.size() && low(edges[order[end]]) == low(edges[order[g]]) &&
           high(edges[order[end]]) == high(edges[order[g]]))
      ++end;
    // The k-th edge one way cancels the k-th the other way.
    std::size_t up = g, down = g;
    const auto is_up = [&](std::size_t k) { return edges[order[k]].from < edges[order[k]].to; };
    for (;;) {
      while (up < end && !is_up(up)) ++up;
      while (down < end && is_up(down)) ++down;
      if (up == end || down == end) break;
      kept[order[up++]] = 0;
      kept[order[down++]] = 0;
    }
    g = end;
  }
  for (std::size_t e = 0; e < edges.size(); ++e)
    if (kept[e]) result.inner_edges[edge_of[e].first][edge_of[e].second] = false;
  // Chain what is left: the edges leaving each point, in input order. Every
  // point is left as often as it is reached, so a walk ends where it began.
  std::vector<std::uint32_t> leaving;
  for (std::uint32_t i = 0; i < edges.size(); ++i)
    if (kept[i]) leaving.push_back(i);
  std::stable_sort(leaving.begin(), leaving.end(),
                   [&](std::uint32_t x, std::uint32_t y) { return edges[x].from < edges[y].from; });
  const auto next_leaving = [&](std::uint64_t from, std::uint32_t after) -> std::optional<std::uint32_t> {
    // The input's next edge when it is left, else the first unused one.
    if (after + 1 < edges.size() && kept[after + 1] && edges[after + 1].from == from) return after + 1;
    auto it = std::lower_bound(leaving.begin(), leaving.end(), from,
                               [&](std::uint32_t e, std::uint64_t k) { return edges[e].from < k; });
    for (; it != leaving.end() && edges[*it].from == from; ++it)
      if (kept[*it]) return *it;
    return std::nullopt;
  };
  std::vector<WorldRing> rings;
  for (std::uint32_t first = 0; first < edges.size(); ++first) {
    if (!kept[first]) continue;
    WorldRing& ring = rings.emplace_back();
    const std::uint64_t start = edges[first].from;
    std::uint32_t at = first;
    for (;;) {
      kept[at] = 0;
      ring.push_back(points[at]);
      const std::uint64_t to = edges[at].to;
      if (to == start) break;
      const std::optional<std::uint32_t> next = next_leaving(to, at);
      if (!next) break;  // not reached for closed rings
      at = *next;
    }
    ring.push_back(ring.front());
  }
  result.outline = ring_bounds(std::move(rings));
  return result;
}

std::vector<MapLabel> layout_area_labels(const std::vector<BasemapFeature>& sources, tk::Size world) {
  std::vector<std::size_t> order(sources.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // Total order on the area (a NaN sorts as std::strong_order puts it), so
  // the sort never drops or shuffles a source.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return std::strong_order(sources[a].area, sources[b].area) > 0;
  });
  std::vector<MapLabel> labels(sources.size());
  for (std::size_t j = 0; j < order.size(); ++j) {
    const BasemapFeature& src = sources[order[j]];
    MapLabel& l = labels[order[j]];
    l.name = src.name;
    l.pos = project_point(src.anchor.lat, src.anchor.lon, world);
    if (j < 8) l.tier = 1, l.min_zoom = 0.0f;
    else if (j < 25) l.tier = 3, l.min_zoom = 3.0f;
    else if (j < 70) l.tier = 6, l.min_zoom = 8.0f;
    else l.tier = 10, l.min_zoom = 25.0f;
  }
  return labels;
}

}  // namespace corvane::ui
