#pragma once
// Private to the toolkit: paints a draw list with QPainter.
#include <QImage>
#include <QPainter>

#include "tk/draw.hpp"

namespace tk::qt {

void paint(QPainter& painter, const DrawList& list);
// A whole frame: `paint`, run where Qt keeps its fills on one thread.
void paint_frame(QPainter& painter, const DrawList& list);
QImage decode(const ImageHandle& handle);
// Decodes and scales a picture to the device size it is painted at over
// `bounds` (logical) under a painter scaled by `scale`; any thread.
void prepare_scaled(const ImageHandle& handle, const Rect& bounds, float scale);
// Whether the list's first drawing makes every pixel of a `pixels` target
// at `scale` opaque, so the target need not be cleared first.
bool list_covers_opaque(const DrawList& list, QSize pixels, qreal scale);

}  // namespace tk::qt
