/*
 * Turns the optional texts of a hierarchy into fixed level entries, so that an absent text and a
 * blank one both read as none.
 */
#include "model/place_hierarchy.hpp"

#include "text.hpp"

namespace corvane {

namespace {

std::optional<std::string_view> trimmed_level(const std::optional<std::string>& level) {
  if (!level) return std::nullopt;
  std::string_view trimmed = text::trim(*level);
  if (trimmed.empty()) return std::nullopt;
  return trimmed;
}

}  // namespace

std::array<PlaceHierarchy::Level, 4> PlaceHierarchy::levels() const {
  // Each entry sits at the numeric value of its HierarchyLevel.
  return {{{HierarchyLevel::County, trimmed_level(county)},
           {HierarchyLevel::Region, trimmed_level(region)},
           {HierarchyLevel::Country, trimmed_level(country)},
           {HierarchyLevel::Parish, trimmed_level(parish)}}};
}

}  // namespace corvane
