/*
 * Keeps crowded events and shared route segments apart on the map. An event's rank in its cell,
 * recorded or found by scanning, goes through one spiral formula, so both ways agree when the
 * ranks do. Bends take two passes: segments are grouped by their end points regardless of
 * direction, then each group hands out alternating bends by arrival month.
 */
#include "gui/views/map/spread.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <tuple>
#include <unordered_map>

#include "gui/views/map/layout.hpp"
#include "gui/views/map/order.hpp"

namespace corvane::ui {

// The radius grows with the square root of n, which keeps the density even: rank 1 lies 0.06 out,
// rank 4 lies 0.12. The turn per rank is the golden angle, about 137.5 degrees, so neighbours do
// not line up in spokes.
std::pair<float, float> sunflower_offset_of_rank(std::size_t n) {
  if (n == 0) return {0.0f, 0.0f};
  const float r = std::sqrt(static_cast<float>(n)) * 0.06f;
  const float theta = static_cast<float>(n) * 2.3999631f;
  return {r * std::cos(theta), r * std::sin(theta)};
}

std::pair<float, float> spread_event_position(const DrawEvent& ev, bool points_at_places) {
  if (points_at_places) return {ev.x, ev.y};
  const auto [dx, dy] = sunflower_offset_of_rank(ev.cell_rank);
  return {ev.x + dx, ev.y + dy};
}

// The rank is the entry's position in the cell's list, so the list's order decides the spot; an
// unknown cell or entry gives no offset.
std::pair<float, float> sunflower_offset_by_scan(const MapGeometry& geometry, std::size_t d, std::size_t e, float x,
                                                 float y) {
  auto cell = geometry.occupancy.find(occupancy_cell_of(x, y));
  if (cell == geometry.occupancy.end()) return {0.0f, 0.0f};
  auto it = std::find(cell->second.begin(), cell->second.end(), OccupancyEntry{d, e});
  if (it == cell->second.end()) return {0.0f, 0.0f};
  return sunflower_offset_of_rank(static_cast<std::size_t>(it - cell->second.begin()));
}

namespace {

using BendPoint = std::pair<std::int64_t, std::int64_t>;

// The smaller end point is stored as a, so both directions of travel meet in one group.
struct BendSegmentKey {
  BendPoint a;
  BendPoint b;
  bool operator==(const BendSegmentKey&) const = default;
};
struct BendSegmentKeyHash {
  std::size_t operator()(const BendSegmentKey& k) const noexcept {
    std::size_t h = std::hash<std::int64_t>{}(k.a.first);
    for (std::int64_t v : {k.a.second, k.b.first, k.b.second}) h = h * 1000003u ^ std::hash<std::int64_t>{}(v);
    return h;
  }
};
struct BendSegmentEntry {
  std::string_view person;
  std::size_t route = 0;
  std::size_t segment = 0;
  std::int32_t moment = 0;
  bool forward = true;
};

}  // namespace

std::vector<std::vector<float>> route_bends(const std::vector<MapRoute>& routes) {
  std::vector<std::vector<float>> bends(routes.size());
  // Groups keep the order of their first segment, so the result never
  // depends on the hash map's order (they write disjoint slots anyway).
  std::unordered_map<BendSegmentKey, std::size_t, BendSegmentKeyHash> group_of;
  std::vector<std::vector<BendSegmentEntry>> groups;
  for (std::size_t r = 0; r < routes.size(); ++r) {
    const std::vector<RoutePoint>& pts = routes[r].points;
    // The size check keeps the unsigned subtraction from wrapping on a route without points.
    bends[r].assign(pts.size() > 1 ? pts.size() - 1 : 0, 0.0f);
    for (std::size_t s = 0; s + 1 < pts.size(); ++s) {
      const BendPoint p{saturating_round(pts[s].x, 1024), saturating_round(pts[s].y, 1024)};
      const BendPoint q{saturating_round(pts[s + 1].x, 1024), saturating_round(pts[s + 1].y, 1024)};
      // Ends that round to the same point have no direction to bend from and keep 0.
      if (p == q) continue;
      const bool forward = p < q;
      const BendSegmentKey key = forward ? BendSegmentKey{p, q} : BendSegmentKey{q, p};
      auto [it, fresh] = group_of.try_emplace(key, groups.size());
      if (fresh) groups.emplace_back();
      groups[it->second].push_back(
          {routes[r].person_id, r, s, month_number(pts[s + 1].year, pts[s + 1].month), forward});
    }
  }
  for (std::vector<BendSegmentEntry>& group : groups) {
    if (group.size() < 2) continue;
    // Ties beyond month, person and segment keep route order, so equal input gives equal bends.
    std::stable_sort(group.begin(), group.end(), [](const BendSegmentEntry& a, const BendSegmentEntry& b) {
      return std::tie(a.moment, a.person, a.segment) < std::tie(b.moment, b.person, b.segment);
    });
    for (std::size_t t = 0; t < group.size(); ++t) {
      // Ranks 0, 1, 2, 3, 4 give 0, 10, -10, 20, -20.
      float value = static_cast<float>((t / 2 + t % 2) * 10);
      if (t % 2 == 0) value = -value;
      // The sign counts from a to b, so rank 1 travelled from b to a gets -10.
      if (!group[t].forward) value = -value;
      if (value == 0) value = 0;  // the first entry: +0, never -0
      bends[group[t].route][group[t].segment] = value;
    }
  }
  return bends;
}

}  // namespace corvane::ui
