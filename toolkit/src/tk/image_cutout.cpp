/*
 * Turns fractional boxes into pixel rectangles, and cuts such a box out of a picture file as JPEG
 * bytes. The whole picture is decoded first, since the box is placed by its width and height; the
 * crop is then copied into a new image and encoded into memory.
 */
#include "tk/image_cutout.hpp"

#include <QBuffer>
#include <QColorSpace>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tk {

namespace {

// Truncating towards zero and saturating: negatives and NaN give 0.
std::uint32_t to_pixels(float value) {
  // The negated test also catches NaN, for which ordered comparisons are false.
  if (!(value > 0.0f)) return 0;
  // Tested before the cast, since converting a float beyond the integer's range is undefined.
  if (value >= 4294967295.0f) return 4294967295u;
  return static_cast<std::uint32_t>(value);
}

}  // namespace

PixelRect cutout_rect(CutoutBox box, std::uint32_t width, std::uint32_t height) {
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  // std::clamp would let NaN through, so the lower bound replaces it.
  const auto clampf = [](float v, float lo, float hi) { return std::isnan(v) ? lo : std::clamp(v, lo, hi); };
  PixelRect r;
  r.x = to_pixels(clampf(box.x * w, 0.0f, w - 1.0f));
  r.y = to_pixels(clampf(box.y * h, 0.0f, h - 1.0f));
  // The start is settled first and limits the size: for width 100, x = 0.75 and w = 0.5 give a
  // start of 75 and 50 pixels cut down to 25.
  r.width = std::clamp<std::uint32_t>(to_pixels(box.w * w), 1u, std::max(1u, width - r.x));
  r.height = std::clamp<std::uint32_t>(to_pixels(box.h * h), 1u, std::max(1u, height - r.y));
  return r;
}

std::optional<std::vector<std::uint8_t>> cut_out_jpeg(const std::filesystem::path& picture, CutoutBox box,
                                                      int quality) {
  QImageReader reader(QString::fromStdString(picture.string()));
  QImage whole = reader.read();
  if (whole.isNull() || whole.width() <= 0 || whole.height() <= 0) return std::nullopt;
  const PixelRect r = cutout_rect(box, static_cast<std::uint32_t>(whole.width()), static_cast<std::uint32_t>(whole.height()));
  const QImage cropped =
      whole.copy(static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.width), static_cast<int>(r.height))
          .convertToFormat(QImage::Format_RGB888);
  if (cropped.isNull()) return std::nullopt;
  // A fresh picture of the pixels alone: no colour space and no text keys
  // travel into the file.
  QImage plain(cropped.width(), cropped.height(), QImage::Format_RGB888);
  if (plain.isNull()) return std::nullopt;
  const std::size_t row = static_cast<std::size_t>(cropped.width()) * 3;
  // Copied line by line because QImage pads its lines to four bytes: 5 pixels take 15 bytes in a
  // line of 16.
  for (int y = 0; y < cropped.height(); ++y) std::memcpy(plain.scanLine(y), cropped.constScanLine(y), row);
  plain.setColorSpace(QColorSpace());
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setQuality(quality);
  if (!writer.write(plain)) return std::nullopt;
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace tk
