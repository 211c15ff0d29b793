/*
 * Turns a picture into the layers of a round portrait: a face, a feathered shadow and, for
 * pictures with a mostly transparent border, a crisp silhouette. The picture is cropped to its
 * centred square and reduced first, and the other steps work on that square. The shadow's mask is
 * the picture's own alpha or, with an opaque border, a segmentation by colour distance from the
 * border. Shadow and silhouette must be made before the face is clipped to its circle, because
 * clipping rewrites the alpha they read. The helpers share no state; they pass tightly packed
 * buffers.
 */
#include "gui/views/map/portrait.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace corvane::ui {

namespace {

// Pixels with less alpha count as transparent, in the border test, the background estimate and the
// foreground test alike.
constexpr std::uint8_t kOpaqueAlpha = 16;
constexpr std::array<std::uint8_t, 3> kPortraitTint = {158, 147, 130};

// One axis of triangle resampling: the source indices and weights of each
// output sample.
struct TriangleTaps {
  // first[o] is the source index that weights[o][0] applies to; the following weights belong to
  // the following indices, and they sum to 1.
  std::vector<std::size_t> first;
  std::vector<std::vector<float>> weights;
};

// The filter is a triangle around the output sample's centre. Its half width q is 1 when
// enlarging, which is linear interpolation, and grows with the ratio when reducing, so that no
// source sample is skipped. For 4 samples to 2, r = q = 2: output 0 has its centre at c = 1 and
// takes sources 0 to 2 with raw weights 0.75, 0.75 and 0.25, divided by 1.75. n_in must be at
// least 1.
TriangleTaps triangle_taps(std::size_t n_in, std::size_t n_out) {
  TriangleTaps taps;
  taps.first.resize(n_out);
  taps.weights.resize(n_out);
  const double r = static_cast<double>(n_in) / static_cast<double>(n_out);
  const double q = std::max(1.0, r);
  for (std::size_t o = 0; o < n_out; ++o) {
    const double c = (static_cast<double>(o) + 0.5) * r;
    const double lo = std::floor(c - q);
    const std::size_t left =
        static_cast<std::size_t>(std::clamp(lo, 0.0, static_cast<double>(n_in - 1)));
    std::size_t right = std::min(static_cast<std::size_t>(std::max(0.0, std::ceil(c + q))), n_in);
    // Keeps at least one tap, which the fallback to w[0] below relies on.
    right = std::max(right, left + 1);
    std::vector<float>& w = taps.weights[o];
    double sum = 0;
    for (std::size_t i = left; i < right; ++i) {
      // c counts from the edge of the first sample, and sample i has its centre at i + 0.5, hence
      // c - 0.5 in index terms.
      const double weight = std::max(0.0, 1.0 - std::abs(static_cast<double>(i) - (c - 0.5)) / q);
      w.push_back(static_cast<float>(weight));
      sum += weight;
    }
    if (sum <= 0) {
      std::fill(w.begin(), w.end(), 0.0f);
      w[0] = 1.0f;
    } else {
      // At the picture's edges the window is cut off; without this division the border would come
      // out darker.
      for (float& v : w) v = static_cast<float>(v / sum);
    }
    taps.first[o] = left;
  }
  return taps;
}

// Rounds half away from zero, as lround does, clamped to a byte: in double
// the added half is exact for every float below 2^24.
std::uint8_t to_byte(float v) {
  // The negated comparison also sends NaN to 0, which a cast could not handle.
  if (!(v > 0.0f)) return 0;
  if (v >= 254.5f) return 255;
  return static_cast<std::uint8_t>(static_cast<double>(v) + 0.5);
}

// row[i] += weight * src[i] for i < n, in blocks the compiler turns into
// vector instructions (a fixed trip count, no aliasing).
void add_weighted_row(float* __restrict row, const std::uint8_t* __restrict src, float weight, std::size_t n) {
  constexpr std::size_t kBlock = 16;
  std::size_t i = 0;
  for (; i + kBlock <= n; i += kBlock)
    for (std::size_t j = 0; j < kBlock; ++j) row[i + j] += weight * static_cast<float>(src[i + j]);
  // The rest that does not fill a block: 10 RGBA pixels are 40 bytes, two blocks of 16 and 8 bytes
  // here.
  for (; i < n; ++i) row[i] += weight * static_cast<float>(src[i]);
}

// Resamples `channels`-byte pixels of a w x h picture whose rows lie
// `stride` bytes apart: rows first (to the new height), then columns, with
// float intermediates. Each output row's vertical sums are made and used at
// once, so the intermediate is one row, not the whole picture.
std::vector<std::uint8_t> resample_channels(const std::uint8_t* in, std::size_t stride, std::size_t w, std::size_t h,
                                            std::size_t channels, std::size_t out_w, std::size_t out_h) {
  std::vector<std::uint8_t> out(out_w * out_h * channels);
  // At equal size the filter has weight 1 on the sample itself and 0 on its neighbours, so a copy
  // gives the same bytes. It goes row by row because `stride` may be longer than a row.
  if (w == out_w && h == out_h) {
    for (std::size_t y = 0; y < h; ++y) std::copy_n(in + y * stride, w * channels, &out[y * w * channels]);
    return out;
  }
  const TriangleTaps vertical = triangle_taps(h, out_h);
  const TriangleTaps horizontal = triangle_taps(w, out_w);
  std::vector<float> row(w * channels);
  for (std::size_t y = 0; y < out_h; ++y) {
    // The buffer is reused for each output row and add_weighted_row accumulates, so it has to
    // start from zero.
    std::fill(row.begin(), row.end(), 0.0f);
    const std::vector<float>& weights = vertical.weights[y];
    for (std::size_t k = 0; k < weights.size(); ++k)
      add_weighted_row(row.data(), in + (vertical.first[y] + k) * stride, weights[k], w * channels);
    std::uint8_t* dst = &out[y * out_w * channels];
    for (std::size_t o = 0; o < out_w; ++o) {
      const std::vector<float>& taps = horizontal.weights[o];
      const float* from = &row[horizontal.first[o] * channels];
      // The same sums as the general loop below, with the four channels of a tap read together.
      if (channels == 4) {
        float acc[4] = {0, 0, 0, 0};
        for (std::size_t k = 0; k < taps.size(); ++k)
          for (std::size_t c = 0; c < 4; ++c) acc[c] += taps[k] * from[k * 4 + c];
        for (std::size_t c = 0; c < 4; ++c) dst[o * 4 + c] = to_byte(acc[c]);
        continue;
      }
      for (std::size_t c = 0; c < channels; ++c) {
        float acc = 0;
        for (std::size_t k = 0; k < taps.size(); ++k) acc += taps[k] * from[k * channels + c];
        dst[o * channels + c] = to_byte(acc);
      }
    }
  }
  return out;
}

// The band is the frame of pixels less than b from an edge; one test per pixel counts the corners
// once. Exactly half transparent is not enough: a 16 x 16 picture with b = 1 has 60 band pixels
// and needs 31 clear ones.
bool band_mostly_transparent(const std::vector<std::uint8_t>& rgba, std::size_t w, std::size_t h, std::size_t b) {
  std::size_t band = 0;
  std::size_t clear = 0;
  for (std::size_t y = 0; y < h; ++y)
    for (std::size_t x = 0; x < w; ++x) {
      // std::min(b, w) keeps the unsigned subtraction from wrapping when the band is wider than
      // the picture.
      if (!(x < b || y < b || x >= w - std::min(b, w) || y >= h - std::min(b, h))) continue;
      ++band;
      if (rgba[(y * w + x) * 4 + 3] < kOpaqueAlpha) ++clear;
    }
  return clear * 2 > band;
}

// A sixteenth of the side but at least one pixel: 128 gives 8, 10 gives 1.
std::size_t band_width(std::size_t k) { return std::max<std::size_t>(1, k / 16); }

// Marks every pixel of `value` reachable through 4-connected pixels of the
// same value from the seeds, with an explicit stack.
std::vector<char> flood_from(const std::vector<char>& grid, std::size_t s, char value,
                             const std::vector<std::size_t>& seeds) {
  std::vector<char> marked(grid.size(), 0);
  std::vector<std::size_t> stack;
  for (std::size_t i : seeds)
    if (grid[i] == value && !marked[i]) {
      // Marking at the push, not at the pop, puts a pixel on the stack at most once, and makes
      // repeated seeds harmless.
      marked[i] = 1;
      stack.push_back(i);
    }
  while (!stack.empty()) {
    const std::size_t i = stack.back();
    stack.pop_back();
    const std::size_t x = i % s;
    const std::size_t y = i / s;
    auto visit = [&](std::size_t j) {
      if (grid[j] == value && !marked[j]) {
        marked[j] = 1;
        stack.push_back(j);
      }
    };
    // The column checks stop a step from running over into the neighbouring row, where i - 1 and i
    // + 1 are still valid indices.
    if (x > 0) visit(i - 1);
    if (x + 1 < s) visit(i + 1);
    if (y > 0) visit(i - s);
    if (y + 1 < s) visit(i + s);
  }
  return marked;
}

// One 3 x 3 step on an s x s grid: erosion keeps a pixel if its whole neighbourhood is set,
// dilation sets it if any part is. Neighbours beyond the edge are left out rather than taken as
// empty, so a shape touching the edge is not eroded from that side.
std::vector<char> morph3(const std::vector<char>& grid, std::size_t s, bool erode) {
  std::vector<char> out(grid.size(), 0);
  for (std::size_t y = 0; y < s; ++y)
    for (std::size_t x = 0; x < s; ++x) {
      bool all = true;
      bool any = false;
      for (std::size_t yy = y == 0 ? 0 : y - 1; yy <= std::min(y + 1, s - 1); ++yy)
        for (std::size_t xx = x == 0 ? 0 : x - 1; xx <= std::min(x + 1, s - 1); ++xx) {
          const bool on = grid[yy * s + xx];
          all = all && on;
          any = any || on;
        }
      out[y * s + x] = erode ? all : any;
    }
  return out;
}

}  // namespace

