#pragma once
// The window icon: the embedded drawing shrunk to the size window systems
// show, with our own Lanczos filter.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "tk/application.hpp"

namespace corvane::desktop {

// 8-bit RGBA, straight alpha, rows top to bottom.
struct RgbaImage {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> pixels;
  bool operator==(const RgbaImage&) const = default;
};

// The Lanczos kernel of radius 3: sinc(x) * sinc(x / 3) inside (-3, 3).
double lanczos3(double x);

// Resamples separably (rows, then columns) with a Lanczos-3 kernel widened
// by the shrink factor, over premultiplied colour so that the colour of
// transparent pixels does not bleed into the edges. Sizes of 0 or a pixel
// buffer of the wrong length give nothing.
std::optional<RgbaImage> resize_lanczos3(const RgbaImage& source, std::uint32_t width, std::uint32_t height);

// The PNG decoded through the toolkit; nothing when it does not decode (or
// holds no visible pixel).
std::optional<RgbaImage> decode_png(std::span<const std::uint8_t> png);

inline constexpr std::uint32_t kWindowIconSize = 64;

// The embedded icon at 64 x 64, or nothing when it cannot be decoded (the
// window then has none).
std::optional<tk::WindowIcon> window_icon_from_png(std::span<const std::uint8_t> png);
std::optional<tk::WindowIcon> embedded_window_icon();

// The icon shrunk ahead of time from brand/icon.png (scripts/make_window_icon):
// raw 64 x 64 RGBA, as window_icon_from_png gives it. Nothing when the asset
// is missing or of another size.
inline constexpr std::string_view kPreparedWindowIconAsset = "brand/icon-64.rgba";
std::optional<tk::WindowIcon> prepared_window_icon();

}  // namespace corvane::desktop
