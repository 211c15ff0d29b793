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

// Strokes the segments with the pen `first_width` wide in `first`, then
// again with the one `second_width` wide in `second`, both ends as given:
// the picture of those two batches drawn one after the other. False,
// having drawn nothing, where either pen is not handled (as above).
bool stroke_own_segments_twice(QPainter& painter, std::span<const QLineF> lines, QColor first, qreal first_width,
                               QColor second, qreal second_width, bool square_cap);

// Fills the rectangle `r` (logical) in the opaque `color` where its edges
// fall on whole device pixels, as Qt fills it. False, having drawn nothing,
// otherwise or when the colour or target is not handled.
bool fill_own_rectangle(QPainter& painter, const QRectF& r, QColor color);

}  // namespace tk::qt
