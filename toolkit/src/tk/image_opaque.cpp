// A photo shown at its device size is drawn every frame: blended
// source-over, each of its pixels is read, tested and written, though a
// photo has no transparent pixel. Copied as an image without alpha, Qt
// writes its rows as they are. An opaque premultiplied pixel and the same
// pixel without alpha are the same 32 bits, and blending an opaque pixel
// writes it unchanged, so the copy gives the same pixels.
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "internal/direct_paint.hpp"
#include "internal/kept_cards.hpp"

namespace tk::qt {

std::atomic<std::uint64_t> g_opaque_images{0};

namespace {

// Smaller pictures (icons, avatars) are blended quickly enough.
constexpr qsizetype kMinPixels = 128 * 128;
constexpr std::size_t kBudgetBytes = std::size_t(64) << 20;

std::mutex g_twins_mutex;
// By the image's cache key, which changes whenever its pixels do: its
// opaque copy, or a null image for one with a pixel that is not opaque.
std::unordered_map<qint64, QImage> g_twins;
std::size_t g_twins_bytes = 0;

QImage opaque_twin(const QImage& image) {
  const qint64 key = image.cacheKey();
  {
    std::lock_guard lock(g_twins_mutex);
    if (auto it = g_twins.find(key); it != g_twins.end()) return it->second;
  }
  bool opaque = true;
  for (int y = 0; y < image.height() && opaque; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
    opaque = std::all_of(row, row + image.width(), [](std::uint32_t px) { return (px >> 24) == 0xffu; });
  }
  QImage twin;
  if (opaque) {
    twin = image.copy();
    twin.reinterpretAsFormat(QImage::Format_RGB32);
  }
  std::lock_guard lock(g_twins_mutex);
  const std::size_t bytes = std::size_t(twin.sizeInBytes());
  if (g_twins_bytes + bytes > kBudgetBytes) {
    g_twins.clear();
    g_twins_bytes = 0;
  }
  if (g_twins.emplace(key, twin).second) g_twins_bytes += bytes;
  return twin;
}

}  // namespace

bool draw_opaque_image(QPainter& p, QPoint at, const QImage& image) {
  if (image.format() != QImage::Format_ARGB32_Premultiplied || qsizetype(image.width()) * image.height() < kMinPixels)
    return false;
  // The painter's own targets and states (full opacity, source-over, a
  // clip of at most one rectangle), where a copy and a blend of an opaque
  // pixel write the same.
  if (!direct_target(p)) return false;
  const QImage twin = opaque_twin(image);
  if (twin.isNull()) return false;
  p.drawImage(at, twin);
  g_opaque_images.fetch_add(1, std::memory_order_relaxed);
  return true;
}

}  // namespace tk::qt
