#pragma once
// Private to the toolkit: the painter's own polygon fills and wide segments
// (tk/coverage_paint.hpp), drawn into a direct target (direct_paint.hpp).
#include <QColor>
#include <QLineF>
#include <QPainter>
#include <span>

#include "tk/draw.hpp"

namespace tk::qt {

// Fills `path` (logical coordinates; moves, lines and closes only, each
// sub-path closed) in the opaque `color` by `rule`, antialiased. False,
// having drawn nothing, for any other path, colour or target.
bool fill_own_polygons(QPainter& painter, const Path& path, QColor color, FillRule rule);

// Strokes each segment with a pen `width` wide in the opaque `color`, flat
// or square ended, antialiased, each blended on its own. False, having
// drawn nothing, when the pen is at most a device pixel wide (Qt's hairline
// stroker draws those) or the colour or target is not handled.
bool stroke_own_segments(QPainter& painter, std::span<const QLineF> lines, QColor color, qreal width, bool square_cap);

// Fills the rectangle `r` (logical) in the opaque `color` where its edges
// fall on whole device pixels, as Qt fills it. False, having drawn nothing,
// otherwise or when the colour or target is not handled.
bool fill_own_rectangle(QPainter& painter, const QRectF& r, QColor color);

}  // namespace tk::qt
