#pragma once
// Private to the toolkit: a large kept layer laid over the painter's image
// (tk/layer_blend.hpp).
#include <QImage>
#include <QPainter>
#include <QRectF>

namespace tk::qt {

// Lays `layer` (premultiplied) over the painter's image at the logical
// rectangle `at`, as Qt's drawImage blends it source-over at full opacity,
// its rows shared with a thread of the pool. False, having drawn nothing,
// for a small layer, a scaled or fractional placement, or a target or
// state the painter's own drawing does not handle.
bool blend_large_layer(QPainter& painter, const QImage& layer, const QRectF& at);

}  // namespace tk::qt
