#pragma once
// The round portrait of the film's title card, cut out of a person's
// picture: the face in a circle, a soft shadow of the person cut out of the
// background, and a crisp silhouette for pictures already cut out. Pure
// functions of the pixels, run inside the map's geometry job.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "tk/image.hpp"

namespace corvane::ui {

// 8-bit RGBA, straight alpha, rows top to bottom.
struct RgbaImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;
  bool operator==(const RgbaImage&) const = default;
};

// One byte per pixel: 0 outside, 255 inside.
struct GrayMask {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> values;
  bool operator==(const GrayMask&) const = default;
};

struct Portrait {
  tk::ImageHandle face;
  std::optional<tk::ImageHandle> shadow;
  std::optional<tk::ImageHandle> silhouette;
  std::uint32_t side = 0;
};

inline constexpr std::uint32_t kPortraitLargestSide = 512;

// The face, shadow and silhouette of a picture; none without pixels.
std::optional<Portrait> build_portrait(const RgbaImage& picture);

// The pixel buffers behind a portrait, for tests and the tool: the same
// steps as build_portrait before the buffers become handles.
struct PortraitPixels {
  RgbaImage face;
  std::optional<RgbaImage> shadow;
  std::optional<RgbaImage> silhouette;
  std::uint32_t side = 0;
  double shadow_sigma = 0;  // the feathering used for the shadow
};
std::optional<PortraitPixels> build_portrait_pixels(const RgbaImage& picture);

// The shadow image: the feathered cut-out mask as alpha, in the tint.
std::optional<RgbaImage> cut_out_portrait(const RgbaImage& image, double* sigma_used = nullptr);
GrayMask portrait_alpha_plane(const RgbaImage& image);
RgbaImage tinted_circle_silhouette(const GrayMask& mask);
void clip_to_inscribed_circle(RgbaImage& image);

// Whether more than half of the border band (width max(1, ⌊k ÷ 16⌋)) is
// transparent (alpha below 16).
bool border_mostly_transparent(const RgbaImage& image);

// The image platform's two operations, our own code.
RgbaImage resample_triangle(const RgbaImage& image, std::uint32_t width, std::uint32_t height);
GrayMask resample_triangle(const GrayMask& mask, std::uint32_t width, std::uint32_t height);
// Kernel length of the blur for σ (odd, at least 3).
std::size_t gaussian_taps(double sigma);
GrayMask gaussian_blur(const GrayMask& mask, double sigma);

}  // namespace corvane::ui
