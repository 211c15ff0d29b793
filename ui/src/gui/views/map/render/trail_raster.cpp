#include "gui/views/map/render/trail_raster.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <memory>
#include <numbers>
#include <unordered_map>

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/enumerable_thread_specific.h>
#include <oneapi/tbb/parallel_for.h>

#include "tk/direct_paint.hpp"

namespace corvane::ui {

namespace {

// A pixel's square seen along a direction: the share of it lying below a
// distance s from its centre, for directions of 0° to 45° from an axis (the
// rest by symmetry), tabulated in 256ths of a pixel.
constexpr int kAngles = 64;
constexpr double kReach = 0.75;  // beyond half the diagonal
constexpr int kSteps = 256;
constexpr int kSamples = static_cast<int>(2 * kReach * kSteps) + 1;

struct PixelShares {
  std::vector<float> table;  // kAngles + 1 rows of kSamples
  PixelShares() : table(static_cast<std::size_t>(kAngles + 1) * kSamples) {
    for (int a = 0; a <= kAngles; ++a) {
      const double theta = std::numbers::pi / 4 * a / kAngles;
      const double cx = std::cos(theta), cy = std::sin(theta);
      // The square's shadow: a trapezoid of half width p, flat within q, cx high.
      const double p = (cx + cy) / 2, q = (cx - cy) / 2, h = 1 / cx;
      for (int i = 0; i < kSamples; ++i) {
        const double s = -kReach + static_cast<double>(i) / kSteps;
        double v;
        if (s <= -p) v = 0;
        else if (s >= p) v = 1;
        else if (p - q < 1e-9) v = (s + p) * h;  // along an axis: a box
        else if (s <= -q) v = (s + p) * (s + p) * h / (2 * (p - q));
        else if (s <= q) v = (p - q) * h / 2 + (s + q) * h;
        else v = 1 - (p - s) * (p - s) * h / (2 * (p - q));
        table[static_cast<std::size_t>(a) * kSamples + static_cast<std::size_t>(i)] = static_cast<float>(v);
      }
    }
  }
};

const PixelShares& pixel_shares() {
  static const PixelShares shares;
  return shares;
}

// floor and ceil of a value well inside the int range, without the
// library's care for the rest, which costs several times as much.
inline int floor_int(double v) {
  const int i = static_cast<int>(v);
  return i - (v < static_cast<double>(i));
}
inline int ceil_int(double v) {
  const int i = static_cast<int>(v);
  return i + (v > static_cast<double>(i));
}

inline float share_below(const float* row, double s) {
  if (s <= -kReach) return 0;
  if (s >= kReach) return 1;
  return row[static_cast<int>((s + kReach) * kSteps + 0.5)];
}

// The share of a pixel a strip `half` either side of a line covers, by the
// pixel centre's distance d from the line, for each direction of the table
// above, over |d| <= kAcross.
// Small enough to stay in the cache beside the pixels: in 64ths.
constexpr double kAcross = 1.5;
constexpr int kAcrossSteps = 64;
constexpr int kAcrossSamples = static_cast<int>(2 * kAcross * kAcrossSteps) + 1;

std::vector<float> strip_shares(double half) {
  std::vector<float> out(static_cast<std::size_t>(kAngles + 1) * kAcrossSamples);
  const PixelShares& shares = pixel_shares();
  for (int a = 0; a <= kAngles; ++a) {
    const float* row = &shares.table[static_cast<std::size_t>(a) * kSamples];
    for (int i = 0; i < kAcrossSamples; ++i) {
      const double d = -kAcross + static_cast<double>(i) / kAcrossSteps;
      out[static_cast<std::size_t>(a) * kAcrossSamples + static_cast<std::size_t>(i)] =
          share_below(row, half - d) - share_below(row, -half - d);
    }
  }
  return out;
}

// One piece in the picture's pixels, with what its pixels are found by.
struct RasterPiece {
  double ax, ay, bx, by;
  std::uint32_t ink;  // in the inks
  double length = 0, ux = 0, uy = 0, ex = 0, ey = 0;
  double slope = 0, reach = 0, p = 0;
  std::uint32_t angle = 0;        // its row in the tables by direction
  // The line across its major axis at step m of the picture, base + m
  // rise, its reach across, and an index's step across and its offset, in
  // fixed point (see raster_piece).
  std::int64_t base = 0, rise = 0, reach_fixed = 0, per_n = 0, offset = 0;
  double per_slope = 0, per_major = 0;  // 1 / slope (0 for none), 1 / the major axis's component
  const float* shadow = nullptr;  // the pixel's shadow along the piece's direction
  const float* strip = nullptr;   // the strip's share by distance
};

bool shape_piece(RasterPiece& piece, double half, const std::vector<float>& strips) {
  const double dx = piece.bx - piece.ax, dy = piece.by - piece.ay;
  piece.length = std::hypot(dx, dy);
  if (!(piece.length > 0) || !std::isfinite(piece.length)) return false;
  piece.ux = dx / piece.length, piece.uy = dy / piece.length;
  piece.ex = std::abs(piece.ux), piece.ey = std::abs(piece.uy);
  const double theta = std::atan2(std::min(piece.ex, piece.ey), std::max(piece.ex, piece.ey));
  const auto a = static_cast<std::size_t>(std::lround(theta / (std::numbers::pi / 4) * kAngles));
  piece.angle = static_cast<std::uint32_t>(a);
  piece.shadow = &pixel_shares().table[a * kSamples];
  piece.strip = &strips[a * kAcrossSamples];
  // The reach of a pixel's shadow: past it nothing of the pixel is covered.
  piece.p = (piece.ex + piece.ey) / 2;
  const bool flat = piece.ex >= piece.ey;
  piece.slope = flat ? dy / dx : dx / dy;
  piece.reach = std::min(half + piece.p, kAcross) / (flat ? piece.ex : piece.ey);
  piece.per_slope = piece.slope != 0 ? 1 / piece.slope : 0;
  piece.per_major = 1 / (flat ? piece.ux : piece.uy);
  return true;
}

inline float strip_share(const float* strip, double d) {
  return strip[std::clamp(static_cast<int>((d + kAcross) * kAcrossSteps + 0.5), 0, kAcrossSamples - 1)];
}

// The rows and columns of the picture one pass paints: rows [y0, y1),
// columns [x0, x1); a pixel's place in the pass's own buffer counts from
// (x0, y0).
struct RasterBand {
  int x0, x1, y0, y1;
  std::size_t at(int i, int j) const {
    return static_cast<std::size_t>(j - y0) * static_cast<std::size_t>(x1 - x0) + static_cast<std::size_t>(i - x0);
  }
};

// Fixed point for the walk along a piece: 32 bits of a pixel for the
// line's place, 24 bits of one for a pixel's index into the shares.
constexpr int kLineBits = 32;
constexpr std::int64_t kLineOne = std::int64_t{1} << kLineBits;
constexpr int kFixedBits = 24;
constexpr std::int64_t kFixedOne = std::int64_t{1} << kFixedBits;
inline std::int64_t to_line(double v) { return std::llround(v * static_cast<double>(kLineOne)); }
inline std::int64_t to_fixed(double v) { return std::llround(v * static_cast<double>(kFixedOne)); }

// Visits the pixels of the band the piece covers: `inside(at, index)` with
// an index into the strip's shares where the piece runs on, `at_end(at, c)`
// with the share itself near its flat ends. The walk goes along the
// piece's major axis (columns for a flat piece, rows for a steep one); the
// line's place across it at each step, and the pixels' indices, are kept
// in fixed point, each step adding the same whole number to a start worked
// out on the canvas's own pixels, so that a pixel's share is the same
// whichever band, window or picture at that phase it is painted in.
template <class Inside, class AtEnd>
void raster_piece(const RasterPiece& piece, const RasterBand& band, const Inside& inside, const AtEnd& at_end) {
  const double length = piece.length, ux = piece.ux, uy = piece.uy, p = piece.p, reach = piece.reach;
  const bool flat = piece.ex >= piece.ey;
  // The major axis m, the minor n: their coordinates of the piece's start,
  // its far end's major one, the band's ranges, and a pixel's step in the
  // band's buffer along each.
  const double am = flat ? piece.ax : piece.ay, an = flat ? piece.ay : piece.ax;
  const double bm = flat ? piece.bx : piece.by;
  const int m_lo = flat ? band.x0 : band.y0, m_hi = flat ? band.x1 : band.y1;
  const int n_lo = flat ? band.y0 : band.x0, n_hi = flat ? band.y1 : band.x1;
  const auto width = static_cast<std::ptrdiff_t>(band.x1 - band.x0);
  const std::ptrdiff_t m_stride = flat ? 1 : width, n_stride = flat ? width : 1;
  const double slope = piece.slope, e = flat ? piece.ex : piece.ey, e_minor = flat ? piece.ey : piece.ex;
  // The steps whose line comes within reach of the band across it.
  double lo = std::min(am, bm) - 1, hi = std::max(am, bm) + 1;
  if (slope != 0) {
    double c0 = am + (n_lo - reach - an) * piece.per_slope, c1 = am + (n_hi + reach - an) * piece.per_slope;
    if (c0 > c1) std::swap(c0, c1);
    lo = std::max(lo, c0 - 1), hi = std::min(hi, c1 + 1);
  } else if (an + reach < n_lo || an - reach > n_hi) {
    return;
  }
  if (!(lo <= hi)) return;
  const int m0 = std::max(m_lo, floor_int(std::max(lo, -2.0))), m1 = std::min(m_hi - 1, floor_int(std::min(hi, m_hi + 1.0)));
  if (m0 > m1) return;
  // Near its flat ends a pixel is covered by the share of its shadow along
  // the piece that lies within it too; those steps are walked as exactly.
  const double end_margin = p + reach * e_minor + 1;
  const double inv = piece.per_major;
  const auto near_end = [&](int m) {
    const double t = (m + 0.5 - am) * inv;
    return t < end_margin || t > length - end_margin;
  };
  const auto end_step = [&](int m) {
    const double mc = m + 0.5;
    const double nl = an + (mc - am) * slope;
    const int n0 = std::max(n_lo, ceil_int(nl - reach - 0.5)), n1 = std::min(n_hi - 1, floor_int(nl + reach - 0.5));
    for (int n = n0; n <= n1; ++n) {
      const double nc = n + 0.5;
      const double xc = flat ? mc : nc, yc = flat ? nc : mc;
      float c = strip_share(piece.strip, (nc - nl) * e);
      const double t = (xc - piece.ax) * ux + (yc - piece.ay) * uy;
      if (t < p || t > length - p) c *= share_below(piece.shadow, length - t) - share_below(piece.shadow, -t);
      at_end(band.at(flat ? m : n, flat ? n : m), c);
    }
  };
  // The steps away from the ends, [k0, k1]: t runs one way along m, so
  // they are one run, found from its reckoned edges step by step.
  double s0 = am - 0.5 + end_margin / inv, s1 = am - 0.5 + (length - end_margin) / inv;
  if (s0 > s1) std::swap(s0, s1);
  int k0 = std::clamp(ceil_int(std::clamp(s0, m0 - 2.0, m1 + 2.0)), m0, m1 + 1);
  while (k0 > m0 && !near_end(k0 - 1)) --k0;
  while (k0 <= m1 && near_end(k0)) ++k0;
  int k1 = std::clamp(floor_int(std::clamp(s1, m0 - 2.0, m1 + 2.0)), k0 - 1, m1);
  while (k1 < m1 && !near_end(k1 + 1)) ++k1;
  while (k1 >= k0 && near_end(k1)) --k1;
  for (int m = m0; m < k0; ++m) end_step(m);
  if (k0 <= k1) {
    const std::int64_t base = piece.base, rise = piece.rise, r = piece.reach_fixed, half_pixel = kLineOne / 2;
    // index = ((n + 0.5 - nl) e + kAcross) steps + 0.5, in fixed point too.
    const std::int64_t per_n = piece.per_n, offset = piece.offset;
    std::int64_t nl = base + static_cast<std::int64_t>(k0) * rise;
    for (int m = k0; m <= k1; ++m, nl += rise) {
      const int n0 = std::max(n_lo, static_cast<int>((nl - r - half_pixel + kLineOne - 1) >> kLineBits));
      const int n1 = std::min(n_hi - 1, static_cast<int>((nl + r - half_pixel) >> kLineBits));
      if (n0 > n1) continue;
      const std::int64_t across = ((static_cast<std::int64_t>(n0) << kLineBits) + half_pixel - nl) >> (kLineBits - kFixedBits);
      std::int64_t index = ((across * per_n) >> kFixedBits) + offset;
      std::ptrdiff_t at = static_cast<std::ptrdiff_t>(m - m_lo) * m_stride + static_cast<std::ptrdiff_t>(n0 - n_lo) * n_stride;
      const std::int64_t last = index + static_cast<std::int64_t>(n1 - n0) * per_n;
      if (index >= 0 && (last >> kFixedBits) < kAcrossSamples) {
        for (int n = n0; n <= n1; ++n, index += per_n, at += n_stride)
          inside(static_cast<std::size_t>(at), static_cast<int>(index >> kFixedBits));
      } else {
        for (int n = n0; n <= n1; ++n, index += per_n, at += n_stride)
          inside(static_cast<std::size_t>(at), std::clamp(static_cast<int>(index >> kFixedBits), 0, kAcrossSamples - 1));
      }
    }
  }
  for (int m = std::max(k1 + 1, k0); m <= m1; ++m) end_step(m);
}

// A solid colour at an alpha as the painter holds it: 16 bits a channel,
// premultiplied there, then in bytes.
std::uint32_t raster_premultiplied(tk::Color color, float alpha) {
  const auto wide = [](float v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 65535.0f)); };
  const std::uint32_t a = wide(alpha);
  const auto times = [a](std::uint32_t c) {
    const std::uint32_t x = c * a;
    return (x + (x >> 16) + 0x8000u) >> 16;
  };
  const auto narrow = [](std::uint32_t c) { return (c - (c >> 8) + 0x80u) >> 8; };
  return (narrow(a) << 24) | (narrow(times(wide(color.r))) << 16) | (narrow(times(wide(color.g))) << 8) |
         narrow(times(wide(color.b)));
}

