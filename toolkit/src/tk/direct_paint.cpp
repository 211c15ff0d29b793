/*
 * Decides whether a painter's image may be written to directly, and copies sprites into it when it
 * may. direct_target_of is the gate: it checks the painter's state and gives back the pixel
 * buffer, the clipped area and the scale and shift to device pixels, or nothing, which leaves the
 * drawing to Qt. copy_sprites passes through it before touching a pixel, so a false return means
 * nothing was drawn and the caller can still paint through Qt.
 */
#include "tk/direct_paint.hpp"

#include <QPaintEngine>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "internal/direct_paint.hpp"

namespace tk::qt {

// Outside the unnamed namespace, so other sources can add to them. Relaxed order is enough here,
// since the counts do not guard other data.
std::atomic<std::uint64_t> g_own_thin_lines{0};
std::atomic<std::uint64_t> g_own_sprites{0};

namespace {

std::atomic<bool> g_direct_paint_on{true};

}  // namespace

namespace {

std::optional<DirectTarget> direct_target_of(QPainter& p, bool any_opacity) {
  if (!g_direct_paint_on.load(std::memory_order_relaxed)) return std::nullopt;
  QPaintEngine* engine = p.paintEngine();
  if (!engine || engine->type() != QPaintEngine::Raster) return std::nullopt;
  QPaintDevice* device = engine->paintDevice();
  if (!device || device->devType() != QInternal::Image) return std::nullopt;
  auto* image = static_cast<QImage*>(device);
  if (image->format() != QImage::Format_ARGB32_Premultiplied && image->format() != QImage::Format_RGB32)
    return std::nullopt;
  if (image->devicePixelRatio() != 1.0) return std::nullopt;
  // any_opacity waives only the opacity test, and the result does not carry the opacity, so such a
  // caller has to apply it itself.
  if (!p.testRenderHint(QPainter::Antialiasing) || p.compositionMode() != QPainter::CompositionMode_SourceOver ||
      (p.opacity() != 1.0 && !any_opacity))
    return std::nullopt;
  const QTransform m = p.deviceTransform();
  // Leaves shifts and one positive scale shared by both axes; rotation, shear, mirroring and
  // uneven scaling go to Qt.
  if (m.type() > QTransform::TxScale || m.m11() <= 0 || m.m11() != m.m22()) return std::nullopt;
  QRect box = image->rect();
  if (p.hasClipping()) {
    const QRegion clip = p.clipRegion();
    if (clip.rectCount() > 1) return std::nullopt;
    // The clip's device rectangle as Qt takes it: each edge on the nearest
    // pixel boundary (half away from zero).
    const QRectF r = m.mapRect(p.clipBoundingRect());
    // QRect's right and bottom are inclusive, hence the -1: edges at 10.4 and 20.5 round to 10 and
    // 21 and cover columns 10 to 20. The x1 stored below is exclusive again, 21.
    box &= QRect(QPoint(int(std::round(r.left())), int(std::round(r.top()))),
                 QPoint(int(std::round(r.right())) - 1, int(std::round(r.bottom())) - 1));
  }
  DirectTarget t;
  // Written through the painter's own buffer: bits() would detach it.
  t.bits = reinterpret_cast<std::uint32_t*>(const_cast<uchar*>(image->constBits()));
  t.stride = image->bytesPerLine() / 4;
  if (!box.isEmpty()) {
    t.x0 = box.left();
    t.y0 = box.top();
    t.x1 = box.right() + 1;
    t.y1 = box.bottom() + 1;
  }
  t.scale = m.m11();
  t.dx = m.dx();
  t.dy = m.dy();
  return t;
}

}  // namespace

std::optional<DirectTarget> direct_target(QPainter& p) { return direct_target_of(p, false); }

std::optional<DirectTarget> direct_target_at_any_opacity(QPainter& p) { return direct_target_of(p, true); }

bool copy_sprites(QPainter& p, const QImage& sprite, qreal side, std::span<const QPointF> top_lefts) {
  if (sprite.isNull() || sprite.format() != QImage::Format_ARGB32_Premultiplied || sprite.width() != sprite.height())
    return false;
  const auto target = direct_target(p);
  if (!target) return false;
  const DirectTarget& t = *target;
  // Only at scale 1, where Qt copies the image pixel for pixel: a scaled
  // painter samples it.
  if (t.scale != 1.0 || std::abs(side - sprite.width()) > 1e-6) return false;
  const int n = sprite.width();
  const auto* src = reinterpret_cast<const std::uint32_t*>(sprite.constBits());
  const std::ptrdiff_t src_stride = sprite.bytesPerLine() / 4;
  // Per sprite row: the columns that are not transparent [lo, hi), and
  // within them a run [solid_lo, solid_hi) of one opaque pixel value (a
  // disc's inside), which is stored rather than blended.
  struct SpriteRow {
    int lo = 0, hi = 0, solid_lo = 0, solid_hi = 0;
    std::uint32_t solid = 0;
  };
  std::vector<SpriteRow> runs(static_cast<std::size_t>(n));
  for (int row = 0; row < n; ++row) {
    const std::uint32_t* s = src + row * src_stride;
    SpriteRow& r = runs[std::size_t(row)];
    r.lo = 0;
    while (r.lo < n && (s[r.lo] >> 24) == 0) ++r.lo;
    r.hi = n;
    while (r.hi > r.lo && (s[r.hi - 1] >> 24) == 0) --r.hi;
    // Without an opaque pixel the run stays empty at lo, and the whole row is blended as the part
    // after it. With alphas 0, 128, 255, 255, 255, 0 and equal opaque pixels, lo is 1, hi is 5 and
    // the run is [2, 5).
    r.solid_lo = r.solid_hi = r.lo;
    for (int c = r.lo; c < r.hi;) {
      if ((s[c] >> 24) != 255) {
        ++c;
        continue;
      }
      int e = c;
      while (e < r.hi && s[e] == s[c]) ++e;
      if (e - c > r.solid_hi - r.solid_lo) {
        r.solid_lo = c;
        r.solid_hi = e;
        r.solid = s[c];
      }
      c = e;
    }
  }
  auto blend_span = [](const std::uint32_t* s, std::uint32_t* d, int count) {
    for (int i = 0; i < count; ++i) {
      // Source-over for premultiplied pixels: at alpha 128 the target keeps 127/255 of its value
      // and the source is added as it is. Alpha 255 and 0 need no multiply.
      const std::uint32_t a = s[i] >> 24;
      if (a == 255) d[i] = s[i];
      else if (a != 0) d[i] = s[i] + premul_byte_mul(d[i], 255 - a);
    }
  };
  for (const QPointF& at : top_lefts) {
    // Qt's rounding: half away from zero.
    const double fx = std::round(at.x() + t.dx), fy = std::round(at.y() + t.dy);
    // Tested as doubles, and negated so that a NaN is skipped too; converting to int first would
    // be undefined for values out of its range.
    if (!(fx > t.x0 - n && fx < t.x1 && fy > t.y0 - n && fy < t.y1)) continue;  // off the target, or not finite
    const int x = int(fx), y = int(fy);
    const int cy0 = std::max(y, t.y0), cy1 = std::min(y + n, t.y1);
    for (int row = cy0; row < cy1; ++row) {
      const SpriteRow& r = runs[std::size_t(row - y)];
      const std::uint32_t* s = src + (row - y) * src_stride;
      std::uint32_t* d = t.bits + row * t.stride + x;
      // Sprite columns [from, to) clipped to the target's.
      auto span = [&](int from, int to) {
        // With the sprite at x = -3 and x0 = 0, from rises to 3. A span wholly outside ends up
        // with to no greater than from, and the tests below skip it.
        return std::pair{std::max(from, t.x0 - x), std::min(to, t.x1 - x)};
      };
      const auto [a0, a1] = span(r.lo, r.solid_lo);
      if (a1 > a0) blend_span(s + a0, d + a0, a1 - a0);
      const auto [b0, b1] = span(r.solid_lo, r.solid_hi);
      if (b1 > b0) std::fill(d + b0, d + b1, r.solid);
      const auto [c0, c1] = span(r.solid_hi, r.hi);
      if (c1 > c0) blend_span(s + c0, d + c0, c1 - c0);
    }
  }
  g_own_sprites.fetch_add(top_lefts.size(), std::memory_order_relaxed);
  return true;
}

}  // namespace tk::qt

namespace tk {

std::uint64_t painted_own_thin_lines() { return qt::g_own_thin_lines.load(std::memory_order_relaxed); }
std::uint64_t painted_own_sprites() { return qt::g_own_sprites.load(std::memory_order_relaxed); }
bool set_direct_paint(bool on) { return qt::g_direct_paint_on.exchange(on); }

}  // namespace tk