RgbaImage resample_triangle(const RgbaImage& image, std::uint32_t width, std::uint32_t height) {
  return {width, height,
          resample_channels(image.pixels.data(), std::size_t(image.width) * 4, image.width, image.height, 4, width, height)};
}

GrayMask resample_triangle(const GrayMask& mask, std::uint32_t width, std::uint32_t height) {
  return {width, height, resample_channels(mask.values.data(), mask.width, mask.width, mask.height, 1, width, height)};
}

// The length grows with sigma, and the final | 1 makes it odd so that the kernel has a centre:
// sigma 4 gives 24.3, cut to 24 and raised to 25; sigma 1 gives 5; sigma 0.5 falls to the minimum
// of 3.
std::size_t gaussian_taps(double sigma) {
  const double n = std::floor(std::max(3.0, 2.0 * ((sigma - 0.8) / 0.3 + 1.0) + 1.0));
  return static_cast<std::size_t>(n) | 1u;
}

// The blur runs along the rows and then along the columns, which equals the two-dimensional kernel
// at much less work. Pixels beyond the edge repeat the nearest edge pixel. The first pass stays in
// float, so rounding happens once. sigma must be above 0, as it is a divisor.
GrayMask gaussian_blur(const GrayMask& mask, double sigma) {
  const std::size_t taps = gaussian_taps(sigma);
  const auto half = static_cast<std::ptrdiff_t>(taps / 2);
  std::vector<float> kernel(taps);
  double sum = 0;
  for (std::size_t i = 0; i < taps; ++i) {
    const double t = (static_cast<double>(i) - static_cast<double>(half)) / sigma;
    kernel[i] = static_cast<float>(std::exp(-0.5 * t * t));
    sum += kernel[i];
  }
  // Normalised to a sum of 1, so that an evenly filled area keeps its value.
  for (float& k : kernel) k = static_cast<float>(k / sum);
  const auto w = static_cast<std::ptrdiff_t>(mask.width);
  const auto h = static_cast<std::ptrdiff_t>(mask.height);
  std::vector<float> rows(mask.values.size());
  for (std::ptrdiff_t y = 0; y < h; ++y)
    for (std::ptrdiff_t x = 0; x < w; ++x) {
      float acc = 0;
      for (std::ptrdiff_t k = -half; k <= half; ++k)
        acc += kernel[static_cast<std::size_t>(k + half)] * mask.values[static_cast<std::size_t>(y * w + std::clamp(x + k, std::ptrdiff_t{0}, w - 1))];
      rows[static_cast<std::size_t>(y * w + x)] = acc;
    }
  GrayMask out{mask.width, mask.height, std::vector<std::uint8_t>(mask.values.size())};
  for (std::ptrdiff_t y = 0; y < h; ++y)
    for (std::ptrdiff_t x = 0; x < w; ++x) {
      float acc = 0;
      for (std::ptrdiff_t k = -half; k <= half; ++k)
        acc += kernel[static_cast<std::size_t>(k + half)] * rows[static_cast<std::size_t>(std::clamp(y + k, std::ptrdiff_t{0}, h - 1) * w + x)];
      out.values[static_cast<std::size_t>(y * w + x)] = to_byte(acc);
    }
  return out;
}

