#pragma once
// Private to the toolkit: the painter's own hairline rasteriser (tk/thin_lines.hpp).
#include <QLineF>
#include <QPainter>
#include <span>

namespace tk::qt {

// Draws every segment (logical coordinates) in the opaque `color` with a pen
// `width` wide, antialiased, as Qt draws hairlines, into the painter's
// image. Returns false having drawn nothing when the painter's target or
// state is one this does not handle; the caller then leaves the lines to Qt.
bool draw_thin_lines(QPainter& painter, std::span<const QLineF> lines, QColor color, qreal width);

}  // namespace tk::qt
