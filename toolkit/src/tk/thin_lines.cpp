// The painter's own hairlines (internal/direct_paint.hpp).
#include <algorithm>
#include <cmath>

#include "internal/direct_paint.hpp"

namespace tk::qt {

namespace {

// Device pixels a line may touch: columns [x0, x1), rows [y0, y1).
struct ThinLineBox {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// One image of 32-bit premultiplied pixels and the colour drawn on it.
struct ThinLineTarget {
  std::uint32_t* bits = nullptr;
  std::ptrdiff_t stride = 0;  // in pixels
  std::uint32_t color = 0;  // opaque, so the same premultiplied
  std::uint32_t opacity = 256;
};

// `a` of 256 is full cover. Two channels at a time: 255 × 256 stays in
// each channel's 16 bits.
inline void blend_thin_pixel(std::uint32_t& d, std::uint32_t color, std::uint32_t a) {
  if (a == 0) return;
  if (a >= 256) {
    d = color;
    return;
  }
  const std::uint32_t ia = 256 - a;
  const std::uint32_t rb = (((color & 0xff00ffu) * a + (d & 0xff00ffu) * ia) >> 8) & 0xff00ffu;
  const std::uint32_t ag = ((((color >> 8) & 0xff00ffu) * a + ((d >> 8) & 0xff00ffu) * ia) >> 8) & 0xff00ffu;
  d = rb | (ag << 8);
}

// One segment in device coordinates, along its longer axis: per pixel
// column (row) across the segment, the line's height at the column's
// centre is split between the two pixels it falls between (Qt's hairline
// convention, pixel centres at half coordinates); the first and last
// column are covered by the share of them the segment spans (flat ends).
// Only pixels inside `box` are touched.
template <bool kSteep>
void draw_thin_segment(const ThinLineTarget& t, const ThinLineBox& box, double ax, double ay, double bx, double by) {
  // u runs along the major axis, v across it.
  double u0 = kSteep ? ay : ax, v0 = kSteep ? ax : ay, u1 = kSteep ? by : bx, v1 = kSteep ? bx : by;
  if (u0 > u1) {
    std::swap(u0, u1);
    std::swap(v0, v1);
  }
  const double du = u1 - u0;
  if (!(du > 0)) return;
  const double slope = (v1 - v0) / du;
  if (!std::isfinite(slope)) return;
  const int umin = kSteep ? box.y0 : box.x0, umax = kSteep ? box.y1 : box.x1;
  const int vmin = kSteep ? box.x0 : box.y0, vmax = kSteep ? box.x1 : box.y1;
  // Columns of the segment within the box, and of them those whose line
  // height lies within the box's rows (a margin of two rows).
  double first = std::floor(u0), last = std::floor(u1);
  first = std::max(first, double(umin));
  last = std::min(last, double(umax - 1));
  if (slope != 0) {
    double c0 = (vmin - 2 - v0) / slope + u0 - 0.5, c1 = (vmax + 2 - v0) / slope + u0 - 0.5;
    if (c0 > c1) std::swap(c0, c1);
    first = std::max(first, std::floor(c0));
    last = std::min(last, std::ceil(c1));
  } else if (v0 < vmin - 2 || v0 > vmax + 2) {
    return;
  }
  if (first > last) return;
  const int c_first = int(first), c_last = int(last);
  const int end_first = int(std::floor(u0)), end_last = int(std::floor(u1));
  // Steps through the image: one column along, one row across.
  const std::ptrdiff_t along = kSteep ? t.stride : 1, across = kSteep ? 1 : t.stride;
  const auto rows = static_cast<std::uint32_t>(vmax - vmin);
  std::uint32_t* const origin = t.bits + (kSteep ? std::ptrdiff_t(vmin) : std::ptrdiff_t(vmin) * t.stride);
  const std::uint32_t color = t.color, opacity = t.opacity;
  // The line's height at the first column's centre, less half a pixel, in
  // 32.32 fixed point: its whole part is the upper pixel, the fraction the
  // lower pixel's share.
  constexpr double kOne = 4294967296.0;
  std::int64_t v = std::llround((v0 + (c_first + 0.5 - u0) * slope - 0.5 - vmin) * kOne);
  const std::int64_t step = std::llround(slope * kOne);
  for (int c = c_first; c <= c_last; ++c, v += step) {
    const std::int64_t r = v >> 32;
    const std::uint32_t low = std::uint32_t((v >> 24) & 0xff);
    std::uint32_t cover = opacity;
    if (c == end_first || c == end_last) [[unlikely]] {
      const double span = std::min(u1, c + 1.0) - std::max(u0, double(c));
      cover = (std::uint32_t(std::clamp(span, 0.0, 1.0) * 256.0) * opacity) >> 8;
    }
    std::uint32_t* const column = origin + std::ptrdiff_t(c) * along;
    if (std::uint64_t(r) < rows) blend_thin_pixel(column[r * across], color, ((256 - low) * cover) >> 8);
    if (std::uint64_t(r + 1) < rows) blend_thin_pixel(column[(r + 1) * across], color, (low * cover) >> 8);
  }
}

}  // namespace

bool draw_thin_lines(QPainter& p, std::span<const QLineF> lines, QColor color, qreal width) {
  if (color.alpha() != 255 || !(width > 0)) return false;
  const auto target = direct_target(p);
  if (!target) return false;
  // Qt strokes a pen wider than a device pixel as an outline.
  const double device_width = width * target->scale;
  if (device_width > 1.0) return false;
  if (target->x1 <= target->x0 || target->y1 <= target->y0) return true;
  ThinLineTarget t;
  t.bits = target->bits;
  t.stride = target->stride;
  t.color = color.rgba();
  t.opacity = std::uint32_t(std::clamp(device_width * 256.0, 0.0, 256.0));
  const ThinLineBox clip{target->x0, target->y0, target->x1, target->y1};
  const double sx = target->scale, dx = target->dx, dy = target->dy;
  for (const QLineF& l : lines) {
    const double ax = l.x1() * sx + dx, ay = l.y1() * sx + dy, bx = l.x2() * sx + dx, by = l.y2() * sx + dy;
    if (!std::isfinite(ax) || !std::isfinite(ay) || !std::isfinite(bx) || !std::isfinite(by)) continue;
    if (std::abs(bx - ax) >= std::abs(by - ay)) draw_thin_segment<false>(t, clip, ax, ay, bx, by);
    else draw_thin_segment<true>(t, clip, ax, ay, bx, by);
  }
  g_own_thin_lines.fetch_add(lines.size(), std::memory_order_relaxed);
  return true;
}

}  // namespace tk::qt