GrayMask portrait_alpha_plane(const RgbaImage& image) {
  GrayMask mask{image.width, image.height, std::vector<std::uint8_t>(std::size_t(image.width) * image.height)};
  for (std::size_t i = 0; i < mask.values.size(); ++i) mask.values[i] = image.pixels[i * 4 + 3];
  return mask;
}

// Scales the alpha by how far each pixel's centre lies within the circle, with a ramp one pixel
// wide at the rim. For width 4 the corner pixel is 2.12 from the centre: coverage 2 - 2.12 + 0.5 =
// 0.38, so alpha 255 becomes 97. The radius comes from the width alone, which suits a square. A
// second call would thin the rim again.
void clip_to_inscribed_circle(RgbaImage& image) {
  const float r = static_cast<float>(image.width) / 2.0f;
  for (std::uint32_t y = 0; y < image.height; ++y)
    for (std::uint32_t x = 0; x < image.width; ++x) {
      const float dx = static_cast<float>(x) + 0.5f - r;
      const float dy = static_cast<float>(y) + 0.5f - r;
      const float coverage = std::clamp(r - std::sqrt(dx * dx + dy * dy) + 0.5f, 0.0f, 1.0f);
      std::uint8_t& alpha = image.pixels[(std::size_t(y) * image.width + x) * 4 + 3];
      alpha = static_cast<std::uint8_t>(std::clamp(std::lround(static_cast<float>(alpha) * coverage), 0L, 255L));
    }
}

