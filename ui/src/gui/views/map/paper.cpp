/*
 * Makes the map's paper background, a texture of one colour whose alpha varies, and keeps it in
 * the scene's render cache. paper_texture_pixels prepares two layers of value noise and the
 * distances for the darker rim, then fills blocks of rows in parallel, with AVX2 where it can be
 * used and pixel by pixel otherwise. Both ways must give the same bytes, so a change to the
 * formula belongs in paper_alpha and paper_row_avx2 alike. draw_map_paper generates the pixels
 * again only when the size differs from the cached texture's or that texture was dropped.
 */
#include "gui/views/map/paper.hpp"

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

#include "gui/views/map/render/card.hpp"

namespace corvane::ui {

namespace {

// Mixes the bits by shifts and multiplications in unsigned arithmetic, which wraps by definition,
// so equal input gives equal noise everywhere.
std::uint32_t paper_hash(std::uint32_t h) {
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return h;
}

std::vector<std::pair<std::uint64_t, float>> paper_cells(std::uint32_t n, float cell_size) {
  std::vector<std::pair<std::uint64_t, float>> out;
  out.reserve(n);
  for (std::uint32_t i = 0; i < n; ++i) {
    const float a = static_cast<float>(i) / cell_size;
    const float cell = std::floor(a);
    const float f = a - cell;
    out.emplace_back(static_cast<std::uint64_t>(cell), (3 - 2 * f) * f * f);
  }
  return out;
}

}  // namespace

ValueNoise value_noise_new(std::uint32_t width, std::uint32_t height, float cell_size, std::uint32_t seed) {
  ValueNoise n;
  n.columns = paper_cells(width, cell_size);
  n.rows = paper_cells(height, cell_size);
  // Two more than the last cell's index: one turns the index into a count, the other adds the
  // neighbour that interpolation reads at cell + 1.
  n.lattice_columns = static_cast<std::size_t>((n.columns.empty() ? 0 : n.columns.back().first) + 2);
  n.lattice_rows = static_cast<std::size_t>((n.rows.empty() ? 0 : n.rows.back().first) + 2);
  n.lattice.resize(n.lattice_columns * n.lattice_rows);
  const std::uint32_t base = seed * 0xCB1AB31Fu;
  for (std::size_t m = 0; m < n.lattice_rows; ++m)
    for (std::size_t j = 0; j < n.lattice_columns; ++j) {
      // The value depends on seed, row and column alone, not on the texture's size, so a larger
      // texture continues the same pattern.
      const std::uint32_t h = base - static_cast<std::uint32_t>(m) * 669632447u -
                              static_cast<std::uint32_t>(j) * 1918454973u;
      n.lattice[m * n.lattice_columns + j] = static_cast<float>(paper_hash(h) & 0xFFFFu) / 65535.0f;
    }
  return n;
}

// Blends the two lattice rows around y once for the whole row. The result has one value per
// lattice column, and the pixel loops then only blend sideways.
void value_noise_row(const ValueNoise& noise, std::uint32_t y, std::vector<float>& out) {
  const auto [b, g] = noise.rows[y];
  const float* upper = noise.lattice.data() + b * noise.lattice_columns;
  const float* lower = upper + noise.lattice_columns;
  out.resize(noise.lattice_columns);
  for (std::size_t j = 0; j < noise.lattice_columns; ++j) out[j] = upper[j] + (lower[j] - upper[j]) * g;
}

namespace {

// What every row of a texture reads: the two noise layers, the vignette's
// radius and each column's squared distance from the centre.
struct PaperRows {
  std::uint32_t w = 0, h = 0;
  ValueNoise a, b;
  float fh = 0, r = 0;
  std::vector<float> dx2;
};

// The alpha of one pixel as the texture defines it: two noise layers, the
// darker rim beyond 0.55 of the half diagonal.
inline std::uint8_t paper_alpha(float na, float nb, float d2) {
  const float n = 0.6f * na + 0.4f * nb;
  float vignette = 0;
  // 0.3025 is 0.55 squared, so pixels inside the rim's edge need no square root. With n = 0.5, the
  // centre gets 0.0175 × 255, rounded to 4, and a corner, where t is close to 1, about 0.1175 ×
  // 255, rounded to 30.
  if (d2 > 0.3025f) {
    const float t = std::clamp((std::sqrt(d2) - 0.55f) / 0.45f, 0.0f, 1.0f);
    vignette = (3 - 2 * t) * t * t * 0.1f;
  }
  const float alpha = std::round(std::clamp(n * 0.035f + vignette, 0.0f, 1.0f) * 255);
  return static_cast<std::uint8_t>(std::clamp(alpha, 0.0f, 255.0f));
}

// Row y's pixels one at a time, `row_a` and `row_b` the layers' rows.
void paper_row_plain(const PaperRows& p, const float* row_a, const float* row_b, float dy2, std::uint8_t* px) {
  for (std::uint32_t x = 0; x < p.w; ++x) {
    const auto [ca, wa] = p.a.columns[x];
    const auto [cb, wb] = p.b.columns[x];
    const float na = row_a[ca] + (row_a[ca + 1] - row_a[ca]) * wa;
    const float nb = row_b[cb] + (row_b[cb + 1] - row_b[cb]) * wb;
    px[0] = 0x2E;
    px[1] = 0x26;
    px[2] = 0x20;
    px[3] = paper_alpha(na, nb, p.dx2[x] + dy2);
    px += 4;
  }
}

// Read once per texture, before the rows are handed out, so one texture never mixes the two ways.
std::atomic<bool> g_paper_vectored{true};

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define CORVANE_PAPER_AVX2 1

// Eight columns at a time. Each group of eight reads its lattice cells
// from one window of eight lattice values starting at the group's first
// cell, picked out lane by lane, so a layer's row needs no per-pixel
// look-up. The arithmetic is the plain row's, operation for operation and
// in float (no fused steps), so every byte comes out the same.
struct PaperGroups {
  // Per group: each layer's first cell; per column: its lane in the
  // window (and the next), its weight, its squared distance.
  std::vector<std::uint32_t> base_a, base_b;
  std::vector<std::int32_t> lane_a, lane_b;
  std::vector<float> weight_a, weight_b, dx2;
  std::size_t groups = 0;
};

// False when some group's cells do not fit one window (a cell narrower
// than a pixel and a half).
bool paper_groups(const PaperRows& p, PaperGroups& g) {
  // Rounded up to whole groups: 20 columns make 3 groups, and the arrays hold 24 columns. The
  // width must be at least 1, as p.w - 1 is used below.
  g.groups = (p.w + 7) / 8;
  const std::size_t n = g.groups * 8;
  g.base_a.resize(g.groups), g.base_b.resize(g.groups);
  g.lane_a.resize(n), g.lane_b.resize(n);
  g.weight_a.resize(n), g.weight_b.resize(n), g.dx2.resize(n);
  for (std::size_t k = 0; k < g.groups; ++k) {
    const std::uint64_t first_a = p.a.columns[k * 8].first, first_b = p.b.columns[k * 8].first;
    // Leaves room for the window's offsets above a 32-bit first cell.
    if (first_a > UINT32_MAX - 16 || first_b > UINT32_MAX - 16) return false;
    g.base_a[k] = static_cast<std::uint32_t>(first_a);
    g.base_b[k] = static_cast<std::uint32_t>(first_b);
    for (std::size_t i = k * 8; i < k * 8 + 8; ++i) {
      // Columns past the row's end repeat its last one.
      const std::size_t x = std::min<std::size_t>(i, p.w - 1);
      const std::uint64_t da = p.a.columns[x].first - first_a, db = p.b.columns[x].first - first_b;
      // The lane after this one is read too, and the window's last lane is 7, so 6 is the highest
      // that fits. After false the groups are only partly filled and must not be used.
      if (da > 6 || db > 6) return false;
      g.lane_a[i] = static_cast<std::int32_t>(da), g.lane_b[i] = static_cast<std::int32_t>(db);
      g.weight_a[i] = p.a.columns[x].second, g.weight_b[i] = p.b.columns[x].second;
      g.dx2[i] = p.dx2[x];
    }
  }
  return true;
}

// Compiled for AVX2 whatever the rest of the build targets, so it may be called only after
// paper_avx2_usable has returned true. Both rows must be readable for eight floats from any
// group's first cell, which is more than value_noise_row provides.
__attribute__((target("avx2"))) void paper_row_avx2(const PaperRows& p, const PaperGroups& g, const float* row_a,
                                                    const float* row_b, float dy2, std::uint8_t* out) {
  const __m256i one = _mm256_set1_epi32(1);
  const __m256 vdy2 = _mm256_set1_ps(dy2);
  const __m256 k06 = _mm256_set1_ps(0.6f), k04 = _mm256_set1_ps(0.4f);
  const __m256 edge = _mm256_set1_ps(0.3025f), k055 = _mm256_set1_ps(0.55f), k045 = _mm256_set1_ps(0.45f);
  const __m256 zero = _mm256_setzero_ps(), unit = _mm256_set1_ps(1.0f), k2 = _mm256_set1_ps(2.0f);
  const __m256 k3 = _mm256_set1_ps(3.0f), k01 = _mm256_set1_ps(0.1f), k0035 = _mm256_set1_ps(0.035f);
  const __m256 k255 = _mm256_set1_ps(255.0f), half = _mm256_set1_ps(0.5f);
  // Stored little-endian this is 2E 26 20 and a zero byte, the same colour bytes as in the plain
  // row; the alpha is put into the zero byte.
  const __m256i ink = _mm256_set1_epi32(0x0020262E);
  for (std::size_t k = 0; k < g.groups; ++k) {
    const std::size_t i = k * 8;
    const __m256 win_a = _mm256_loadu_ps(row_a + g.base_a[k]);
    const __m256 win_b = _mm256_loadu_ps(row_b + g.base_b[k]);
    const __m256i la = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(g.lane_a.data() + i));
    const __m256i lb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(g.lane_b.data() + i));
    // Picks each column's cell value out of the window; the next line does the same for its
    // right-hand neighbour.
    const __m256 a0 = _mm256_permutevar8x32_ps(win_a, la);
    const __m256 a1 = _mm256_permutevar8x32_ps(win_a, _mm256_add_epi32(la, one));
    const __m256 b0 = _mm256_permutevar8x32_ps(win_b, lb);
    const __m256 b1 = _mm256_permutevar8x32_ps(win_b, _mm256_add_epi32(lb, one));
    const __m256 na = _mm256_add_ps(a0, _mm256_mul_ps(_mm256_sub_ps(a1, a0), _mm256_loadu_ps(g.weight_a.data() + i)));
    const __m256 nb = _mm256_add_ps(b0, _mm256_mul_ps(_mm256_sub_ps(b1, b0), _mm256_loadu_ps(g.weight_b.data() + i)));
    const __m256 n = _mm256_add_ps(_mm256_mul_ps(k06, na), _mm256_mul_ps(k04, nb));
    const __m256 d2 = _mm256_add_ps(_mm256_loadu_ps(g.dx2.data() + i), vdy2);
    const __m256 rim = _mm256_cmp_ps(d2, edge, _CMP_GT_OQ);
    __m256 value = _mm256_mul_ps(n, k0035);
    // The square root and division are skipped when none of the eight pixels is in the rim.
    // Otherwise they are worked out for all eight, and the mask sets the part outside the rim to
    // zero.
    if (_mm256_movemask_ps(rim)) {
      __m256 t = _mm256_div_ps(_mm256_sub_ps(_mm256_sqrt_ps(d2), k055), k045);
      t = _mm256_min_ps(_mm256_max_ps(t, zero), unit);
      __m256 v = _mm256_mul_ps(_mm256_sub_ps(k3, _mm256_mul_ps(k2, t)), t);
      v = _mm256_mul_ps(_mm256_mul_ps(v, t), k01);
      value = _mm256_add_ps(value, _mm256_and_ps(rim, v));
    }
    // Rounded half away from zero (every value here is at least 0).
    const __m256 scaled = _mm256_mul_ps(_mm256_min_ps(_mm256_max_ps(value, zero), unit), k255);
    // Cut off first, then raised by 1 when the rest is 0.5 or more, as std::round does. The
    // processor's usual rounding goes to even and would turn 2.5 into 2 instead of 3.
    const __m256i whole = _mm256_cvttps_epi32(scaled);
    const __m256 rest = _mm256_sub_ps(scaled, _mm256_cvtepi32_ps(whole));
    // The comparison gives all one bits or none; masked with the integer 1 it becomes the 1 or 0
    // to add.
    const __m256i up = _mm256_castps_si256(_mm256_and_ps(_mm256_cmp_ps(rest, half, _CMP_GE_OQ), _mm256_castsi256_ps(one)));
    const __m256i px = _mm256_or_si256(ink, _mm256_slli_epi32(_mm256_add_epi32(whole, up), 24));
    // A whole store for the last, partial group would write into the next row, which another
    // thread may be filling, or past the buffer. At width 20 the third group copies only 4 pixels,
    // 16 bytes.
    if (i + 8 <= p.w) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i * 4), px);
    } else {
      alignas(32) std::uint8_t last[32];
      _mm256_store_si256(reinterpret_cast<__m256i*>(last), px);
      std::memcpy(out + i * 4, last, (p.w - i) * 4);
    }
  }
}

