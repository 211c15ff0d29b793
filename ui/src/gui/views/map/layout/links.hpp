#pragma once
// Link lines between related persons and the labels of places drawn at the
// position of the place they lie within.
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "gui/views/map/geometry.hpp"
#include "gui/views/map/layout.hpp"

namespace corvane::ui {

using PersonPositions = std::unordered_map<std::string, std::pair<float, float>>;

// Lineage members to their nearest shown ancestor, and the couples married
// by the request's year, sorted by their end points.
std::vector<MapLink> map_links(const MapGeometry& geometry, std::int32_t year, const PersonPositions& positions,
                               const std::vector<LaidOutEvent>& events);

struct PreparedLayout;
struct LayoutWalk;
// The same for a layout through its prepared record: positions per person
// number (none for a person not shown), the events looked up among each
// person's kept events of the walk. The form above stays the reference.
// `positioned`, when given, lists every person with a position (in any
// order): only their links and marriages are looked at.
std::vector<MapLink> map_links(const PreparedLayout& prepared, std::int32_t year,
                               const std::vector<std::optional<std::pair<float, float>>>& positions,
                               const LayoutWalk& walk, const std::vector<LaidOutEvent>& events,
                               const std::vector<std::uint32_t>* positioned = nullptr);

// One label per approximate place, never on an exactly placed place nor
// near a place of the same name.
std::vector<ApproximateLabel> approximate_place_labels(const MapGeometry& geometry,
                                                       const std::vector<PlaceTally>& tallies);

}  // namespace corvane::ui