// A pixel's coverage as the painter counts it: in 256ths, full from 255 on.
inline std::uint32_t raster_coverage(float c) {
  return static_cast<std::uint32_t>(std::min(c * 256.0f + 0.01f, 255.0f));
}

// The colour laid over a pixel at each coverage, as a solid span blends:
// the colour's share, and what is left of the pixel under it. Coverage 0
// leaves the pixel as it was.
struct RasterBlend {
  std::uint32_t color;
  std::array<std::uint32_t, 256> source{};
  std::array<std::uint32_t, 256> rest{};
  explicit RasterBlend(std::uint32_t premultiplied) : color(premultiplied) {
    for (std::uint32_t c = 0; c < 256; ++c) {
      source[c] = tk::premul_byte_mul(color, c);
      rest[c] = 255 - (source[c] >> 24);
    }
  }
  void put(std::uint32_t& d, std::uint32_t cover) const { d = source[cover] + tk::premul_byte_mul(d, rest[cover]); }
  // The painter's arithmetic on the alpha byte alone.
  void put(std::uint8_t& d, std::uint32_t cover) const {
    const std::uint32_t t = std::uint32_t{d} * rest[cover];
    d = static_cast<std::uint8_t>((source[cover] >> 24) + ((t + (t >> 8) + 0x80u) >> 8));
  }
};