// The colour is the same everywhere, even where alpha is 0; the shape is in the alpha alone.
RgbaImage tinted_circle_silhouette(const GrayMask& mask) {
  RgbaImage out{mask.width, mask.height, std::vector<std::uint8_t>(mask.values.size() * 4)};
  for (std::size_t i = 0; i < mask.values.size(); ++i) {
    out.pixels[i * 4] = kPortraitTint[0];
    out.pixels[i * 4 + 1] = kPortraitTint[1];
    out.pixels[i * 4 + 2] = kPortraitTint[2];
    out.pixels[i * 4 + 3] = mask.values[i];
  }
  clip_to_inscribed_circle(out);
  return out;
}

bool border_mostly_transparent(const RgbaImage& image) {
  if (image.width == 0 || image.height == 0) return false;
  return band_mostly_transparent(image.pixels, image.width, image.height,
                                 band_width(std::min(image.width, image.height)));
}

// Takes the mask from the alpha plane or from a segmentation, feathers it and tints it. Gives none
// for an empty picture or an implausible segmentation, and then leaves `sigma_used` unwritten.
std::optional<RgbaImage> cut_out_portrait(const RgbaImage& image, double* sigma_used) {
  const std::size_t w = image.width;
  const std::size_t h = image.height;
  if (w == 0 || h == 0) return std::nullopt;
  const std::size_t k = std::min(w, h);
  GrayMask mask;
  if (border_mostly_transparent(image)) {
    mask = portrait_alpha_plane(image);
  } else {
    // Segmentation on a working square of at most 128 pixels.
    const std::size_t s = std::min<std::size_t>(k, 128);
    // A picture that is not square is squeezed into the working square here; the mask is stretched
    // back to the picture's size below.
    const bool resampled = !(w == s && h == s);
    const RgbaImage work = resampled ? resample_triangle(image, static_cast<std::uint32_t>(s), static_cast<std::uint32_t>(s)) : image;
    const std::size_t b = band_width(s);
    std::array<std::vector<std::uint8_t>, 3> channel;
    for (std::size_t y = 0; y < s; ++y)
      for (std::size_t x = 0; x < s; ++x) {
        if (!(x < b || y < b || x >= s - b || y >= s - b)) continue;
        const std::uint8_t* p = &work.pixels[(y * s + x) * 4];
        // Transparent pixels show no background, so their colour must not enter the estimate.
        if (p[3] < kOpaqueAlpha) continue;
        for (std::size_t c = 0; c < 3; ++c) channel[c].push_back(p[c]);
      }
    std::array<double, 3> background{};
    for (std::size_t c = 0; c < 3; ++c) {
      std::sort(channel[c].begin(), channel[c].end());
      // The median of each channel, which a few border pixels of the person hardly move: 10, 12
      // and 200 give 12, where the mean would be 74. Without usable pixels black is assumed.
      background[c] = channel[c].empty() ? 0.0 : channel[c][channel[c].size() / 2];
    }
    std::vector<std::uint32_t> distance(s * s);
    std::vector<std::uint64_t> histogram(442, 0);
    for (std::size_t i = 0; i < s * s; ++i) {
      const std::uint8_t* p = &work.pixels[i * 4];
      const double dr = p[0] - background[0], dg = p[1] - background[1], db = p[2] - background[2];
      distance[i] = static_cast<std::uint32_t>(std::round(std::sqrt(dr * dr + dg * dg + db * db)));
      // The largest distance, 255 times the root of 3, is 441.67 and rounds to 442, one past the
      // last bin, hence the clamp.
      ++histogram[std::min<std::uint32_t>(distance[i], 441)];
    }
    const double n = static_cast<double>(s * s);
    double total = 0;
    for (std::size_t t = 0; t < 442; ++t) total += static_cast<double>(t) * static_cast<double>(histogram[t]);
    // Tries every split of the histogram into distances up to t and above t, and keeps the one
    // with the largest between-class variance. w_b and s_b are the running count and sum of the
    // lower class. On a tie the lowest t stays.
    double w_b = 0, s_b = 0, best = 0;
    std::size_t best_t = 0;
    for (std::size_t t = 0; t < 442; ++t) {
      w_b += static_cast<double>(histogram[t]);
      s_b += static_cast<double>(t) * static_cast<double>(histogram[t]);
      if (w_b == 0) continue;
      const double w_f = n - w_b;
      // All pixels are in the lower class now; going on would divide by zero.
      if (w_f == 0) break;
      const double diff = s_b / w_b - (total - s_b) / w_f;
      const double variance = (w_b / n) * (w_f / n) * diff * diff;
      if (variance > best) {
        best = variance;
        best_t = t;
      }
    }
    // A weak split is not used. Two equal halves 16 apart give 0.5 * 0.5 * 256 = 64, below 100, so
    // the fixed threshold 48 applies; 100 apart they give 2500 and the found split counts.
    const std::uint32_t threshold = best >= 100 ? static_cast<std::uint32_t>(best_t) : 48;
    std::vector<char> fore(s * s);
    for (std::size_t i = 0; i < s * s; ++i)
      fore[i] = distance[i] > threshold && work.pixels[i * 4 + 3] >= kOpaqueAlpha;
    // Erosion before dilation removes specks and threads under three pixels wide and gives larger
    // shapes back roughly their size. The other order would close gaps and keep the specks.
    fore = morph3(morph3(fore, s, true), s, false);
    // Holes: background not reachable from the edge becomes foreground.
    std::vector<std::size_t> edge;
    for (std::size_t i = 0; i < s; ++i) {
      edge.push_back(i);
      edge.push_back((s - 1) * s + i);
      edge.push_back(i * s);
      edge.push_back(i * s + s - 1);
    }
    const std::vector<char> outside = flood_from(fore, s, 0, edge);
    for (std::size_t i = 0; i < s * s; ++i) fore[i] = !outside[i];
    // Keep what touches the central third.
    std::vector<std::size_t> centre;
    // For s = 128 this is 42, so the seeds cover rows and columns 42 to 85. A shape that reaches
    // this area is kept whole; separate islands outside it are dropped.
    const std::size_t third = s / 3;
    for (std::size_t y = third; y < s - third; ++y)
      for (std::size_t x = third; x < s - third; ++x) centre.push_back(y * s + x);
    fore = flood_from(fore, s, 1, centre);
    // Coverage of the inscribed circle.
    std::size_t inside = 0;
    std::size_t covered = 0;
    const double radius = static_cast<double>(s) / 2.0;
    for (std::size_t y = 0; y < s; ++y)
      for (std::size_t x = 0; x < s; ++x) {
        const double dx = static_cast<double>(x) + 0.5 - radius;
        const double dy = static_cast<double>(y) + 0.5 - radius;
        if (dx * dx + dy * dy < radius * radius) {
          ++inside;
          if (fore[y * s + x]) ++covered;
        }
      }
    const float share = static_cast<float>(covered) / static_cast<float>(std::max<std::size_t>(1, inside));
    // Almost nothing or almost everything in the circle means the person was not told apart from
    // the background, so there is no shadow.
    if (share < 0.05f || share > 0.95f) return std::nullopt;
    GrayMask small{static_cast<std::uint32_t>(s), static_cast<std::uint32_t>(s), std::vector<std::uint8_t>(s * s)};
    for (std::size_t i = 0; i < s * s; ++i) small.values[i] = fore[i] ? 255 : 0;
    mask = resampled ? resample_triangle(small, image.width, image.height) : std::move(small);
    // Parts transparent in the picture stay so in the mask: mask 128 with alpha 100 gives 12800 /
    // 255 = 50. The alpha branch above needs no such step, since its mask is the alpha itself.
    for (std::size_t i = 0; i < mask.values.size(); ++i)
      mask.values[i] = static_cast<std::uint8_t>(unsigned{mask.values[i]} * image.pixels[i * 4 + 3] / 255u);
  }
  // The blur grows with the picture, so the feathering looks equally soft at any size: side 512
  // gives sigma 4, side 128 gives 1.
  const double sigma = static_cast<double>(k) / 128.0;
  if (sigma_used) *sigma_used = sigma;
  return tinted_circle_silhouette(gaussian_blur(mask, sigma));
}

