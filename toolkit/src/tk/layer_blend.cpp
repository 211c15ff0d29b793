// Large kept layers laid over the painter's image (internal/layer_blend.hpp).
// Qt blends a layer's rows on the painting thread alone; a map's layer is
// eight megabytes read and written. The rows are shared with one thread of
// the pool instead, each pixel blended as Qt's source-over at full opacity
// does: the ink plus the pixel under it times what the ink leaves, which
// copies an opaque pixel and leaves the pixel under a clear one.
#include "tk/layer_blend.hpp"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <unordered_map>

#include "internal/direct_paint.hpp"
#include "internal/pool_halves.hpp"
#include "internal/layer_blend.hpp"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define CORVANE_LAYER_AVX2 1
#endif

namespace tk::qt {

namespace {

std::atomic<std::uint64_t> g_own_layers{0};

// Smaller layers (cards, pills) are blended quickly enough by Qt.
constexpr qsizetype kMinLayerPixels = 512 * 512;
// Rows below this many are not worth a second thread.
constexpr int kSplitRows = 256;

inline std::uint32_t layer_pixel(std::uint32_t d, std::uint32_t s) { return s + premul_byte_mul(d, 255 - (s >> 24)); }

void blend_rows_plain(std::uint32_t* dst, std::ptrdiff_t dst_stride, const std::uint32_t* src, std::ptrdiff_t src_stride,
                      int w, int rows) {
  for (int y = 0; y < rows; ++y, dst += dst_stride, src += src_stride)
    for (int x = 0; x < w; ++x) dst[x] = layer_pixel(dst[x], src[x]);
}

#ifdef CORVANE_LAYER_AVX2
// Eight pixels at a time: eight opaque ones are copied without reading
// what lies under them; the others take Qt's multiply on 16-bit lanes,
// which is the scalar one lane by lane.
__attribute__((target("avx2"))) void blend_rows_avx2(std::uint32_t* dst, std::ptrdiff_t dst_stride,
                                                     const std::uint32_t* src, std::ptrdiff_t src_stride, int w,
                                                     int rows) {
  const __m256i low = _mm256_set1_epi32(0x00ff00ff), half = _mm256_set1_epi16(0x80);
  const __m256i full = _mm256_set1_epi32(-1), opaque = _mm256_set1_epi32(int(0xff000000u));
  const __m256i high_bytes = _mm256_set1_epi32(int(0xff00ff00u));
  for (int y = 0; y < rows; ++y, dst += dst_stride, src += src_stride) {
    int x = 0;
    for (; x + 8 <= w; x += 8) {
      const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + x));
      if (_mm256_testc_si256(s, opaque)) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + x), s);
        continue;
      }
      const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + x));
      // 255 - alpha in both 16-bit halves of each pixel.
      __m256i a = _mm256_srli_epi32(_mm256_andnot_si256(s, full), 24);
      a = _mm256_or_si256(a, _mm256_slli_epi32(a, 16));
      __m256i t = _mm256_mullo_epi16(_mm256_and_si256(d, low), a);
      t = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), half), 8);
      __m256i u = _mm256_mullo_epi16(_mm256_and_si256(_mm256_srli_epi32(d, 8), low), a);
      u = _mm256_and_si256(_mm256_add_epi16(_mm256_add_epi16(u, _mm256_srli_epi16(u, 8)), half), high_bytes);
      const __m256i under = _mm256_or_si256(_mm256_and_si256(t, low), u);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + x), _mm256_add_epi32(s, under));
    }
    for (; x < w; ++x) dst[x] = layer_pixel(dst[x], src[x]);
  }
}

bool layer_avx2_usable() {
  static const bool usable = __builtin_cpu_supports("avx2");
  return usable;
}
#endif

void blend_rows(std::uint32_t* dst, std::ptrdiff_t dst_stride, const std::uint32_t* src, std::ptrdiff_t src_stride,
                int w, int rows) {
#ifdef CORVANE_LAYER_AVX2
  if (layer_avx2_usable()) return blend_rows_avx2(dst, dst_stride, src, src_stride, w, rows);
#endif
  blend_rows_plain(dst, dst_stride, src, src_stride, w, rows);
}

// A picture at an opacity: its pixel multiplied by the opacity (in 255ths)
// is laid over as at full opacity.
inline std::uint32_t faded_pixel(std::uint32_t d, std::uint32_t s, std::uint32_t opacity) {
  return layer_pixel(d, premul_byte_mul(s, opacity));
}