// The one blend of a picture whose trails share one alpha, by direction
// and index into the strip's shares: the colour's alpha share of the
// pixel's coverage there, and what it leaves of the alpha under it.
struct FoldedBlend {
  std::vector<std::uint16_t> at;  // source | rest << 8
  FoldedBlend(const RasterBlend& blend, const std::vector<std::uint8_t>& covers) : at(covers.size()) {
    for (std::size_t i = 0; i < covers.size(); ++i)
      at[i] = static_cast<std::uint16_t>((blend.source[covers[i]] >> 24) | (blend.rest[covers[i]] << 8));
  }
  static void put(std::uint8_t& d, std::uint32_t folded) {
    const std::uint32_t t = std::uint32_t{d} * (folded >> 8);
    d = static_cast<std::uint8_t>((folded & 0xffu) + ((t + (t >> 8) + 0x80u) >> 8));
  }
};

constexpr int kBandRows = 64;

// The trails' pixels a band of rows at a time, blended trail after trail
// in the painter's order: premultiplied (`Pixel` a word), or, where every
// trail has the one colour at the one alpha, that alpha alone (a byte):
// its colour is then the same wherever it covers a pixel.
template <class Pixel>
void raster_bands(const std::vector<RasterPiece>& pieces, const std::vector<RasterBlend>& blends,
                  const std::vector<std::uint32_t>& blend_of,
                  const std::vector<std::uint8_t>& strip_covers, int x0, int x1, int y0, int y1, int w,
                  std::uint32_t straight_color, std::vector<std::uint8_t>& rgba) {
  constexpr bool kAlpha = sizeof(Pixel) == 1;
  std::unique_ptr<FoldedBlend> folded;
  if constexpr (kAlpha) folded = std::make_unique<FoldedBlend>(blends.front(), strip_covers);
  struct Scratch {
    std::vector<Pixel> ink;
    std::vector<float> sum;
    std::vector<std::size_t> touched;
  };
  oneapi::tbb::enumerable_thread_specific<Scratch> scratches;
  const int bands = (y1 - y0 + kBandRows - 1) / kBandRows;
  const auto band_pixels = static_cast<std::size_t>(x1 - x0) * kBandRows;
  oneapi::tbb::parallel_for(0, bands, [&](int b) {
    const RasterBand band{x0, x1, y0 + b * kBandRows, std::min(y1, y0 + (b + 1) * kBandRows)};
    Scratch& scratch = scratches.local();
    scratch.ink.assign(band_pixels, 0);
    if (scratch.sum.size() < band_pixels) scratch.sum.assign(band_pixels, 0.0f);
    Pixel* ink = scratch.ink.data();
    float* sum = scratch.sum.data();
    std::size_t p = 0;
    while (p < pieces.size()) {
      // One trail's pieces follow each other.
      const std::uint32_t trail = pieces[p].ink;
      std::size_t q = p;
      while (q < pieces.size() && pieces[q].ink == trail) ++q;
      const RasterBlend& blend = blends[blend_of[trail]];
      bool any = false;
      for (std::size_t k = p; k < q; ++k) {
        const RasterPiece& piece = pieces[k];
        if (std::max(piece.ay, piece.by) < band.y0 - 2 || std::min(piece.ay, piece.by) > band.y1 + 2) continue;
        if (q - p == 1) {
          const auto row = static_cast<std::size_t>(piece.angle) * kAcrossSamples;
          const auto at_end = [&](std::size_t at, float c) {
            if (c > 0) blend.put(ink[at], raster_coverage(c));
          };
          if constexpr (kAlpha) {
            const std::uint16_t* shares = folded->at.data() + row;
            raster_piece(piece, band, [&](std::size_t at, int index) { FoldedBlend::put(ink[at], shares[index]); }, at_end);
          } else {
            const std::uint8_t* covers = strip_covers.data() + row;
            raster_piece(piece, band, [&](std::size_t at, int index) { blend.put(ink[at], covers[index]); }, at_end);
          }
          continue;
        }
        // A trail of several pieces covers a pixel once: their shares summed.
        any = true;
        const auto add = [&](std::size_t at, float c) {
          if (!(c > 0)) return;
          if (sum[at] == 0) scratch.touched.push_back(at);
          sum[at] += c;
        };
        raster_piece(
            piece, band, [&](std::size_t at, int index) { add(at, piece.strip[index]); }, add);
      }
      if (any) {
        for (std::size_t at : scratch.touched) {
          blend.put(ink[at], raster_coverage(std::min(sum[at], 1.0f)));
          sum[at] = 0;
        }
        scratch.touched.clear();
      }
      p = q;
    }
    // Straight RGBA, which the painter premultiplies again.
    const auto straight = [](std::uint32_t x, std::uint32_t a) {
      if (a == 255) return x;
      const std::uint32_t inv = (255u * 65536u + a / 2) / a;
      return std::min<std::uint32_t>((x * inv + 0x8000u) >> 16, 255);
    };
    for (int j = band.y0; j < band.y1; ++j) {
      const Pixel* from = ink + band.at(x0, j);
      std::uint8_t* px = &rgba[(static_cast<std::size_t>(j) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x0)) * 4];
      for (int i = x0; i < x1; ++i, ++from, px += 4) {
        if constexpr (kAlpha) {
          const std::uint8_t a = *from;
          const std::uint32_t v = a ? straight_color : 0;
          px[0] = static_cast<std::uint8_t>(v >> 16);
          px[1] = static_cast<std::uint8_t>(v >> 8);
          px[2] = static_cast<std::uint8_t>(v);
          px[3] = a;
        } else {
          const std::uint32_t v = *from, a = v >> 24;
          if (a == 0) {
            px[0] = px[1] = px[2] = px[3] = 0;
            continue;
          }
          px[0] = static_cast<std::uint8_t>(straight((v >> 16) & 0xffu, a));
          px[1] = static_cast<std::uint8_t>(straight((v >> 8) & 0xffu, a));
          px[2] = static_cast<std::uint8_t>(straight(v & 0xffu, a));
          px[3] = static_cast<std::uint8_t>(a);
        }
      }
    }
  });
}

}  // namespace

