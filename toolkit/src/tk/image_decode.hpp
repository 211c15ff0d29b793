#pragma once
// Decoding a picture file into 8-bit RGBA pixels on any thread, with the
// size checked from the header before any pixel is decoded.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace tk {

inline constexpr std::uint32_t kMaxDecodedSide = 16384;
inline constexpr std::uint64_t kMaxDecodedBytes = 268435456;  // of RGBA pixels

struct DecodedRgba {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;  // R, G, B, A, straight alpha, rows top to bottom
};

// The picture's format is read from its content, else from its extension.
// None when it cannot be read or decoded, when a side exceeds
// kMaxDecodedSide or the pixels would exceed kMaxDecodedBytes (the header's
// size and the decoded size both count), or when it has no pixels.
std::optional<DecodedRgba> decode_image_rgba(const std::filesystem::path& path);

struct DecodedGrey {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;  // one byte a pixel, rows top to bottom
};

// Decodes encoded bytes already read (the caller decides what may be read),
// the format recognised from the content, and converts any decoded picture
// (colour, alpha, 16-bit and floating point included) to 8-bit grey by the
// decoder's standard conversion. None when the bytes do not decode or the
// decoder would allocate more than `allocation_limit_mib` MiB.
std::optional<DecodedGrey> decode_image_grey(std::string_view encoded, int allocation_limit_mib);

// Writes 8-bit RGBA pixels as a picture file of `format` ("png", "jpg");
// false when it cannot be written. For tests and sample pictures.
bool write_rgba_image(const DecodedRgba& image, const std::filesystem::path& path, const char* format);

}  // namespace tk
