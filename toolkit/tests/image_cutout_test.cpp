// The cut-out of a box of a picture: its pixel rectangle, and the JPEG it
// becomes (size, content, no metadata blocks).
#include "tk/image_cutout.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

#include "tk/image.hpp"
#include "tk/image_widget.hpp"
#include "tk/render.hpp"
#include "tk/widgets.hpp"

namespace {

namespace fs = std::filesystem;

// Each row gives a box in fractions of the picture and the rectangle wanted on a 1000 by 800
// picture. The plain box works out as 0.25 * 1000 = 250, 0.1 * 800 = 80, 500 and 400. The others
// pin the clamping: a side running past the edge is cut (from 800, 200 columns remain), a start
// beyond the edge falls back to the last column, 999, and a size of zero, below zero or NaN
// becomes one pixel, so the rectangle is not empty.
TEST(ImageCutout, TheBoxBecomesARectangleInsideThePicture) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    tk::CutoutBox box;
    tk::PixelRect want;
  };
  const Case cases[] = {
      {"a plain box", {0.25f, 0.1f, 0.5f, 0.5f}, {250, 80, 500, 400}},
      {"past the right and bottom edges", {0.8f, 0.9f, 0.5f, 0.5f}, {800, 720, 200, 80}},
      {"starting beyond the right edge", {1.5f, 0.0f, 0.2f, 0.2f}, {999, 0, 1, 160}},
      {"zero width and height", {0.5f, 0.5f, 0.0f, 0.0f}, {500, 400, 1, 1}},
      {"negative and NaN", {-0.2f, nan, nan, -1.0f}, {0, 0, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(tk::cutout_rect(c.box, 1000, 800), c.want);
  }
}

struct ScratchPicture : ::testing::Test {
  // The test's name in the path keeps the tests of this fixture out of each other's directory.
  // GoogleTest has the current test set by the time it constructs the fixture, so this initialiser
  // may ask for it.
  fs::path dir = fs::temp_directory_path() / ("tk_cutout_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                              "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
  void SetUp() override { fs::create_directories(dir); }
  // TearDown also runs after a failed ASSERT, so the directory goes either way.
  void TearDown() override { fs::remove_all(dir); }
};

TEST_F(ScratchPicture, ThePlainBoxOfAThousandByEightHundredIsFiveHundredByFourHundredAtItsCorner) {
  // Green inside the box (250, 80, 500, 400), red elsewhere.
  tk::Snapshot photo{1000, 800, std::vector<std::uint8_t>(1000 * 800 * 4)};
  for (std::uint32_t y = 0; y < 800; ++y)
    for (std::uint32_t x = 0; x < 1000; ++x) {
      // Half-open on both axes: columns 250 to 749 and rows 80 to 479 are green, exactly 500 by
      // 400 pixels. One column or row further out is red, so a shifted cut would bring red in.
      const bool inside = x >= 250 && x < 750 && y >= 80 && y < 480;
      std::uint8_t* p = &photo.rgba[(y * 1000 + x) * 4];
      p[0] = inside ? 0 : 255;
      p[1] = inside ? 200 : 0;
      p[2] = 0;
      p[3] = 255;
    }
  ASSERT_TRUE(tk::save_png(photo, dir / "photo.png"));
  const auto jpeg = tk::cut_out_jpeg(dir / "photo.png", {0.25f, 0.1f, 0.5f, 0.5f});
  // The checks below dereference the result and read its first bytes, so an empty result must end
  // the test here.
  ASSERT_TRUE(jpeg);
  ASSERT_GT(jpeg->size(), 4u);
  EXPECT_EQ((*jpeg)[0], 0xFF);
  EXPECT_EQ((*jpeg)[1], 0xD8) << "a JPEG";
  // Copied into a string so that the marks of metadata blocks can be searched for through the
  // whole file: Exif data and colour profiles each begin with these names in a JPEG.
  const std::string bytes(jpeg->begin(), jpeg->end());
  EXPECT_EQ(bytes.find("Exif"), std::string::npos);
  EXPECT_EQ(bytes.find("ICC_PROFILE"), std::string::npos);

  const tk::ImageHandle cut = tk::ImageHandle::from_bytes(*jpeg);
  const tk::ImageSize size = tk::image_dimensions(cut);
  EXPECT_EQ(size.width, 500u);
  EXPECT_EQ(size.height, 400u);
  // Drawn at its own size on a canvas of the same size, so the picture is not stretched before its
  // corners are read.
  const tk::Snapshot shown = tk::render_element(
      tk::element(tk::image(cut).width(tk::Length::fixed(500)).height(tk::Length::fixed(400))), tk::Size{500, 400},
      tk::Theme::light());
  // Points two pixels in from each corner (497 = 499 - 2). The green was written as 200 of 255,
  // about 0.78, and the red as 0. The limits of 0.6 and 0.2 leave room for JPEG's loss but not for
  // a red pixel from outside the box.
  for (auto [x, y] : {std::pair{2u, 2u}, std::pair{497u, 2u}, std::pair{2u, 397u}, std::pair{497u, 397u}}) {
    const tk::Color c = shown.pixel(x, y);
    EXPECT_LT(c.r, 0.2f) << x << "," << y << ": only the box's own pixels";
    EXPECT_GT(c.g, 0.6f) << x << "," << y;
  }
}

TEST_F(ScratchPicture, APictureTheCodecCannotReadGivesNoCutOut) {
  {
    std::FILE* f = std::fopen((dir / "photo.heic").string().c_str(), "wb");
    ASSERT_TRUE(f);
    std::fputs("\x00\x00\x00\x18" "ftypheic not really", f);
    std::fclose(f);
  }
  // The box asks for the whole picture, so the box itself gives no reason to refuse. An unreadable
  // file and a missing one both come back as an empty result.
  EXPECT_FALSE(tk::cut_out_jpeg(dir / "photo.heic", {0, 0, 1, 1}));
  EXPECT_FALSE(tk::cut_out_jpeg(dir / "missing.png", {0, 0, 1, 1}));
}

}  // namespace
