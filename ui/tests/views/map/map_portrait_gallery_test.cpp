// Gallery: face, shadow and silhouette of a head-and-shoulders picture on a
// graded background and of the same cut out on transparency, written under
// the gallery folder (map-portrait/) to be looked at.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "../../gallery/gallery_support.hpp"
#include "gui/views/map/portrait.hpp"
#include "tk/image_decode.hpp"

namespace corvane::ui {
namespace {

RgbaImage head_and_shoulders(std::uint32_t w, std::uint32_t h, bool cut_out) {
  RgbaImage image{w, h, std::vector<std::uint8_t>(std::size_t(w) * h * 4)};
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      const double u = (x + 0.5) / w - 0.5, v = (y + 0.5) / h;
      const bool head = (u * u) / 0.018 + ((v - 0.38) * (v - 0.38)) / 0.035 < 1;
      const bool shoulders = v > 0.62 && (u * u) / 0.09 + ((v - 1.0) * (v - 1.0)) / 0.16 < 1;
      std::uint8_t* p = &image.pixels[(std::size_t(y) * w + x) * 4];
      if (head) {
        p[0] = 205, p[1] = 160, p[2] = 130, p[3] = 255;
      } else if (shoulders) {
        p[0] = 45, p[1] = 55, p[2] = 90, p[3] = 255;
      } else {
        p[0] = static_cast<std::uint8_t>(190 + 40 * v), p[1] = static_cast<std::uint8_t>(200 + 30 * v), p[2] = 225;
        p[3] = cut_out ? 0 : 255;
      }
    }
  return image;
}

void save_sheet(const RgbaImage& image, const std::filesystem::path& path) {
  ASSERT_TRUE(tk::write_rgba_image({image.width, image.height, image.pixels}, path, "png")) << path;
}

TEST(MapPortraitGallery, FaceShadowSilhouette) {
  const std::filesystem::path dir = gallery::gallery_dir() / "map-portrait";
  std::filesystem::create_directories(dir);
  for (bool cut : {false, true}) {
    const std::string name = cut ? "cut-out" : "photo";
    const auto pixels = build_portrait_pixels(head_and_shoulders(900, 700, cut));
    ASSERT_TRUE(pixels);
    save_sheet(pixels->face, dir / (name + "-face.png"));
    ASSERT_TRUE(pixels->shadow) << name;
    save_sheet(*pixels->shadow, dir / (name + "-shadow.png"));
    EXPECT_EQ(pixels->silhouette.has_value(), cut);
    if (pixels->silhouette) save_sheet(*pixels->silhouette, dir / (name + "-silhouette.png"));
  }
}

}  // namespace
}  // namespace corvane::ui
