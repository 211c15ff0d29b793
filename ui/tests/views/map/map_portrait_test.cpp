// The portrait cut-out: the square, its size, the cut-out's paths and
// its refusals, the blur and the circle.
#include "gui/views/map/portrait.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace corvane::ui {
namespace {

using PixelFn = std::function<std::array<std::uint8_t, 4>(std::uint32_t x, std::uint32_t y)>;

// Calls fn once per pixel, row by row from the top and left to right within a row, so a stateful
// fn can rely on that order. The size_t casts keep the offset arithmetic out of 32 bits.
RgbaImage painted(std::uint32_t w, std::uint32_t h, const PixelFn& fn) {
  RgbaImage image{w, h, std::vector<std::uint8_t>(std::size_t(w) * h * 4)};
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      const auto p = fn(x, y);
      std::copy(p.begin(), p.end(), &image.pixels[(std::size_t(y) * w + x) * 4]);
    }
  return image;
}

// A dark round subject on a light background, centred.
PixelFn subject_on_background(std::uint32_t w, std::uint32_t h) {
  // w and h are captured by value because the returned function outlives this call.
  return [w, h](std::uint32_t x, std::uint32_t y) -> std::array<std::uint8_t, 4> {
    // The 0.5 measures from pixel centres and makes the sums floating point, so columns left of
    // the middle give negative distances instead of wrapping round as unsigned.
    const double dx = x + 0.5 - w / 2.0, dy = y + 0.5 - h / 2.0;
    // Taken from the shorter side, so the disc fits inside the centred square: 600 x 400 gives a
    // radius of 120.
    const double r = std::min(w, h) * 0.3;
    if (dx * dx + dy * dy < r * r) return {40, 30, 20, 255};
    return {220, 225, 230, 255};
  };
}

std::uint8_t alpha_at(const RgbaImage& image, std::uint32_t x, std::uint32_t y) {
  return image.pixels[(std::size_t(y) * image.width + x) * 4 + 3];
}