std::optional<PortraitPixels> build_portrait_pixels(const RgbaImage& picture) {
  const std::uint32_t m = std::min(picture.width, picture.height);
  if (m == 0) return std::nullopt;
  const std::uint32_t left = (picture.width - m) / 2;
  const std::uint32_t top = (picture.height - m) / 2;
  // The centred square is read in place, cropped and (when larger than the
  // edge limit) reduced in one pass.
  const std::uint32_t side = std::min(m, kPortraitLargestSide);
  RgbaImage square{side, side,
                   resample_channels(&picture.pixels[(std::size_t(top) * picture.width + left) * 4],
                                     std::size_t(picture.width) * 4, m, m, 4, side, side)};
  PortraitPixels out;
  out.side = square.width;
  out.shadow = cut_out_portrait(square, &out.shadow_sigma);
  // Taken from the alpha without a blur, so its outline stays sharp.
  if (border_mostly_transparent(square)) out.silhouette = tinted_circle_silhouette(portrait_alpha_plane(square));
  clip_to_inscribed_circle(square);
  out.face = std::move(square);
  return out;
}

// The face is present whenever the picture has pixels; shadow and silhouette can be missing
// independently of each other.
std::optional<Portrait> build_portrait(const RgbaImage& picture) {
  std::optional<PortraitPixels> pixels = build_portrait_pixels(picture);
  if (!pixels) return std::nullopt;
  auto handle = [](RgbaImage& image) { return tk::ImageHandle::from_rgba(image.width, image.height, std::move(image.pixels)); };
  Portrait out;
  out.side = pixels->side;
  out.face = handle(pixels->face);
  if (pixels->shadow) out.shadow = handle(*pixels->shadow);
  if (pixels->silhouette) out.silhouette = handle(*pixels->silhouette);
  return out;
}

}  // namespace corvane::ui
