// Gallery: face, shadow and silhouette of a head-and-shoulders picture on a
// graded background and of the same cut out on transparency, written under
// the gallery folder (map-portrait/) to be looked at.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "head_and_shoulders.hpp"
#include "../../gallery/gallery_support.hpp"
#include "gui/views/map/portrait.hpp"
#include "tk/image_decode.hpp"

namespace corvane::ui {
namespace {

void save_sheet(const RgbaImage& image, const std::filesystem::path& path) {
  ASSERT_TRUE(tk::write_rgba_image({image.width, image.height, image.pixels}, path, "png")) << path;
}

TEST(MapPortraitGallery, FaceShadowSilhouette) {
  const std::filesystem::path dir = gallery::gallery_dir() / "map-portrait";
  std::filesystem::create_directories(dir);
  for (bool cut : {false, true}) {
    const std::string name = cut ? "cut-out" : "photo";
    const auto pixels = build_portrait_pixels(map_testing::head_and_shoulders(900, 700, cut));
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
