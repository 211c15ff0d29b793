#pragma once
// A box of a picture file cut out and encoded as a small JPEG in memory:
// the box's pixels at the picture's own resolution, 8-bit RGB, no colour
// profile and no metadata blocks. The caller writes the bytes.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace tk {

// Fractions of the picture's width and height, origin top left.
struct CutoutBox {
  float x = 0, y = 0, w = 0, h = 0;
};

// The pixel rectangle a box covers in a picture of width × height: always
// inside it and at least one pixel wide and high (a box past an edge is
// shortened; fractions convert truncating, negatives and NaN give 0).
struct PixelRect {
  std::uint32_t x = 0, y = 0, width = 0, height = 0;
  bool operator==(const PixelRect&) const = default;
};
PixelRect cutout_rect(CutoutBox box, std::uint32_t width, std::uint32_t height);

// The JPEG bytes of the box; none when the picture cannot be read or
// decoded (a format the codec lacks, a picture above its allocation limit,
// an empty picture) or the encoding fails.
std::optional<std::vector<std::uint8_t>> cut_out_jpeg(const std::filesystem::path& picture, CutoutBox box,
                                                      int quality = 75);

}  // namespace tk
