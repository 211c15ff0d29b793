// The map's geometry job: the geometry always arrives; the portrait is made
// from the first picture inside the vault, or is none, whatever the file.
#include "gui/jobs/map_geometry_job.hpp"

#include <gtest/gtest.h>

#include <array>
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

// A complete, valid PNG of w x h transparent black pixels, written by hand:
// its rows of zeros are one fixed-Huffman deflate block of a zero and
// back-references, so a picture of hundreds of megabytes is a few
// megabytes on disk and written at once.
std::uint32_t job_png_crc(const std::string& bytes) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  std::uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : bytes) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

void job_png_u32(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

void write_zero_png(const fs::path& path, std::uint32_t w, std::uint32_t h) {
  const std::uint64_t raw = std::uint64_t(h) * (1 + std::uint64_t(w) * 4);  // a filter byte per row
  std::string z = {'\x78', '\x01'};
  std::uint64_t acc = 0;
  int bits = 0;
  auto put = [&](std::uint32_t value, int count) {
    acc |= std::uint64_t(value) << bits;
    bits += count;
    while (bits >= 8) {
      z.push_back(static_cast<char>(acc & 0xFF));
      acc >>= 8;
      bits -= 8;
    }
  };
  // Huffman codes go in from their first bit: 0x30 (literal 0) and 0xC5
  // (length 258) reversed are 0x0C and 0xA3; distance 1 and the block's end
  // are all zeros.
  put(1, 1);  // the final block
  put(1, 2);  // fixed codes
  put(0x0C, 8);
  std::uint64_t left = raw - 1;
  for (; left >= 258; left -= 258) {
    put(0xA3, 8);
    put(0, 5);
  }
  for (; left > 0; --left) put(0x0C, 8);
  put(0, 7);
  if (bits > 0) put(0, 8 - bits);
  job_png_u32(z, static_cast<std::uint32_t>(((raw % 65521) << 16) | 1));  // adler-32 of zeros
  auto chunk = [](std::string& out, const char* type, const std::string& data) {
    job_png_u32(out, static_cast<std::uint32_t>(data.size()));
    const std::string body = std::string(type) + data;
    out += body;
    job_png_u32(out, job_png_crc(body));
  };
  std::string header;
  job_png_u32(header, w);
  job_png_u32(header, h);
  header += std::string{'\x08', '\x06', '\0', '\0', '\0'};
  std::string png = "\x89PNG\r\n\x1a\n";
  chunk(png, "IHDR", header);
  chunk(png, "IDAT", z);
  chunk(png, "IEND", "");
  corvane::testing::spit(path, png);
}

// A picture whose outer columns (those the centred square leaves out) are
// pure red, its middle a grey with a dark round subject.
tk::DecodedRgba job_picture_red_sides(std::uint32_t w, std::uint32_t h) {
  tk::DecodedRgba image = job_picture(w, h, false);
  const std::uint32_t left = (w - std::min(w, h)) / 2;
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x)
      if (x < left || x >= w - left) {
        std::uint8_t* p = &image.pixels[(std::size_t(y) * w + x) * 4];
        p[0] = 255;
        p[1] = p[2] = 0;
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
  // A photo cut short (head -c 2048, or only its end marker lost): the
  // decoder fills the rest grey; no portrait is made of that.
  const std::string photo = corvane::testing::slurp(vault / "Media" / "photo.jpg");
  ASSERT_GT(photo.size(), 4096u);
  corvane::testing::spit(vault / "Media" / "head-2048.jpg", photo.substr(0, 2048));
  corvane::testing::spit(vault / "Media" / "no-end.jpg", photo.substr(0, photo.size() - 2));
  // Bytes after the end marker are no error.
  corvane::testing::spit(vault / "Media" / "trailing.jpg", photo + "trailing bytes");
  fs::create_directory_symlink(vault / "Media" / "real", vault / "Media" / "linked");
  fs::create_symlink(vault / "Media" / "tiny.png", vault / "Media" / "link-to-tiny.png");
  ASSERT_TRUE(tk::write_rgba_image(job_picture_red_sides(1200, 800), vault / "Media" / "sides.jpg", "jpg"));
  // 15 x 15 with only its one-pixel rim transparent: the band is 1 pixel.
  tk::DecodedRgba rim = job_picture(15, 15, false);
  for (std::uint32_t y = 0; y < 15; ++y)
    for (std::uint32_t x = 0; x < 15; ++x)
      if (x == 0 || y == 0 || x == 14 || y == 14) rim.pixels[(y * 15 + x) * 4 + 3] = 0;
  ASSERT_TRUE(tk::write_rgba_image(rim, vault / "Media" / "rim.png", "png"));
  // 9,000 x 9,000 is within the side limit but needs 324,000,000 bytes;
  // 8,000 x 8,000 (256,000,000) is within both.
  write_zero_png(vault / "Media" / "huge.png", 9000, 9000);
  write_zero_png(vault / "Media" / "large.png", 8000, 8000);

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
      {"Media/link-to-tiny.png", S::None, 0, false}, {"Media/sides.jpg", S::Made, 512, false},
      {"Media/rim.png", S::Made, 15, true},          {"Media/huge.png", S::None, 0, false},
      {"Media/head-2048.jpg", S::None, 0, false},    {"Media/no-end.jpg", S::None, 0, false},
      {"Media/trailing.jpg", S::Made, 512, false},
      {"Media/large.png", S::Made, 512, true},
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
    // The face is faded outside the inscribed circle and opaque inside it.
    const tk::ImageHandle& face = out.portrait.portrait->face;
    const std::vector<std::uint8_t>& px = face.data()->bytes;
    const std::size_t mid = (std::size_t(c.side / 2) * c.side + c.side / 2) * 4;
    EXPECT_EQ(px[3], 0) << "the corner is outside the circle";
    if (!c.silhouette) {
      EXPECT_EQ(px[mid + 3], 255);
    }
    if (std::string(c.entry) == "Media/sides.jpg") {
      // The centred square starts at x = 200: no red side is in it.
      std::size_t red = 0;
      for (std::size_t i = 0; i < px.size(); i += 4) red += px[i + 3] > 0 && px[i] > 200 && px[i + 1] < 80;
      EXPECT_EQ(red, 0u);
    }
  }
  const MapGeometryJobOutput unasked = run_map_geometry_job({tree, places, 0, {}, std::nullopt});
  EXPECT_EQ(unasked.portrait.state, S::NotRequested);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace corvane::ui