bool paper_avx2_usable() {
  static const bool usable = __builtin_cpu_supports("avx2");
  return usable;
}
#endif

}  // namespace

// Returns the former setting, so a caller can put it back afterwards.
bool set_paper_rows_vectored(bool on) { return g_paper_vectored.exchange(on); }

PaperPixels paper_texture_pixels(float width, float height) {
  PaperPixels out;
  // At least one pixel each way. The 1 comes first because std::max returns its first argument
  // when the other is NaN.
  out.width = static_cast<std::uint32_t>(std::max(1.0f, std::ceil(width)));
  out.height = static_cast<std::uint32_t>(std::max(1.0f, std::ceil(height)));
  PaperRows p;
  const std::uint32_t w = p.w = out.width, h = p.h = out.height;
  p.a = value_noise_new(w, h, 3, 0x0AB00B06u);
  p.b = value_noise_new(w, h, 11, 0x9F57B8EFu);
  const float fw = static_cast<float>(w), fh = p.fh = static_cast<float>(h);
  const float r = p.r = std::max(std::sqrt((fw / 2) * (fw / 2) + (fh / 2) * (fh / 2)), 1.1920929e-7f);
  p.dx2.resize(w);
  for (std::uint32_t x = 0; x < w; ++x) {
    // Measured from the pixel's centre in units of the half diagonal, which puts the corners near
    // 1 at any size. For 200 × 100, r is 111.8 and the first column gets (0.5 - 100) / 111.8 =
    // -0.89, squared 0.79.
    const float d = (static_cast<float>(x) + 0.5f - fw / 2) / r;
    p.dx2[x] = d * d;
  }
  bool vectored = false;
#ifdef CORVANE_PAPER_AVX2
  PaperGroups groups;
  // Has to follow the filling of the columns and dx2, which paper_groups copies. If any of the
  // three conditions fails, the plain rows are used.
  vectored = g_paper_vectored.load(std::memory_order_relaxed) && paper_avx2_usable() && paper_groups(p, groups);
#endif
  // Sized before the parallel part, so the blocks write to separate ranges of a buffer that no
  // longer moves.
  out.rgba.resize(static_cast<std::size_t>(w) * h * 4);
  // Each row depends on nothing but its own y, so blocks of rows are made
  // side by side with the same bytes as one row after another.
  tbb::parallel_for(tbb::blocked_range<std::uint32_t>(0, h, 64), [&](const tbb::blocked_range<std::uint32_t>& rows) {
    // Each block has its own row buffers and reuses them from row to row; sharing them between
    // blocks would be a data race.
    std::vector<float> row_a, row_b;
    std::uint8_t* px = out.rgba.data() + static_cast<std::size_t>(rows.begin()) * w * 4;
    for (std::uint32_t y = rows.begin(); y < rows.end(); ++y) {
      value_noise_row(p.a, y, row_a);
      value_noise_row(p.b, y, row_b);
      const float dy = (static_cast<float>(y) + 0.5f - fh / 2) / r;
      const float dy2 = dy * dy;
#ifdef CORVANE_PAPER_AVX2
      // value_noise_row cuts the buffers back to the lattice width, so they are extended again for
      // each row. A group's first cell is at most lattice_columns - 2 and its window ends 7
      // further on, so 8 extra values are enough.
      if (vectored) {
        // A group's window may reach past the row's last lattice value.
        row_a.resize(p.a.lattice_columns + 8), row_b.resize(p.b.lattice_columns + 8);
        paper_row_avx2(p, groups, row_a.data(), row_b.data(), dy2, px);
        px += static_cast<std::size_t>(w) * 4;
        continue;
      }
#endif
      paper_row_plain(p, row_a.data(), row_b.data(), dy2, px);
      px += static_cast<std::size_t>(w) * 4;
    }
  });
  return out;
}

