#include "gui/views/map/framing.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <vector>

namespace corvane::ui {

namespace {

struct FramingRange {
  float lo = 0;
  float hi = 0;
};

// Sorted in the total order of floats, the values at the 5 % and 95 %
// quantile indices.
FramingRange framing_quantiles(std::vector<float>& v) {
  std::stable_sort(v.begin(), v.end(), [](float a, float b) {
    auto key = [](float f) {
      std::int32_t i = std::bit_cast<std::int32_t>(f);
      return i ^ static_cast<std::int32_t>(static_cast<std::uint32_t>(i >> 31) >> 1);
    };
    return key(a) < key(b);
  });
  const float n1 = static_cast<float>(v.size() - 1);
  const auto lo = static_cast<std::size_t>(std::round(0.05f * n1));
  const auto hi = static_cast<std::size_t>(std::round(0.95f * n1));
  return {v[lo], v[hi]};
}

float framing_zoom(FramingRange x, FramingRange y) {
  const float z = std::min(770.0f / std::max(x.hi - x.lo, 1.0f), 504.0f / std::max(y.hi - y.lo, 1.0f));
  return std::clamp(z, 0.5f, 150.0f);
}

// The world coordinates of the layout's events, x and y apart.
void framing_event_coordinates(const MapLayout& layout, std::vector<float>& xs, std::vector<float>& ys) {
  xs.reserve(layout.events.size());
  ys.reserve(layout.events.size());
  for (const LaidOutEvent& e : layout.events) {
    xs.push_back(e.x);
    ys.push_back(e.y);
  }
}

// The camera at `zoom` that centres the ranges in a frame of w by h.
Framing framing_centred(float zoom, FramingRange x, FramingRange y, float w, float h) {
  return {zoom, (w * 0.5f - (x.lo + x.hi) * 0.5f) * zoom, (h * 0.5f - (y.lo + y.hi) * 0.5f) * zoom};
}

}  // namespace

Framing framing_of_layout(const MapLayout& layout) {
  if (layout.events.empty()) return {};
  std::vector<float> xs, ys;
  framing_event_coordinates(layout, xs, ys);
  const FramingRange x = framing_quantiles(xs);
  const FramingRange y = framing_quantiles(ys);
  return framing_centred(framing_zoom(x, y), x, y, layout.world_w, layout.world_h);
}

Framing framing_in_canvas(const MapLayout& layout, float viewport_w, float viewport_h) {
  if (layout.events.empty() || !(viewport_w > 0) || !(viewport_h > 0)) return {};
  std::vector<float> xs, ys;
  framing_event_coordinates(layout, xs, ys);
  FramingRange x = framing_quantiles(xs);
  FramingRange y = framing_quantiles(ys);
  // The rim: a place name reaches some 40 pixels beside its pin and hangs
  // 20 below it, a person label runs 100 and more beside it (to its left at
  // the right edge), a fan's rows are moved in from the edges.
  const float rim_x = std::clamp(0.11f * viewport_w, 40.0f, 200.0f);
  const float rim_y = std::clamp(0.12f * viewport_h, 30.0f, 110.0f);
  const float inner_w = std::max(viewport_w - 2 * rim_x, 0.25f * viewport_w);
  const float inner_h = std::max(viewport_h - 2 * rim_y, 0.25f * viewport_h);
  // A floor under the span framed (some 5 degrees): one place, or a few
  // close together, open with the towns and the country round them in
  // view, not on a street's width of empty land.
  constexpr float kFloorSpan = 28;
  auto zoom_for = [&](FramingRange rx, FramingRange ry) {
    return std::clamp(std::min(inner_w / std::max(rx.hi - rx.lo, kFloorSpan),
                               inner_h / std::max(ry.hi - ry.lo, kFloorSpan)),
                      0.5f, 150.0f);
  };
  float zoom = zoom_for(x, y);
  // Sorted by framing_quantiles: the ends are the whole range.
  const FramingRange all_x{xs.front(), xs.back()}, all_y{ys.front(), ys.back()};
  if (const float whole = zoom_for(all_x, all_y); whole >= 0.5f * zoom) {
    zoom = whole;
    x = all_x;
    y = all_y;
  }
  return framing_centred(zoom, x, y, layout.world_w, layout.world_h);
}

Framing framing_of_box(double min_lat, double max_lat, double min_lon, double max_lon, float world_w, float world_h,
                       float centre_w, float centre_h) {
  std::vector<float> xs = {(static_cast<float>(min_lon) + 180.0f) / 360.0f * world_w,
                           (static_cast<float>(max_lon) + 180.0f) / 360.0f * world_w};
  std::vector<float> ys = {(90.0f - static_cast<float>(max_lat)) / 180.0f * world_h,
                           (90.0f - static_cast<float>(min_lat)) / 180.0f * world_h};
  const FramingRange x = framing_quantiles(xs);
  const FramingRange y = framing_quantiles(ys);
  return framing_centred(framing_zoom(x, y), x, y, centre_w, centre_h);
}

}  // namespace corvane::ui
