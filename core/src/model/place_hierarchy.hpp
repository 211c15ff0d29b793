#pragma once
// The administrative units that contain a place, shared by the place store
// and everything that asks it questions.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace corvane {

enum class HierarchyLevel : std::uint8_t { County = 0, Region = 1, Country = 2, Parish = 3 };

// The administrative units that contain a place, as written.
struct PlaceHierarchy {
  std::optional<std::string> county;
  std::optional<std::string> region;
  std::optional<std::string> country;
  std::optional<std::string> parish;

  // The four levels in the order County, Region, Country, Parish, each
  // trimmed of white space, or none when absent or blank. The texts borrow
  // from the hierarchy. The one way levels are read.
  using Level = std::pair<HierarchyLevel, std::optional<std::string_view>>;
  std::array<Level, 4> levels() const;

  bool operator==(const PlaceHierarchy&) const = default;
};

}  // namespace corvane
