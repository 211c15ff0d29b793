#include "tk/image_decode.hpp"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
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

// Whether a JPEG's bytes run to its end marker: a file cut short decodes
// "successfully", the missing rows filled grey, with only a warning.
// Walks the marker segments and the scans' coded data (where 0xFF is
// followed by 0 or a restart marker) up to the end marker.
bool jpeg_runs_to_its_end(const unsigned char* b, std::size_t n) {
  std::size_t at = 2;  // past the start marker
  for (;;) {
    if (at >= n || b[at] != 0xFF) return false;
    while (at < n && b[at] == 0xFF) ++at;
    if (at >= n) return false;
    const unsigned char marker = b[at++];
    if (marker == 0xD9) return true;
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
    if (at + 2 > n) return false;
    const std::size_t length = (std::size_t(b[at]) << 8) | b[at + 1];
    if (length < 2 || at + length > n) return false;
    at += length;
    if (marker != 0xDA) continue;
    // The scan's coded data, up to the next marker.
    for (;; ++at) {
      if (at + 1 >= n) return false;
      if (b[at] != 0xFF) continue;
      std::size_t next = at + 1;
      while (next < n && b[next] == 0xFF) ++next;
      if (next >= n) return false;
      if (b[next] == 0x00 || (b[next] >= 0xD0 && b[next] <= 0xD7)) {
        at = next;
        continue;
      }
      at = next - 1;  // the marker's 0xFF
      break;
    }
  }
}

// Whether a PNG's chunks run to its end chunk.
bool png_runs_to_its_end(const unsigned char* b, std::size_t n) {
  for (std::size_t at = 8; at + 12 <= n;) {
    const std::size_t length = (std::size_t(b[at]) << 24) | (std::size_t(b[at + 1]) << 16) |
                               (std::size_t(b[at + 2]) << 8) | b[at + 3];
    if (std::memcmp(b + at + 4, "IEND", 4) == 0) return true;
    if (length > n - at - 12) return false;
    at += 12 + length;
  }
  return false;
}

// A picture file whose bytes stop before its format's end: its decode
// would be part picture, part filler, and counts as a failed one.
bool cut_short(const QByteArray& bytes) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
  const std::size_t n = static_cast<std::size_t>(bytes.size());
  if (n >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return !jpeg_runs_to_its_end(b, n);
  if (n >= 8 && std::memcmp(b, "\x89PNG\r\n\x1a\n", 8) == 0) return !png_runs_to_its_end(b, n);
  return false;
}

}  // namespace

std::optional<DecodedRgba> decode_image_rgba(const std::filesystem::path& path) {
  // Read whole first (a picture file is a few MB; one over twice the pixel
  // limit is refused unread), so that a file cut short is told apart.
  QFile file(QString::fromStdString(path.string()));
  if (!file.open(QIODevice::ReadOnly) || file.size() > qint64(2 * kMaxDecodedBytes)) return std::nullopt;
  QByteArray bytes = file.readAll();
  file.close();
  if (cut_short(bytes)) return std::nullopt;
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::ReadOnly)) return std::nullopt;
  std::optional<QImage> image;
  {
    QImageReader by_content(&buffer);
    by_content.setDecideFormatFromContent(true);
    by_content.setAllocationLimit(static_cast<int>(kMaxDecodedBytes / (1024 * 1024)));
    image = read_with(by_content);
  }
  if (!image) {
    buffer.seek(0);
    QImageReader by_extension(&buffer, QByteArray::fromStdString(path.extension().string()).mid(1).toLower());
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
