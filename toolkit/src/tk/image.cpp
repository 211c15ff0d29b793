/*
 * Builds shared handles for pictures and vector pictures and measures their natural size. Each
 * factory fills a Data block, stamps it with a fresh id and then hands it over as const, so copies
 * of a handle share the same data. The measuring functions look the id up in one table and read
 * the source with Qt only when it is not there.
 */
#include "tk/image.hpp"

#include <QBuffer>
#include <QImageReader>
#include <QSvgRenderer>
#include <atomic>
#include <mutex>
#include <unordered_map>

namespace tk {

namespace {
// Starts at 1 because id() gives 0 for an empty handle. Relaxed order is enough, as only the
// number's uniqueness matters.
std::atomic<std::uint64_t> g_next_id{1};
std::uint64_t next_id() { return g_next_id.fetch_add(1, std::memory_order_relaxed); }

std::mutex g_dim_mutex;
// Guarded by g_dim_mutex. Both sorts of handle can share it since their ids come from one counter.
std::unordered_map<std::uint64_t, ImageSize> g_dims;
}  // namespace

ImageHandle ImageHandle::from_path(std::filesystem::path path) {
  auto d = std::make_shared<Data>();
  d->id = next_id();
  d->kind = Kind::Path;
  d->path = std::move(path);
  ImageHandle h;
  h.data_ = std::move(d);
  return h;
}

ImageHandle ImageHandle::from_bytes(std::vector<std::uint8_t> encoded) {
  auto d = std::make_shared<Data>();
  d->id = next_id();
  d->kind = Kind::Bytes;
  d->bytes = std::move(encoded);
  ImageHandle h;
  h.data_ = std::move(d);
  return h;
}

ImageHandle ImageHandle::from_rgba(std::uint32_t w, std::uint32_t h, std::vector<std::uint8_t> pixels) {
  auto d = std::make_shared<Data>();
  d->id = next_id();
  d->kind = Kind::Rgba;
  // Pads a short buffer with zero bytes up to four a pixel: 2 × 2 needs 16. A longer one keeps its
  // extra bytes.
  if (pixels.size() < std::size_t(w) * h * 4) pixels.resize(std::size_t(w) * h * 4, 0);
  d->bytes = std::move(pixels);
  d->width = w;
  d->height = h;
  ImageHandle out;
  out.data_ = std::move(d);
  return out;
}

SvgHandle SvgHandle::from_memory(std::vector<std::uint8_t> bytes) {
  auto d = std::make_shared<ImageHandle::Data>();
  d->id = next_id();
  d->kind = ImageHandle::Kind::Bytes;
  d->bytes = std::move(bytes);
  SvgHandle h;
  h.data_ = std::move(d);
  return h;
}

SvgHandle SvgHandle::from_path(std::filesystem::path path) {
  auto d = std::make_shared<ImageHandle::Data>();
  d->id = next_id();
  d->kind = ImageHandle::Kind::Path;
  d->path = std::move(path);
  SvgHandle h;
  h.data_ = std::move(d);
  return h;
}

ImageSize image_dimensions(const ImageHandle& h) {
  const auto* d = h.data();
  if (!d) return {};
  if (d->kind == ImageHandle::Kind::Rgba) return {d->width, d->height};
  {
    // The lock is not held during the slow read below, so two threads may measure the same
    // picture; the later one stores its result again.
    std::lock_guard lock(g_dim_mutex);
    if (auto it = g_dims.find(d->id); it != g_dims.end()) return it->second;
  }
  QSize s;
  if (d->kind == ImageHandle::Kind::Path) {
    QImageReader r(QString::fromStdString(d->path.string()));
    s = r.size();
  } else {
    // Wraps the bytes without copying them; the handle keeps them alive during the call.
    QByteArray ba = QByteArray::fromRawData(reinterpret_cast<const char*>(d->bytes.data()), qsizetype(d->bytes.size()));
    QBuffer buf(&ba);
    buf.open(QIODevice::ReadOnly);
    QImageReader r(&buf);
    s = r.size();
  }
  // An unreadable picture reports -1 by -1, which becomes 0×0 and is stored too, so it is not read
  // again.
  ImageSize out{std::uint32_t(std::max(0, s.width())), std::uint32_t(std::max(0, s.height()))};
  std::lock_guard lock(g_dim_mutex);
  g_dims[d->id] = out;
  return out;
}

ImageSize svg_dimensions(const SvgHandle& h) {
  const auto* d = h.data();
  if (!d) return {};
  {
    std::lock_guard lock(g_dim_mutex);
    if (auto it = g_dims.find(d->id); it != g_dims.end()) return it->second;
  }
  QSvgRenderer r;
  if (d->kind == ImageHandle::Kind::Path) r.load(QString::fromStdString(d->path.string()));
  else r.load(QByteArray(reinterpret_cast<const char*>(d->bytes.data()), qsizetype(d->bytes.size())));
  QSize s = r.isValid() ? r.defaultSize() : QSize();
  ImageSize out{std::uint32_t(std::max(0, s.width())), std::uint32_t(std::max(0, s.height()))};
  std::lock_guard lock(g_dim_mutex);
  g_dims[d->id] = out;
  return out;
}

}  // namespace tk