TEST(MapPortrait, SquareSidesAndFeathering) {
  struct Case {
    std::uint32_t w, h;
    std::uint32_t side;
    double sigma;
    std::size_t taps;
  };
  // The side is the picture's shorter side, held to 512, so 1000 x 700 gives 512 and not 700.
  // Sigma is side / 128: 400 gives 3.125, 512 gives 4. Zero taps means the tap count is not
  // checked for that case.
  const std::vector<Case> cases = {{600, 400, 400, 400 / 128.0, 0}, {1000, 700, 512, 4.0, 25}, {100, 100, 100, 0.78125, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    const auto pixels = build_portrait_pixels(painted(c.w, c.h, subject_on_background(c.w, c.h)));
    ASSERT_TRUE(pixels);
    EXPECT_EQ(pixels->side, c.side);
    EXPECT_EQ(pixels->face.width, c.side);
    ASSERT_TRUE(pixels->shadow) << "a subject in the middle is found";
    EXPECT_EQ(pixels->shadow->width, c.side);
    EXPECT_FALSE(pixels->silhouette) << "an opaque border";
    EXPECT_DOUBLE_EQ(pixels->shadow_sigma, c.sigma);
    if (c.taps) {
      EXPECT_EQ(gaussian_taps(c.sigma), c.taps);
    }
  }
  EXPECT_EQ(gaussian_taps(1), 5u);
  EXPECT_EQ(gaussian_taps(0.5), 3u);
  // The square is the centred one: the face's left column is the picture's x = 100.
  const auto cropped = build_portrait_pixels(painted(600, 400, [](std::uint32_t x, std::uint32_t) {
    // Integer division keeps the widest column within a byte: 599 / 4 is 149.
    return std::array<std::uint8_t, 4>{static_cast<std::uint8_t>(x / 4), 0, 0, 255};
  }));
  ASSERT_TRUE(cropped);
  // First pixel of row 200 in a face 400 wide. The crop starts at (600 - 400) / 2 = 100, and 100 /
  // 4 is 25.
  EXPECT_EQ(cropped->face.pixels[(200 * 400) * 4], 25);
  EXPECT_FALSE(build_portrait_pixels(RgbaImage{0, 5, {}}));
}

TEST(MapPortrait, BorderBandHalfTransparentOrOneMore) {
  // 32 x 32: the band is 2 pixels wide, 240 pixels; transparent ones are
  // taken in band order.
  auto with_clear = [](std::size_t clear) {
    std::size_t seen = 0;
    // seen is captured by reference, so the count carries on from pixel to pixel; painted has
    // finished with the function before seen goes out of scope.
    return painted(32, 32, [&, clear](std::uint32_t x, std::uint32_t y) -> std::array<std::uint8_t, 4> {
      const bool band = x < 2 || y < 2 || x >= 30 || y >= 30;
      // The test of band comes first so that inner pixels don't advance the count.
      if (band && seen++ < clear) return {0, 0, 0, 0};
      return {120, 120, 120, 255};
    });
  };
  EXPECT_FALSE(border_mostly_transparent(with_clear(120))) << "exactly half: opaque";
  EXPECT_TRUE(border_mostly_transparent(with_clear(121)));
}

TEST(MapPortrait, FlatColourAndTransparentBackground) {
  const auto flat = build_portrait_pixels(painted(64, 64, [](std::uint32_t, std::uint32_t) {
    return std::array<std::uint8_t, 4>{90, 90, 90, 255};
  }));
  ASSERT_TRUE(flat);
  EXPECT_FALSE(flat->shadow) << "no shape in one colour";
  EXPECT_FALSE(flat->silhouette);

  const auto cut = build_portrait_pixels(painted(64, 64, [](std::uint32_t x, std::uint32_t y) -> std::array<std::uint8_t, 4> {
    // 31.5 is the middle of pixel indices 0 to 63, so the disc is symmetric and its radius of 20
    // leaves the whole border transparent.
    const double dx = x - 31.5, dy = y - 31.5;
    if (dx * dx + dy * dy < 20 * 20) return {200, 10, 10, 255};
    return {0, 0, 0, 0};
  }));
  ASSERT_TRUE(cut);
  ASSERT_TRUE(cut->silhouette);
  ASSERT_TRUE(cut->shadow) << "the blurred alpha, with no coverage test";
  EXPECT_EQ(alpha_at(*cut->silhouette, 32, 32), 255);
  EXPECT_EQ(alpha_at(*cut->silhouette, 2, 32), 0);
  // Pixel 0 lies outside the disc, yet its colour is the shadow's own and neither the subject's
  // red nor the background's zeros.
  EXPECT_EQ(cut->shadow->pixels[0], 158);
  EXPECT_EQ(cut->shadow->pixels[1], 147);
  EXPECT_EQ(cut->shadow->pixels[2], 130);

  // A subject off the central third leaves nothing after the centre test.
  const auto corner = build_portrait_pixels(painted(90, 90, [](std::uint32_t x, std::uint32_t y) -> std::array<std::uint8_t, 4> {
    // The central third of 90 pixels is 30 to 59, which a subject at 0 to 19 doesn't touch.
    if (x < 20 && y < 20) return {10, 10, 10, 255};
    return {230, 230, 230, 255};
  }));
  ASSERT_TRUE(corner);
  EXPECT_FALSE(corner->shadow);
}

TEST(MapPortrait, CircleClipCorners) {
  auto opaque = [](std::uint32_t side) {
    return painted(side, side, [](std::uint32_t, std::uint32_t) { return std::array<std::uint8_t, 4>{1, 2, 3, 255}; });
  };
  RgbaImage six = opaque(6);
  clip_to_inscribed_circle(six);
  // The corner pixel's centre is 2.5 * sqrt(2), about 3.54, from the middle, more than half a
  // pixel beyond the radius of 3, so nothing of it remains.
  for (auto [x, y] : {std::pair{0u, 0u}, {5u, 0u}, {0u, 5u}, {5u, 5u}}) EXPECT_EQ(alpha_at(six, x, y), 0);
  EXPECT_EQ(alpha_at(six, 2, 2), 255);
  EXPECT_EQ(alpha_at(six, 3, 3), 255);
  RgbaImage four = opaque(4);
  clip_to_inscribed_circle(four);
  // Here the radius is 2 and the corner's centre lies sqrt(4.5), about 2.12, away. Coverage falls
  // off over one pixel at the rim: 2 + 0.5 - 2.12 is about 0.38, or 97 after rounding.
  EXPECT_NEAR(alpha_at(four, 0, 0), std::lround(255 * (2.5 - std::sqrt(4.5))), 1) << "about 0.38 of 255";
  EXPECT_GT(alpha_at(four, 3, 3), 0);
}

TEST(MapPortrait, ResamplingAndBlurKeepFlatValues) {
  const RgbaImage flat = painted(37, 23, [](std::uint32_t, std::uint32_t) { return std::array<std::uint8_t, 4>{7, 77, 177, 250}; });
  // Neither ratio is whole, so the filter weights differ between output pixels; a flat picture
  // stays exact only if each set of weights sums to one.
  const RgbaImage small = resample_triangle(flat, 11, 5);
  for (std::size_t i = 0; i < small.pixels.size(); i += 4)
    EXPECT_EQ((std::array{small.pixels[i], small.pixels[i + 1], small.pixels[i + 2], small.pixels[i + 3]}),
              (std::array<std::uint8_t, 4>{7, 77, 177, 250}));
  EXPECT_EQ(resample_triangle(flat, 37, 23), flat) << "the same size is a copy";
  // gaussian_taps(1) is 5, a reach of two values either side. Index 3 therefore sees the step,
  // while index 0 sees only zeros. The last value stays 255 only if positions past the end don't
  // count as zero.
  GrayMask step{8, 1, {0, 0, 0, 0, 255, 255, 255, 255}};
  const GrayMask blurred = gaussian_blur(step, 1.0);
  EXPECT_EQ(blurred.values.front(), 0);
  EXPECT_EQ(blurred.values.back(), 255);
  EXPECT_GT(blurred.values[3], 0);
  EXPECT_LT(blurred.values[4], 255);
}

}  // namespace
}  // namespace corvane::ui
