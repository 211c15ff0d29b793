#pragma once
// Files from assets/ compiled into the programs.
#include <cstddef>
#include <optional>
#include <string_view>

namespace corvane::assets {

struct EmbeddedAsset {
  std::string_view path;  // relative to assets/, with "/" separators
  std::string_view bytes;
};

std::size_t embedded_count();
EmbeddedAsset embedded_at(std::size_t index);

// The bytes of the asset at `path` (for example "locales/en.toml").
std::optional<std::string_view> embedded_asset(std::string_view path);

}  // namespace corvane::assets
