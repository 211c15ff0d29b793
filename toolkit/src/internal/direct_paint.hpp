#pragma once
// Private to the toolkit: the painter's own drawing straight into its
// image (tk/direct_paint.hpp).
#include <QImage>
#include <QLineF>
#include <QPainter>
#include <atomic>
#include <cstdint>
#include <optional>
#include <span>

#include "tk/direct_paint.hpp"

namespace tk::qt {

// The painter's image, when it is one this drawing handles: a raster
// image of 32-bit premultiplied (or opaque) pixels at device pixel ratio 1,
// antialiased source-over painting at full opacity, a transform of a
// translation and one positive scale, a clip of at most one rectangle.
struct DirectTarget {
  std::uint32_t* bits = nullptr;
  std::ptrdiff_t stride = 0;  // in pixels
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // the pixels that may change: columns [x0, x1), rows [y0, y1)
  double scale = 1, dx = 0, dy = 0;    // logical to device
};
std::optional<DirectTarget> direct_target(QPainter& painter);
// The same, at any opacity of the painter (for drawings that blend at it).
std::optional<DirectTarget> direct_target_at_any_opacity(QPainter& painter);

using tk::premul_byte_mul;

// A run of pixels set to one value: short runs by a loop, long ones (a
// dialog's inside, a land's inside) by the string store, which on x86-64
// writes them two to three times as fast as vector stores that first read
// every line.
inline void fill_pixel_run(std::uint32_t* px, int count, std::uint32_t value) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  if (count >= 64) {
    std::size_t n = std::size_t(count);
    asm volatile("rep stosl" : "+D"(px), "+c"(n) : "a"(value) : "memory");
    return;
  }
#endif
  for (int i = 0; i < count; ++i) px[i] = value;
}

extern std::atomic<std::uint64_t> g_own_thin_lines;
extern std::atomic<std::uint64_t> g_own_sprites;

// Draws every segment (logical coordinates) in the opaque `color` with a pen
// `width` wide, antialiased, as Qt draws hairlines, into the painter's
// image. Returns false having drawn nothing when the painter's target or
// state is one this does not handle; the caller then leaves the lines to Qt.
bool draw_thin_lines(QPainter& painter, std::span<const QLineF> lines, QColor color, qreal width);

// Copies `sprite` (premultiplied) with its top left corner at each logical
// point, as Qt's drawImage does an unscaled image: placed on the nearest
// whole pixel, blended source-over. `side` is the sprite's logical size,
// which must come to its size in device pixels; false, having drawn
// nothing, otherwise or when the target is not handled.
bool copy_sprites(QPainter& painter, const QImage& sprite, qreal side, std::span<const QPointF> top_lefts);

}  // namespace tk::qt