void raster_trails_into(const KeptTrails& kept, const std::vector<TrailInk>& inks, const TrailRasterArea& area,
                        const TrailRasterWindow& window, float width, tk::Color color, std::vector<std::uint8_t>& rgba) {
  const int w = std::max(area.width, 0), h = std::max(area.height, 0);
  const std::size_t pixels = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
  if (rgba.size() < pixels * 4) rgba.resize(pixels * 4, 0);
  const int x0 = std::clamp(window.left, 0, w), x1 = std::clamp(window.right, x0, w);
  const int y0 = std::clamp(window.top, 0, h), y1 = std::clamp(window.bottom, y0, h);
  if (x0 == x1 || y0 == y1) return;
  // The pieces in the picture's pixels, and each trail's colour.
  const double half = width / 2.0;
  const std::vector<float> strips = strip_shares(half);
  std::vector<std::uint8_t> strip_covers(strips.size());
  for (std::size_t i = 0; i < strips.size(); ++i) strip_covers[i] = static_cast<std::uint8_t>(raster_coverage(strips[i]));
  // The canvas's pixels the picture's lie on: its corner's pixel, and the
  // corner's place within it.
  const double corner_x = std::floor(area.left), corner_y = std::floor(area.top);
  const double phase_x = area.left - corner_x, phase_y = area.top - corner_y;
  std::vector<RasterPiece> pieces;
  std::vector<std::uint32_t> blend_of(inks.size());
  std::vector<RasterBlend> blends;
  std::unordered_map<std::uint32_t, std::uint32_t> blend_index;
  for (std::size_t k = 0; k < inks.size(); ++k) {
    const std::uint32_t premultiplied = raster_premultiplied(color, inks[k].alpha);
    // Trails share a few alphas: one table each.
    const auto [found, fresh] = blend_index.try_emplace(premultiplied, static_cast<std::uint32_t>(blends.size()));
    if (fresh) blends.emplace_back(premultiplied);
    blend_of[k] = found->second;
    const KeptTrails::Trail& trail = kept.trails[inks[k].trail];
    for (std::uint32_t i = trail.first; i < trail.end; ++i) {
      const auto& [a, e] = kept.pieces[i];
      RasterPiece piece{a.x - area.left, a.y - area.top, e.x - area.left, e.y - area.top,
                        static_cast<std::uint32_t>(k)};
      if (std::max(piece.ax, piece.bx) < x0 - 2 || std::min(piece.ax, piece.bx) > x1 + 2 ||
          std::max(piece.ay, piece.by) < y0 - 2 || std::min(piece.ay, piece.by) > y1 + 2 ||
          !shape_piece(piece, half, strips))
        continue;
      // The line in the canvas's pixels, then moved to the picture's by
      // whole pixels.
      const bool flat = piece.ex >= piece.ey;
      const double gax = a.x - phase_x, gay = a.y - phase_y, gbx = e.x - phase_x, gby = e.y - phase_y;
      const double am = flat ? gax : gay, an = flat ? gay : gax;
      const double slope = flat ? (gby - gay) / (gbx - gax) : (gbx - gax) / (gby - gay);
      // Walked from the pixel the piece starts in, the same for every
      // picture: a step's rounding adds up over the steps from there only.
      const auto m_corner = static_cast<std::int64_t>(flat ? corner_x : corner_y);
      const auto n_corner = static_cast<std::int64_t>(flat ? corner_y : corner_x);
      const double m_start = std::floor(am);
      piece.rise = to_line(slope);
      piece.reach_fixed = to_line(piece.reach);
      piece.per_n = to_fixed((flat ? piece.ex : piece.ey) * kAcrossSteps);
      piece.offset = to_fixed(kAcross * kAcrossSteps + 0.5);
      piece.base = to_line(an + (m_start + 0.5 - am) * slope) + (m_corner - static_cast<std::int64_t>(m_start)) * piece.rise -
                   n_corner * kLineOne;
      pieces.push_back(piece);
    }
  }
  if (blends.size() == 1) {
    // The colour a pixel holds once covered: the premultiplied colour of
    // that alpha made straight, as the painter's blends leave it.
    const std::uint32_t c = blends.front().color, a = c >> 24;
    const auto straight = [a](std::uint32_t x) {
      if (a == 255) return x;
      const std::uint32_t inv = (255u * 65536u + a / 2) / a;
      return std::min<std::uint32_t>((x * inv + 0x8000u) >> 16, 255);
    };
    const std::uint32_t straight_color =
        a == 0 ? 0 : (straight((c >> 16) & 0xffu) << 16) | (straight((c >> 8) & 0xffu) << 8) | straight(c & 0xffu);
    raster_bands<std::uint8_t>(pieces, blends, blend_of, strip_covers, x0, x1, y0, y1, w, straight_color, rgba);
  } else {
    raster_bands<std::uint32_t>(pieces, blends, blend_of, strip_covers, x0, x1, y0, y1, w, 0, rgba);
  }
}

std::vector<std::uint8_t> raster_trails(const KeptTrails& kept, const std::vector<TrailInk>& inks,
                                        const TrailRasterArea& area, float width, tk::Color color) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(std::max(area.width, 0)) *
                                     static_cast<std::size_t>(std::max(area.height, 0)) * 4,
                                 0);
  raster_trails_into(kept, inks, area, {0, 0, area.width, area.height}, width, color, rgba);
  return rgba;
}

}  // namespace corvane::ui
