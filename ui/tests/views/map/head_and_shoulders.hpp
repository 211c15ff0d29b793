#pragma once
// A made-up portrait photograph for the map's galleries: a head and
// shoulders over a light backdrop, or cut out on transparency.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "gui/views/map/portrait.hpp"

namespace corvane::ui::map_testing {

inline RgbaImage head_and_shoulders(std::uint32_t w, std::uint32_t h, bool cut_out) {
  RgbaImage image{w, h, std::vector<std::uint8_t>(std::size_t(w) * h * 4)};
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      const double u = (x + 0.5) / w - 0.5, v = (y + 0.5) / h;
      const bool head = (u * u) / 0.018 + ((v - 0.38) * (v - 0.38)) / 0.035 < 1;
      const bool shoulders = v > 0.62 && (u * u) / 0.09 + ((v - 1.0) * (v - 1.0)) / 0.16 < 1;
      std::uint8_t* p = &image.pixels[(std::size_t(y) * w + x) * 4];
      if (head) p[0] = 205, p[1] = 160, p[2] = 130;
      else if (shoulders) p[0] = 45, p[1] = 55, p[2] = 90;
      else p[0] = static_cast<std::uint8_t>(190 + 40 * v), p[1] = static_cast<std::uint8_t>(200 + 30 * v), p[2] = 225;
      p[3] = cut_out && !head && !shoulders ? 0 : 255;
    }
  return image;
}

}  // namespace corvane::ui::map_testing
