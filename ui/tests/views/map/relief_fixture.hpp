#pragma once
// A small relief pack for tests: three levels of 4 x 2, 8 x 4 and 16 x 8
// square tiles of `tile` pixels, shaded as a few mountain ranges (grey
// rising with the height, so the tint is strongest on the ridges).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>

#include <fmt/format.h>

#include "places/relief.hpp"
#include "test_support.hpp"
#include "tk/image_decode.hpp"

namespace corvane::ui::testing {

// Height 0..1 at a longitude and latitude: ridged bumps over the Alps,
// the Himalaya, the Andes and the Rockies.
inline float relief_fixture_height(double lon, double lat) {
  struct Range {
    double lon0, lat0, lon1, lat1, width;
  };
  constexpr Range ranges[] = {{5, 45.5, 16, 47.5, 2.5},     {70, 36, 97, 27, 4},   {-78, 8, -70, -50, 3.5},
                              {-125, 60, -105, 33, 4.5},   {40, 43, 48, 41, 1.8}, {-10, 31, 5, 35, 2}};
  double h = 0;
  for (const Range& r : ranges) {
    const double dx = r.lon1 - r.lon0, dy = r.lat1 - r.lat0;
    const double t = std::clamp(((lon - r.lon0) * dx + (lat - r.lat0) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    const double ex = lon - (r.lon0 + t * dx), ey = lat - (r.lat0 + t * dy);
    const double d2 = (ex * ex + ey * ey) / (r.width * r.width);
    const double ridge = 0.75 + 0.25 * std::sin(lon * 1.7) * std::cos(lat * 2.3);
    h = std::max(h, std::exp(-d2) * ridge);
  }
  return static_cast<float>(h);
}

// Writes the manifest and every tile under `folder` (the pack's own
// folder, as relief_dir() names it).
inline void write_relief_fixture(const std::filesystem::path& folder, std::uint32_t tile = 16) {
  const std::uint32_t grids[3][2] = {{4, 2}, {8, 4}, {16, 8}};
  corvane::testing::spit(
      folder / "manifest.toml",
      fmt::format("format = 1\nlevels = [[{}, {}], [{}, {}], [{}, {}]]\ntile = {}\nsource = \"test ranges\"\n"
                  "made = \"fixture-{}\"\n",
                  4 * tile, 2 * tile, 8 * tile, 4 * tile, 16 * tile, 8 * tile, tile, tile));
  for (std::size_t level = 0; level < 3; ++level) {
    const std::uint32_t columns = grids[level][0], rows = grids[level][1];
    const double width = double(columns) * tile, height = double(rows) * tile;
    for (std::uint32_t row = 0; row < rows; ++row)
      for (std::uint32_t column = 0; column < columns; ++column) {
        tk::DecodedRgba image{tile, tile, {}};
        image.pixels.reserve(std::size_t(tile) * tile * 4);
        for (std::uint32_t y = 0; y < tile; ++y)
          for (std::uint32_t x = 0; x < tile; ++x) {
            const double lon = (column * tile + x + 0.5) / width * 360 - 180;
            const double lat = 90 - (row * tile + y + 0.5) / height * 180;
            const auto g = static_cast<std::uint8_t>(std::lround(255 * relief_fixture_height(lon, lat)));
            image.pixels.insert(image.pixels.end(), {g, g, g, 255});
          }
        const std::filesystem::path path = relief_tile_path(folder, level, column, row);
        std::filesystem::create_directories(path.parent_path());
        tk::write_rgba_image(image, path, "png");
      }
  }
}

}  // namespace corvane::ui::testing
