#include "gui/views/map/render/trail_raster.hpp"

#include <algorithm>
#include <array>
#include <cmath>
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
  piece.shadow = &pixel_shares().table[a * kSamples];
  piece.strip = &strips[a * kAcrossSamples];
  // The reach of a pixel's shadow: past it nothing of the pixel is covered.
  piece.p = (piece.ex + piece.ey) / 2;
  const bool flat = piece.ex >= piece.ey;
  piece.slope = flat ? dy / dx : dx / dy;
  piece.reach = std::min(half + piece.p, kAcross) / (flat ? piece.ex : piece.ey);
  return true;
}

inline float strip_share(const float* strip, double d) {
  return strip[static_cast<int>((d + kAcross) * kAcrossSteps + 0.5)];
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

// Visits the pixels of the band the piece covers: `inside(at, index)` with
// an index into the strip's shares where the piece runs on, `at_end(at, c)`
// with the share itself near its flat ends.
template <class Inside, class AtEnd>
void raster_piece(const RasterPiece& piece, const RasterBand& band, const Inside& inside, const AtEnd& at_end) {
  const double length = piece.length, ux = piece.ux, uy = piece.uy, p = piece.p, reach = piece.reach;
  // Near its flat ends a pixel is covered by the share of its shadow along
  // the piece that lies within it too.
  const auto cover_at_end = [&](double xc, double yc, double d) {
    float c = strip_share(piece.strip, d);
    const double t = (xc - piece.ax) * ux + (yc - piece.ay) * uy;
    if (t < p || t > length - p) c *= share_below(piece.shadow, length - t) - share_below(piece.shadow, -t);
    return c;
  };
  const int y0 = band.y0, y1 = band.y1;
  if (piece.ex >= piece.ey) {
    // Along the columns: the line's height at each column's centre.
    const double slope = piece.slope, ex = piece.ex;
    double lo = std::min(piece.ax, piece.bx) - 1, hi = std::max(piece.ax, piece.bx) + 1;
    if (slope != 0) {
      // The columns whose line height comes within reach of the rows.
      double c0 = piece.ax + (y0 - reach - piece.ay) / slope, c1 = piece.ax + (y1 + reach - piece.ay) / slope;
      if (c0 > c1) std::swap(c0, c1);
      lo = std::max(lo, c0 - 1), hi = std::min(hi, c1 + 1);
    } else if (piece.ay + reach < y0 || piece.ay - reach > y1) {
      return;
    }
    if (!(lo <= hi)) return;
    const int i0 = std::max(band.x0, floor_int(std::max(lo, -1.0))), i1 = std::min(band.x1 - 1, floor_int(hi));
    const double end_margin = p + reach * piece.ey + 1;
    const double inv = 1 / ux;
    const auto step = static_cast<float>(ex * kAcrossSteps);
    for (int i = i0; i <= i1; ++i) {
      const double xc = i + 0.5;
      const double yl = piece.ay + (xc - piece.ax) * slope;
      const int j0 = std::max(y0, ceil_int(yl - reach - 0.5));
      const int j1 = std::min(y1 - 1, floor_int(yl + reach - 0.5));
      const double t = (xc - piece.ax) * inv;
      if (t < end_margin || t > length - end_margin) {
        for (int j = j0; j <= j1; ++j) at_end(band.at(i, j), cover_at_end(xc, j + 0.5, (j + 0.5 - yl) * ex));
        continue;
      }
      // Inside, the distance grows by a fixed step from pixel to pixel.
      float index = static_cast<float>(((j0 + 0.5 - yl) * ex + kAcross) * kAcrossSteps + 0.5);
      std::size_t at = band.at(i, j0);
      const auto stride = static_cast<std::size_t>(band.x1 - band.x0);
      for (int j = j0; j <= j1; ++j, index += step, at += stride)
        inside(at, std::clamp(static_cast<int>(index), 0, kAcrossSamples - 1));
    }
  } else {
    // Along the rows.
    const double slope = piece.slope, ey = piece.ey;
    const int j0 = std::max(y0, floor_int(std::min(piece.ay, piece.by) - 1));
    const int j1 = std::min(y1 - 1, floor_int(std::max(piece.ay, piece.by) + 1));
    const double end_margin = p + reach * piece.ex + 1;
    const double inv = 1 / uy;
    const auto step = static_cast<float>(ey * kAcrossSteps);
    for (int j = j0; j <= j1; ++j) {
      const double yc = j + 0.5;
      const double xl = piece.ax + (yc - piece.ay) * slope;
      const int i0 = std::max(band.x0, ceil_int(std::max(xl - reach - 0.5, -2.0)));
      const int i1 = std::min(band.x1 - 1, floor_int(std::min(xl + reach - 0.5, static_cast<double>(band.x1))));
      if (i0 > i1) continue;
      const double t = (yc - piece.ay) * inv;
      if (t < end_margin || t > length - end_margin) {
        for (int i = i0; i <= i1; ++i) at_end(band.at(i, j), cover_at_end(i + 0.5, yc, (i + 0.5 - xl) * ey));
        continue;
      }
      float index = static_cast<float>(((i0 + 0.5 - xl) * ey + kAcross) * kAcrossSteps + 0.5);
      std::size_t at = band.at(i0, j);
      for (int i = i0; i <= i1; ++i, index += step, ++at)
        inside(at, std::clamp(static_cast<int>(index), 0, kAcrossSamples - 1));
    }
  }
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
};

constexpr int kBandRows = 32;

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
  std::vector<RasterPiece> pieces;
  std::vector<std::uint32_t> colors(inks.size());
  std::vector<std::uint32_t> blend_of(inks.size());
  std::vector<RasterBlend> blends;
  std::unordered_map<std::uint32_t, std::uint32_t> blend_index;
  for (std::size_t k = 0; k < inks.size(); ++k) {
    colors[k] = raster_premultiplied(color, inks[k].alpha);
    // Trails share a few alphas: one table each.
    const auto [found, fresh] = blend_index.try_emplace(colors[k], static_cast<std::uint32_t>(blends.size()));
    if (fresh) blends.emplace_back(colors[k]);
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
      pieces.push_back(piece);
    }
  }
  // Premultiplied pixels, blended trail after trail in the painter's order,
  // a band of rows at a time.
  struct Scratch {
    std::vector<std::uint32_t> ink;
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
    std::uint32_t* ink = scratch.ink.data();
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
          const float* shares = piece.strip;
          const std::uint8_t* covers = strip_covers.data() + (shares - strips.data());
          raster_piece(
              piece, band, [&](std::size_t at, int index) { blend.put(ink[at], covers[index]); },
              [&](std::size_t at, float c) {
                if (c > 0) blend.put(ink[at], raster_coverage(c));
              });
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
    for (int j = band.y0; j < band.y1; ++j) {
      const std::uint32_t* from = ink + band.at(x0, j);
      std::uint8_t* px = &rgba[(static_cast<std::size_t>(j) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x0)) * 4];
      for (int i = x0; i < x1; ++i, ++from, px += 4) {
        const std::uint32_t v = *from, a = v >> 24;
        if (a == 0) {
          px[0] = px[1] = px[2] = px[3] = 0;
          continue;
        }
        const auto straight = [a](std::uint32_t x) {
          if (a == 255) return x;
          const std::uint32_t inv = (255u * 65536u + a / 2) / a;
          return std::min<std::uint32_t>((x * inv + 0x8000u) >> 16, 255);
        };
        px[0] = static_cast<std::uint8_t>(straight((v >> 16) & 0xffu));
        px[1] = static_cast<std::uint8_t>(straight((v >> 8) & 0xffu));
        px[2] = static_cast<std::uint8_t>(straight(v & 0xffu));
        px[3] = static_cast<std::uint8_t>(a);
      }
    }
  });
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
