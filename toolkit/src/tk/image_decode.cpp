#include "tk/image_decode.hpp"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QString>

#include <cstring>

namespace tk {

namespace {

bool decoded_size_allowed(std::int64_t w, std::int64_t h) {
  if (w <= 0 || h <= 0) return false;
  if (w > kMaxDecodedSide || h > kMaxDecodedSide) return false;
  return static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h) * 4 <= kMaxDecodedBytes;
}

std::optional<QImage> read_with(QImageReader& reader) {
  // The header first: a huge picture is refused before it is decoded.
  const QSize size = reader.size();
  if (size.isValid() && !decoded_size_allowed(size.width(), size.height())) return std::nullopt;
  QImage image;
  if (!reader.read(&image) || image.isNull()) return std::nullopt;
  if (!decoded_size_allowed(image.width(), image.height())) return std::nullopt;
  return image;
}

}  // namespace

std::optional<DecodedRgba> decode_image_rgba(const std::filesystem::path& path) {
  const QString name = QString::fromStdString(path.string());
  std::optional<QImage> image;
  {
    QImageReader by_content(name);
    by_content.setDecideFormatFromContent(true);
    by_content.setAllocationLimit(static_cast<int>(kMaxDecodedBytes / (1024 * 1024)));
    image = read_with(by_content);
  }
  if (!image) {
    QImageReader by_extension(name);
    by_extension.setAllocationLimit(static_cast<int>(kMaxDecodedBytes / (1024 * 1024)));
    image = read_with(by_extension);
  }
  if (!image) return std::nullopt;
  const QImage rgba = image->convertToFormat(QImage::Format_RGBA8888);
  DecodedRgba out;
  out.width = static_cast<std::uint32_t>(rgba.width());
  out.height = static_cast<std::uint32_t>(rgba.height());
  out.pixels.resize(std::size_t(out.width) * out.height * 4);
  for (std::uint32_t y = 0; y < out.height; ++y)
    std::memcpy(&out.pixels[std::size_t(y) * out.width * 4], rgba.constScanLine(static_cast<int>(y)),
                std::size_t(out.width) * 4);
  return out;
}

std::optional<DecodedGrey> decode_image_grey(std::string_view encoded, int allocation_limit_mib) {
  QByteArray bytes = QByteArray::fromRawData(encoded.data(), static_cast<qsizetype>(encoded.size()));
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::ReadOnly)) return std::nullopt;
  QImageReader reader(&buffer);
  reader.setDecideFormatFromContent(true);
  reader.setAllocationLimit(allocation_limit_mib);
  QImage image;
  if (!reader.read(&image) || image.isNull()) return std::nullopt;
  const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
  if (grey.isNull()) return std::nullopt;
  DecodedGrey out;
  out.width = static_cast<std::uint32_t>(grey.width());
  out.height = static_cast<std::uint32_t>(grey.height());
  out.pixels.resize(std::size_t(out.width) * out.height);
  for (std::uint32_t y = 0; y < out.height; ++y)
    std::memcpy(&out.pixels[std::size_t(y) * out.width], grey.constScanLine(static_cast<int>(y)), out.width);
  return out;
}

bool write_rgba_image(const DecodedRgba& image, const std::filesystem::path& path, const char* format) {
  if (image.pixels.size() < std::size_t(image.width) * image.height * 4) return false;
  const QImage view(image.pixels.data(), static_cast<int>(image.width), static_cast<int>(image.height),
                    static_cast<qsizetype>(image.width) * 4, QImage::Format_RGBA8888);
  return view.save(QString::fromStdString(path.string()), format);
}

}  // namespace tk
