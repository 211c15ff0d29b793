// The map's geometry job: the geometry always arrives; the portrait is made
// from the first picture inside the vault, or is none, whatever the file.
#include "gui/jobs/map_geometry_job.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "test_support.hpp"
#include "tk/image_decode.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;

tk::DecodedRgba job_picture(std::uint32_t w, std::uint32_t h, bool transparent_band) {
  tk::DecodedRgba image{w, h, std::vector<std::uint8_t>(std::size_t(w) * h * 4)};
  const std::uint32_t band = std::max<std::uint32_t>(1, std::min(w, h) / 16);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      std::uint8_t* p = &image.pixels[(std::size_t(y) * w + x) * 4];
      const double dx = x + 0.5 - w / 2.0, dy = y + 0.5 - h / 2.0;
      const bool subject = dx * dx + dy * dy < 0.09 * std::min(w, h) * std::min(w, h);
      p[0] = subject ? 50 : 210;
      p[1] = subject ? 40 : 215;
      p[2] = subject ? 30 : 220;
      const bool edge = x < band || y < band || x >= w - band || y >= h - band;
      p[3] = transparent_band && edge ? 0 : 255;
    }
  return image;
}

TEST(MapGeometryJob, PortraitOutcomes) {
  const fs::path dir = corvane::testing::fresh_test_dir("map-geometry-job");
  const fs::path vault = dir / "vault";
  fs::create_directories(vault / "Media" / "real");
  ASSERT_TRUE(tk::write_rgba_image(job_picture(1200, 800, false), vault / "Media" / "photo.jpg", "jpg"));
  ASSERT_TRUE(tk::write_rgba_image(job_picture(300, 300, true), vault / "Media" / "cut.png", "png"));
  ASSERT_TRUE(tk::write_rgba_image(job_picture(15, 15, false), vault / "Media" / "tiny.png", "png"));
  ASSERT_TRUE(tk::write_rgba_image(job_picture(20000, 2, false), vault / "Media" / "wide.png", "png"));
  ASSERT_TRUE(tk::write_rgba_image(job_picture(40, 30, false), vault / "Media" / "png.jpg", "png"));
  ASSERT_TRUE(tk::write_rgba_image(job_picture(40, 30, false), vault / "Media" / "real" / "inner.png", "png"));
  ASSERT_TRUE(tk::write_rgba_image(job_picture(40, 30, false), dir / "outside.png", "png"));
  const std::string whole = corvane::testing::slurp(vault / "Media" / "tiny.png");
  corvane::testing::spit(vault / "Media" / "cut-short.png", whole.substr(0, whole.size() / 2));
  fs::create_directory_symlink(vault / "Media" / "real", vault / "Media" / "linked");

  struct Case {
    const char* entry;
    PortraitOutcome::State state;
    std::uint32_t side;
    bool silhouette;
  };
  using S = PortraitOutcome::State;
  const std::vector<Case> cases = {
      {"Media/photo.jpg", S::Made, 512, false},   {"Media/cut.png", S::Made, 300, true},
      {"Media/tiny.png", S::Made, 15, false},     {"Media/png.jpg", S::Made, 30, false},
      {"../outside.png", S::None, 0, false},      {"Media/linked/inner.png", S::None, 0, false},
      {"Media/wide.png", S::None, 0, false},      {"Media/cut-short.png", S::None, 0, false},
      {"Media/none.png", S::None, 0, false},
  };
  auto tree = std::make_shared<const FamilyTree>();
  auto places = std::make_shared<const Gazetteer>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    MapGeometryJobInput input{tree, places, 7, {}, PortraitRequest{vault, {c.entry}}};
    const MapGeometryJobOutput out = run_map_geometry_job(input);
    ASSERT_TRUE(out.geometry) << "the geometry arrives every time";
    EXPECT_EQ(out.geometry->places_rev, 7u);
    ASSERT_EQ(out.portrait.state, c.state);
    if (c.state != S::Made) {
      EXPECT_FALSE(out.portrait.portrait);
      continue;
    }
    ASSERT_TRUE(out.portrait.portrait);
    EXPECT_EQ(out.portrait.portrait->side, c.side);
    EXPECT_EQ(out.portrait.portrait->face.data()->width, c.side);
    EXPECT_EQ(out.portrait.portrait->silhouette.has_value(), c.silhouette);
  }
  const MapGeometryJobOutput unasked = run_map_geometry_job({tree, places, 0, {}, std::nullopt});
  EXPECT_EQ(unasked.portrait.state, S::NotRequested);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace corvane::ui
