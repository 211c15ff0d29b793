#include "window_icon.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "assets.hpp"

namespace corvane::desktop {
namespace {

// An opaque image whose grey level is `levels[x]` (or `levels[y]`).
RgbaImage grey_ramp(const std::vector<std::uint8_t>& levels, std::uint32_t other, bool along_x) {
  const auto n = std::uint32_t(levels.size());
  RgbaImage image{along_x ? n : other, along_x ? other : n, {}};
  for (std::uint32_t y = 0; y < image.height; ++y)
    for (std::uint32_t x = 0; x < image.width; ++x) {
      std::uint8_t v = levels[along_x ? x : y];
      image.pixels.insert(image.pixels.end(), {v, v, v, 255});
    }
  return image;
}

std::vector<std::uint8_t> red_channel(const RgbaImage& image) {
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i < image.pixels.size(); i += 4) out.push_back(image.pixels[i]);
  return out;
}

TEST(WindowIcon, KernelValues) {
  struct Case {
    double x, expected;
  };
  // sinc(x) sinc(x/3) by hand: L(0.5) = (1 / (0.5 pi)) * (sin(pi/6) / (pi/6)) = 6 / pi^2.
  const double pi2 = 9.869604401089358;
  // L(1.5) = (-1 / (1.5 pi)) * (1 / (0.5 pi)) = -4 / (3 pi^2).
  const Case cases[] = {{0.0, 1.0},         {1.0, 0.0},          {2.0, 0.0},           {3.0, 0.0},
                        {-3.5, 0.0},        {0.5, 6.0 / pi2},    {-0.5, 6.0 / pi2},    {1.5, -4.0 / (3.0 * pi2)}};
  for (const Case& c : cases) EXPECT_NEAR(lanczos3(c.x), c.expected, 1e-9) << c.x;
}

TEST(WindowIcon, ShrinksAlongEachAxisWithTheWidenedKernel) {
  // Four pixels to two: ratio 2, so the kernel is stretched by 2. Output 0
  // is centred at 1.0; source pixel centres 0.5, 1.5, 2.5, 3.5 lie at
  // -0.25, 0.25, 0.75, 1.25 in kernel units:
  //   L(0.25) = 0.890067, L(0.75) = 0.270190, L(1.25) = -0.132871
  //   weights / 1.917453 = 0.464192, 0.464192, 0.140911, -0.069296
  //   0*0.464192 + 100*0.464192 + 200*0.140911 + 255*(-0.069296) = 56.93 -> 57
  // and mirrored for output 1: 225.30 -> 225.
  const std::vector<std::uint8_t> levels = {0, 100, 200, 255};
  struct Case {
    bool along_x;
    std::uint32_t width, height;
  };
  for (const Case& c : {Case{true, 2, 3}, Case{false, 3, 2}}) {
    SCOPED_TRACE(c.along_x ? "rows" : "columns");
    auto small = resize_lanczos3(grey_ramp(levels, 3, c.along_x), c.width, c.height);
    ASSERT_TRUE(small);
    ASSERT_EQ(small->width, c.width);
    ASSERT_EQ(small->height, c.height);
    const std::vector<std::uint8_t> expected = {57, 225};
    for (std::uint32_t y = 0; y < c.height; ++y)
      for (std::uint32_t x = 0; x < c.width; ++x) {
        const std::uint8_t* p = &small->pixels[(std::size_t(y) * c.width + x) * 4];
        EXPECT_EQ(p[0], expected[c.along_x ? x : y]) << x << "," << y;
        EXPECT_EQ(p[1], p[0]);
        EXPECT_EQ(p[3], 255);
      }
  }
  // Eight to two: the window reaches past both ends and is cut there.
  //   weights 0.201222 0.255859 0.255859 0.201222 0.115235 0.031738 -0.022358 -0.038776
  //   over 10..80: 25.85 -> 26, mirrored: 64.15 -> 64.
  auto eight = resize_lanczos3(grey_ramp({10, 20, 30, 40, 50, 60, 70, 80}, 1, true), 2, 1);
  ASSERT_TRUE(eight);
  EXPECT_EQ(red_channel(*eight), (std::vector<std::uint8_t>{26, 64}));
}

TEST(WindowIcon, FlatStaysFlatSameSizeIsUntouchedAndOvershootIsClamped) {
  RgbaImage flat{1024, 1024, {}};
  for (std::size_t i = 0; i < 1024u * 1024u; ++i) flat.pixels.insert(flat.pixels.end(), {47, 107, 79, 255});
  auto small = resize_lanczos3(flat, 64, 64);
  ASSERT_TRUE(small);
  ASSERT_EQ(small->pixels.size(), 64u * 64u * 4u);
  for (std::size_t i = 0; i < small->pixels.size(); i += 4)
    ASSERT_EQ((std::vector<std::uint8_t>(small->pixels.begin() + i, small->pixels.begin() + i + 4)),
              (std::vector<std::uint8_t>{47, 107, 79, 255}))
        << i / 4;

  RgbaImage odd = grey_ramp({0, 255, 3, 250, 7}, 2, true);
  EXPECT_EQ(resize_lanczos3(odd, 5, 2), odd);

  // A hard step: the negative lobes overshoot below 0 and above 255.
  auto step = resize_lanczos3(grey_ramp({0, 0, 0, 255, 255, 255}, 1, true), 4, 1);
  ASSERT_TRUE(step);
  EXPECT_EQ(step->pixels[0], 0);
  EXPECT_EQ(step->pixels[12], 255);
}

TEST(WindowIcon, TransparentPixelsLendNoColour) {
  // Opaque red beside transparent green: half coverage, all of it red.
  RgbaImage pair{2, 1, {255, 0, 0, 255, 0, 255, 0, 0}};
  auto one = resize_lanczos3(pair, 1, 1);
  ASSERT_TRUE(one);
  EXPECT_EQ(one->pixels, (std::vector<std::uint8_t>{255, 0, 0, 128}));
  // All transparent: no colour at all.
  auto none = resize_lanczos3(RgbaImage{2, 1, {9, 9, 9, 0, 200, 200, 200, 0}}, 1, 1);
  ASSERT_TRUE(none);
  EXPECT_EQ(none->pixels, (std::vector<std::uint8_t>{0, 0, 0, 0}));
}

TEST(WindowIcon, RefusesEmptySizesAndShortBuffers) {
  const RgbaImage good{2, 2, std::vector<std::uint8_t>(16, 255)};
  EXPECT_FALSE(resize_lanczos3(good, 0, 1));
  EXPECT_FALSE(resize_lanczos3(good, 1, 0));
  EXPECT_FALSE(resize_lanczos3(RgbaImage{2, 2, std::vector<std::uint8_t>(15, 255)}, 1, 1));
  EXPECT_FALSE(resize_lanczos3(RgbaImage{0, 2, {}}, 1, 1));
}

TEST(WindowIcon, TheEmbeddedIconBecomesSixtyFourSquare) {
  auto icon = embedded_window_icon();
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->width, 64u);
  EXPECT_EQ(icon->height, 64u);
  ASSERT_EQ(icon->rgba.size(), 16384u);
  auto pixel = [&](std::uint32_t x, std::uint32_t y) {
    const std::uint8_t* p = &icon->rgba[(std::size_t(y) * 64 + x) * 4];
    return std::vector<int>{p[0], p[1], p[2], p[3]};
  };
  // The corners lie outside the rounded tile; the top middle is its green.
  EXPECT_EQ(pixel(0, 0)[3], 0);
  EXPECT_EQ(pixel(63, 63)[3], 0);
  const std::vector<int> green = {0x2F, 0x6B, 0x4F, 255};
  const std::vector<int> top = pixel(32, 8);
  for (int c = 0; c < 4; ++c) EXPECT_LE(std::abs(top[c] - green[c]), 2) << c;