void fade_rows_plain(std::uint32_t* dst, std::ptrdiff_t dst_stride, const std::uint32_t* src,
                     std::ptrdiff_t src_stride, int w, int rows, std::uint32_t opacity) {
  for (int y = 0; y < rows; ++y, dst += dst_stride, src += src_stride)
    for (int x = 0; x < w; ++x) dst[x] = faded_pixel(dst[x], src[x], opacity);
}

#ifdef CORVANE_LAYER_AVX2
// Qt's multiply of each 16-bit lane by `a` (its 255ths), rounded: x * a,
// plus that over 256, plus a half, over 256, of the pixels' two pairs of
// channels.
__attribute__((target("avx2"))) inline __m256i byte_mul_avx2(__m256i x, __m256i a) {
  const __m256i low = _mm256_set1_epi32(0x00ff00ff), half = _mm256_set1_epi16(0x80);
  const __m256i high_bytes = _mm256_set1_epi32(int(0xff00ff00u));
  __m256i t = _mm256_mullo_epi16(_mm256_and_si256(x, low), a);
  t = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), half), 8);
  __m256i u = _mm256_mullo_epi16(_mm256_and_si256(_mm256_srli_epi32(x, 8), low), a);
  u = _mm256_and_si256(_mm256_add_epi16(_mm256_add_epi16(u, _mm256_srli_epi16(u, 8)), half), high_bytes);
  return _mm256_or_si256(_mm256_and_si256(t, low), u);
}

__attribute__((target("avx2"))) void fade_rows_avx2(std::uint32_t* dst, std::ptrdiff_t dst_stride,
                                                    const std::uint32_t* src, std::ptrdiff_t src_stride, int w,
                                                    int rows, std::uint32_t opacity) {
  const __m256i full = _mm256_set1_epi32(-1);
  const __m256i fade = _mm256_set1_epi16(short(opacity));
  for (int y = 0; y < rows; ++y, dst += dst_stride, src += src_stride) {
    int x = 0;
    for (; x + 8 <= w; x += 8) {
      const __m256i s = byte_mul_avx2(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + x)), fade);
      const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + x));
      // 255 - alpha in both 16-bit halves of each pixel.
      __m256i a = _mm256_srli_epi32(_mm256_andnot_si256(s, full), 24);
      a = _mm256_or_si256(a, _mm256_slli_epi32(a, 16));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + x), _mm256_add_epi32(s, byte_mul_avx2(d, a)));
    }
    for (; x < w; ++x) dst[x] = faded_pixel(dst[x], src[x], opacity);
  }
}
#endif

void fade_rows(std::uint32_t* dst, std::ptrdiff_t dst_stride, const std::uint32_t* src, std::ptrdiff_t src_stride,
               int w, int rows, std::uint32_t opacity) {
#ifdef CORVANE_LAYER_AVX2
  if (layer_avx2_usable()) return fade_rows_avx2(dst, dst_stride, src, src_stride, w, rows, opacity);
#endif
  fade_rows_plain(dst, dst_stride, src, src_stride, w, rows, opacity);
}

std::atomic<std::uint64_t> g_own_translucent_images{0};

// Whether every clear pixel of an image is all zeros, as a premultiplied
// image's are, by the image's cache key (which changes with its pixels).
bool clear_pixels_are_zero(const QImage& image) {
  static std::mutex mutex;
  static std::unordered_map<qint64, bool> known;
  const qint64 key = image.cacheKey();
  {
    std::lock_guard lock(mutex);
    if (auto it = known.find(key); it != known.end()) return it->second;
  }
  bool zero = true;
  for (int y = 0; y < image.height() && zero; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
    zero = std::none_of(row, row + image.width(), [](std::uint32_t px) { return (px >> 24) == 0 && px != 0; });
  }
  std::lock_guard lock(mutex);
  // Only the pictures of the last few views are asked about again.
  if (known.size() >= 4096) known.clear();
  known.emplace(key, zero);
  return zero;
}

}  // namespace

