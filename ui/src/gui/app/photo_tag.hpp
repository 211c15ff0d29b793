#pragma once
// The photo viewer overlay's record: the photo shown, face mode, the box
// drawn and awaiting a person, and the person search beside it.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace corvane::ui {

struct PhotoTagState {
  std::filesystem::path path;
  std::string query;
  // The photo's pixel size; 0 × 0 until face mode reads it (1 × 1 when it
  // cannot be read, so it is read once).
  std::array<std::uint32_t, 2> image_size{0, 0};
  std::uint32_t highlight = 0;
  // x, y, width, height as fractions of the photo's width and height.
  std::optional<std::array<float, 4>> pending_region;
  bool faces_mode = false;
  bool operator==(const PhotoTagState&) const = default;
};

// The photo's path relative to the vault as tags store it: component by
// component, "/"-joined, backslashes turned into slashes; empty for a photo
// outside the vault.
std::string photo_rel_text(const std::filesystem::path& vault, const std::filesystem::path& photo);

}  // namespace corvane::ui