  // A damaged file gives no icon rather than a broken one.
  std::string_view bytes = *assets::embedded_asset("brand/icon.png");
  std::vector<std::uint8_t> truncated(bytes.begin(), bytes.begin() + 100);
  std::vector<std::uint8_t> bad_signature(bytes.begin(), bytes.end());
  bad_signature[1] = 'Q';
  std::vector<std::uint8_t> bad_pixels(bytes.begin(), bytes.end());
  for (std::size_t i = 200; i < bad_pixels.size() - 20; ++i) bad_pixels[i] = std::uint8_t(i * 7);
  for (const auto* damaged : {&truncated, &bad_signature, &bad_pixels})
    EXPECT_FALSE(window_icon_from_png(*damaged)) << damaged->size();
  EXPECT_FALSE(window_icon_from_png({}));
}

// The launch takes the icon shrunk ahead of time: it must be exactly what the
// drawing shrinks to now (a changed icon.png needs scripts/make_window_icon).
TEST(WindowIcon, ThePreparedIconMatchesTheDrawing) {
  auto prepared = prepared_window_icon();
  ASSERT_TRUE(prepared) << kPreparedWindowIconAsset << " is missing or not 64 x 64 RGBA";
  std::string_view png = *assets::embedded_asset("brand/icon.png");
  auto fresh = window_icon_from_png({reinterpret_cast<const std::uint8_t*>(png.data()), png.size()});
  ASSERT_TRUE(fresh);
  EXPECT_EQ(prepared->width, fresh->width);
  EXPECT_EQ(prepared->height, fresh->height);
  EXPECT_TRUE(prepared->rgba == fresh->rgba) << "run scripts/make_window_icon";
  auto launched = embedded_window_icon();
  ASSERT_TRUE(launched);
  EXPECT_TRUE(launched->rgba == fresh->rgba);
}

}  // namespace
}  // namespace corvane::desktop