std::optional<FadedImage> faded_image(QPainter& p, QPoint at, const QImage& image) {
  if (image.format() != QImage::Format_ARGB32_Premultiplied || image.isNull()) return std::nullopt;
  const auto target = direct_target_at_any_opacity(p);
  if (!target) return std::nullopt;
  const DirectTarget& t = *target;
  // Placed by whole device pixels only.
  if (t.scale != 1 || t.dx != std::floor(t.dx) || t.dy != std::floor(t.dy) || std::abs(t.dx) > 1e8 ||
      std::abs(t.dy) > 1e8)
    return std::nullopt;
  at += QPoint(int(t.dx), int(t.dy));
  // Qt keeps the opacity in 256ths, cut off, and blends at that times 255
  // over 256 (so 0.55 is 140 of 256 and 139 of 255).
  const int in_256ths = int(p.opacity() * 256);
  if (in_256ths <= 0 || in_256ths >= 256) return std::nullopt;
  if (!clear_pixels_are_zero(image)) return std::nullopt;
  FadedImage f;
  f.image = image;
  f.at = at;
  f.bits = t.bits;
  f.stride = t.stride;
  f.x0 = std::max(t.x0, at.x()), f.x1 = std::min(t.x1, at.x() + image.width());
  f.y0 = std::max(t.y0, at.y()), f.y1 = std::min(t.y1, at.y() + image.height());
  f.opacity = std::uint32_t(in_256ths * 255) >> 8;
  return f;
}

void blend_faded_images(std::span<const FadedImage> batch) {
  g_own_translucent_images.fetch_add(batch.size(), std::memory_order_relaxed);
  int top = INT_MAX, bottom = INT_MIN;
  std::int64_t pixels = 0;
  for (const FadedImage& f : batch) {
    if (f.x0 >= f.x1 || f.y0 >= f.y1) continue;
    top = std::min(top, f.y0), bottom = std::max(bottom, f.y1);
    pixels += std::int64_t(f.x1 - f.x0) * (f.y1 - f.y0);
  }
  if (top >= bottom) return;
  // Each picture's rows within [from, to), picture after picture.
  const auto rows = [&](int from, int to) {
    for (const FadedImage& f : batch) {
      const int y0 = std::max(f.y0, from), y1 = std::min(f.y1, to);
      if (f.x0 >= f.x1 || y0 >= y1) continue;
      const auto* src = reinterpret_cast<const std::uint32_t*>(f.image.constBits());
      const std::ptrdiff_t src_stride = f.image.bytesPerLine() / 4;
      fade_rows(f.bits + std::ptrdiff_t(y0) * f.stride + f.x0, f.stride,
                src + std::ptrdiff_t(y0 - f.at.y()) * src_stride + (f.x0 - f.at.x()), src_stride, f.x1 - f.x0, y1 - y0,
                f.opacity);
    }
  };
  if (bottom - top >= kSplitRows && pixels >= kMinLayerPixels)
    rows_in_halves(top, bottom, rows);
  else
    rows(top, bottom);
}

bool blend_image_at_opacity(QPainter& p, QPoint at, const QImage& image) {
  const std::optional<FadedImage> f = faded_image(p, at, image);
  if (!f) return false;
  blend_faded_images(std::span<const FadedImage>(&*f, 1));
  return true;
}

bool blend_large_layer(QPainter& p, const QImage& layer, const QRectF& at) {
  if (layer.format() != QImage::Format_ARGB32_Premultiplied || qsizetype(layer.width()) * layer.height() < kMinLayerPixels)
    return false;
  const auto target = direct_target(p);
  if (!target) return false;
  const DirectTarget& t = *target;
  // Placed unscaled on whole device pixels, as Qt's plain copy is.
  if (t.scale != 1 || at.width() != layer.width() || at.height() != layer.height()) return false;
  const double left = at.x() + t.dx, top = at.y() + t.dy;
  if (left != std::floor(left) || top != std::floor(top) || std::abs(left) > 1e8 || std::abs(top) > 1e8) return false;
  const int lx = int(left), ly = int(top);
  const int x0 = std::max(t.x0, lx), x1 = std::min(t.x1, lx + layer.width());
  const int y0 = std::max(t.y0, ly), y1 = std::min(t.y1, ly + layer.height());
  g_own_layers.fetch_add(1, std::memory_order_relaxed);
  if (x0 >= x1 || y0 >= y1) return true;
  const auto* src_bits = reinterpret_cast<const std::uint32_t*>(layer.constBits());
  const std::ptrdiff_t src_stride = layer.bytesPerLine() / 4;
  const auto rows = [&](int from, int to) {
    blend_rows(t.bits + std::ptrdiff_t(from) * t.stride + x0, t.stride,
               src_bits + std::ptrdiff_t(from - ly) * src_stride + (x0 - lx), src_stride, x1 - x0, to - from);
  };
  if (y1 - y0 >= kSplitRows)
    rows_in_halves(y0, y1, rows);
  else
    rows(y0, y1);
  return true;
}

}  // namespace tk::qt

namespace tk {

std::uint64_t painted_own_layers() { return qt::g_own_layers.load(std::memory_order_relaxed); }
std::uint64_t painted_own_translucent_images() {
  return qt::g_own_translucent_images.load(std::memory_order_relaxed);
}

}  // namespace tk
