#pragma once
// Private to the toolkit: a large kept layer laid over the painter's image
// (tk/layer_blend.hpp).
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRectF>
#include <cstdint>
#include <optional>
#include <span>

namespace tk::qt {

// Lays `layer` (premultiplied) over the painter's image at the logical
// rectangle `at`, as Qt's drawImage blends it source-over at full opacity,
// its rows shared with a thread of the pool. False, having drawn nothing,
// for a small layer, a scaled or fractional placement, or a target or
// state the painter's own drawing does not handle.
bool blend_large_layer(QPainter& painter, const QImage& layer, const QRectF& at);

// Lays `image` (premultiplied) with its top left corner on the device pixel
// `at` (the painter's transform left out, as Qt's drawImage at a point
// takes it once the transform is reset) at the painter's opacity below 1,
// as Qt blends it: each pixel first multiplied by the opacity in 255ths,
// then laid source-over. False, having drawn nothing, at full or no
// opacity, for an image with a clear pixel that is not all zeros (Qt's
// vector and single-pixel steps treat those apart), or a target or state
// the painter's own drawing does not handle.
bool blend_image_at_opacity(QPainter& painter, QPoint at, const QImage& image);

// One such picture made ready to be blended later: where its pixels go
// (the device rows and columns it changes) and its opacity in 255ths.
struct FadedImage {
  QImage image;
  QPoint at;
  std::uint32_t* bits = nullptr;
  std::ptrdiff_t stride = 0;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  std::uint32_t opacity = 0;
};
// None where blend_image_at_opacity would draw nothing itself.
std::optional<FadedImage> faded_image(QPainter& painter, QPoint at, const QImage& image);
// Blends the pictures (all into one image) in their order, as one after
// the other; a large batch's lower rows on a pool thread.
void blend_faded_images(std::span<const FadedImage> batch);

}  // namespace tk::qt
