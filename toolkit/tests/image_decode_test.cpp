// Decoding pictures for workers: the format from the content, the size
// from the header before any pixel, 8-bit RGBA out.
#include "tk/image_decode.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "test_support.hpp"

namespace {

namespace fs = std::filesystem;

// One colour throughout, four bytes a pixel and no padding between rows, so a check of any one
// pixel speaks for the whole picture. The width is widened to size_t first, so the byte count is
// not worked out in 32 bits.
tk::DecodedRgba decode_test_picture(std::uint32_t w, std::uint32_t h, std::array<std::uint8_t, 4> colour) {
  tk::DecodedRgba image{w, h, {}};
  image.pixels.reserve(std::size_t(w) * h * 4);
  for (std::size_t i = 0; i < std::size_t(w) * h; ++i) image.pixels.insert(image.pixels.end(), colour.begin(), colour.end());
  return image;
}

// The format is passed apart from the name, which lets a test store PNG bytes under a .jpg name. A
// failed write is reported by EXPECT and the path is still returned, so the test goes on to its
// own checks.
fs::path saved(const fs::path& dir, const std::string& name, const tk::DecodedRgba& image, const char* format) {
  const fs::path path = dir / name;
  EXPECT_TRUE(tk::write_rgba_image(image, path, format)) << name;
  return path;
}

// The CRC-32 that PNG chunks carry, one bit at a time: it starts from all ones and is inverted at
// the end. The bytes are read as unsigned, since a negative char would spread its sign over the
// upper bits.
std::uint32_t png_crc(std::string_view bytes) {
  std::uint32_t crc = 0xffffffffu;
  for (unsigned char b : bytes) {
    crc ^= b;
    // 0 - (crc & 1) is all ones when the low bit is set and zero when it is not, so the polynomial
    // is mixed in just for a set bit, without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  return crc ^ 0xffffffffu;
}

// Highest byte first, as PNG stores its numbers: 9000 is 0x2328 and goes out as 00 00 23 28.
void put_be32(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xff);
}

// A PNG whose header says w x h, followed by no pixel data worth the name:
// refused from the header, before any decoding.
std::string png_header_only(std::uint32_t w, std::uint32_t h) {
  std::string out("\x89PNG\r\n\x1a\n", 8);
  std::string chunk = "IHDR";
  put_be32(chunk, w);
  put_be32(chunk, h);
  // The count of 5 is needed because the literal holds zero bytes; without it the string would end
  // after the second byte. The values mean 8 bits a channel, RGBA, and the standard compression
  // and filter without interlacing.
  chunk += std::string("\x08\x06\x00\x00\x00", 5);
  // The length counts the data alone, 4 + 4 + 5 = 13, while the CRC below covers the chunk's name
  // as well. With both right, the header itself gives a reader no cause to refuse the file.
  put_be32(out, 13);
  out += chunk;
  put_be32(out, png_crc(chunk));
  return out;
}

TEST(ImageDecode, FormatsSizesAndRefusals) {
  const fs::path dir = corvane::testing::fresh_test_dir("tk-image-decode");
  const fs::path jpeg = saved(dir, "photo.jpg", decode_test_picture(1200, 800, {200, 100, 50, 255}), "jpg");
  const fs::path png_as_jpg = saved(dir, "really-png.jpg", decode_test_picture(30, 20, {10, 20, 30, 40}), "png");
  // 20,000 by 2 is a mere 160,000 bytes of pixels, so its width is what gets it refused; the next
  // picture sits exactly on the limit of 16,384.
  const fs::path wide = saved(dir, "wide.png", decode_test_picture(20000, 2, {255, 255, 255, 255}), "png");
  const fs::path fits = saved(dir, "fits.png", decode_test_picture(16384, 1, {1, 2, 3, 255}), "png");
  // Here both sides are within the width limit, but 9000 * 9000 * 4 = 324,000,000 bytes is over
  // the limit on pixels.
  const fs::path huge = dir / "huge.png";
  corvane::testing::spit(huge, png_header_only(9000, 9000));
  std::string bytes = corvane::testing::slurp(png_as_jpg);
  // Half of a real PNG still starts with the PNG signature, so it is a different case from the
  // garbage below, which has none.
  corvane::testing::spit(dir / "truncated.png", bytes.substr(0, bytes.size() / 2));
  corvane::testing::spit(dir / "garbage.png", "not a picture at all");

  const auto photo = tk::decode_image_rgba(jpeg);
  ASSERT_TRUE(photo);
  EXPECT_EQ(photo->width, 1200u);
  EXPECT_EQ(photo->height, 800u);
  EXPECT_EQ(photo->pixels.size(), 1200u * 800u * 4u);
  // A JPEG carries no alpha, so the decoder has to fill this byte in.
  EXPECT_EQ(photo->pixels[3], 255) << "opaque";

  const auto content = tk::decode_image_rgba(png_as_jpg);
  ASSERT_TRUE(content) << "the content decides, not the extension";
  EXPECT_EQ(content->width, 30u);
  EXPECT_EQ(content->pixels[3], 40) << "straight alpha";
  // Were the colour multiplied by its alpha, 10 * 40 / 255 would leave about 2 here. PNG is
  // lossless, so the exact value can be asked for.
  EXPECT_EQ(content->pixels[0], 10);

  EXPECT_TRUE(tk::decode_image_rgba(fits)) << "16,384 wide is allowed";

  EXPECT_FALSE(tk::decode_image_rgba(wide)) << "wider than 16,384";
  EXPECT_FALSE(tk::decode_image_rgba(huge)) << "more than 268,435,456 bytes of pixels";
  EXPECT_FALSE(tk::decode_image_rgba(dir / "truncated.png"));
  EXPECT_FALSE(tk::decode_image_rgba(dir / "garbage.png"));
  EXPECT_FALSE(tk::decode_image_rgba(dir / "missing.png"));
  fs::remove_all(dir);
}

TEST(ImageDecode, GreyFromBytesUnderAnAllocationLimit) {
  const fs::path dir = corvane::testing::fresh_test_dir("tk-image-grey");
  struct Case {
    std::string what;
    std::array<std::uint8_t, 4> colour;
    std::uint8_t grey;
  };
  // In the last row, blending over black would give about 78 and over white about 233; 200 shows
  // that the alpha is dropped without touching the colour.
  const std::vector<Case> cases = {
      {"grey 128", {128, 128, 128, 255}, 128},
      {"white", {255, 255, 255, 255}, 255},
      {"black", {0, 0, 0, 255}, 0},
      {"half-transparent grey keeps its grey", {200, 200, 200, 100}, 200},
  };
  for (const Case& c : cases) {
    const fs::path png = saved(dir, "tile.png", decode_test_picture(3, 2, c.colour), "png");
    // The picture goes in as bytes, not as a path. The second argument is the allocation limit in
    // MiB, here far above what a 3 by 2 tile takes.
    const auto grey = tk::decode_image_grey(corvane::testing::slurp(png), 512);
    ASSERT_TRUE(grey) << c.what;
    EXPECT_EQ(grey->width, 3u);
    EXPECT_EQ(grey->height, 2u);
    // One byte a pixel, 3 * 2 = 6. It is an ASSERT because the next line reads index 5, the last
    // pixel.
    ASSERT_EQ(grey->pixels.size(), 6u);
    EXPECT_EQ(grey->pixels[5], c.grey) << c.what;
  }
  // A colour picture is converted, not refused.
  const fs::path jpeg = saved(dir, "photo.jpg", decode_test_picture(8, 8, {200, 100, 50, 255}), "jpg");
  const auto photo = tk::decode_image_grey(corvane::testing::slurp(jpeg), 512);
  ASSERT_TRUE(photo);
  // A grey mixed from 200, 100 and 50 lies between the smallest and the largest of them; the usual
  // luma weights give about 124. The wide bounds leave the exact weights and JPEG's loss open.
  EXPECT_GT(photo->pixels[0], 50);
  EXPECT_LT(photo->pixels[0], 200);

  // 9000 x 9000 needs more than 64 MiB of pixels; the header alone says so.
  EXPECT_FALSE(tk::decode_image_grey(png_header_only(9000, 9000), 64));
  // The roomy limit of 512 is back, so these are refused for their content and not for their size.
  EXPECT_FALSE(tk::decode_image_grey("not a picture at all", 512));
  EXPECT_FALSE(tk::decode_image_grey("", 512));
  fs::remove_all(dir);
}

}  // namespace