std::vector<tk::Geometry> draw_map_paper(const MapScene& scene, float width, float height) {
  if (!scene.render_cache) return {};
  MapRenderCache& cache = *scene.render_cache;
  if (!scene.look.paper || scene.hide_story_overlays) {
    // With the paper off, the cached drawing and the texture are both released, once, as the key
    // is then empty.
    if (cache.paper_key) {
      cache.paper_key.reset();
      cache.paper.clear();
      cache.paper_texture.reset();
    }
    return {};
  }
  const tk::Size size{width, height};
  if (!cache.paper_key || !(cache.paper_key->width == width && cache.paper_key->height == height)) {
    cache.paper.clear();
    cache.paper_key = size;
  }
  return {cache.paper.draw(size, [&](tk::canvas::Frame& frame) {
    // The texture carries its own size, so a redraw at the same size uses the existing image,
    // while a new size replaces it here.
    if (!cache.paper_texture || !(cache.paper_texture->first.width == width && cache.paper_texture->first.height == height)) {
      PaperPixels pixels = paper_texture_pixels(width, height);
      cache.paper_texture.emplace(size, tk::ImageHandle::from_rgba(pixels.width, pixels.height, std::move(pixels.rgba)));
    }
    frame.draw_image(cache.paper_texture->second, tk::Rect(0, 0, width, height), {}, 1.0f);
  })};
}

std::shared_ptr<const tk::canvas::Program> map_paper_canvas_program(MapPaperCanvas canvas) {
  return map_passive_program(std::move(canvas.scene), &draw_map_paper);
}

}  // namespace corvane::ui
