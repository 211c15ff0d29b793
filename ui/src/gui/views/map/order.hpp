#pragma once
// Small orderings and lineage questions of the map's persons.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "gui/views/map/geometry.hpp"

namespace corvane::ui {

using LineageMap = std::map<std::string, std::string>;

// The name, then the date's display text in round brackets when it has one.
std::string label_with_date(std::string_view name, std::string_view date);
// date_month_reading, read at sight for a plain year or day.
DateMonthReading map_date_month_reading(std::string_view date);

// A key of the selection's lineage, or its root.
bool in_lineage(const MapSelection& selection, std::string_view id);
// The lineage links from `id` up to the root (1 for a child of the root),
// at most 255; none when `id` is no member.
std::optional<std::uint8_t> lineage_depth(const LineageMap& lineage, std::string_view id);
// The branch of the nearest self-or-ancestor in `branches`; none after 256
// hops or off the lineage.
std::optional<std::uint8_t> lineage_branch(const std::unordered_map<std::string, std::uint8_t>& branches,
                                           const LineageMap& lineage, std::string_view id);
// 0 for the root, −1 off the lineage, else the depth plus one; compared as
// unsigned so that outsiders come last.
std::pair<std::int32_t, std::string> lineage_order_key(const MapSelection& selection, const LineageMap& lineage,
                                                       std::string_view id);

// The order of one occupancy cell: person id bytes, then event index.
bool occupancy_entry_order(const std::vector<PersonDraw>& draws, const OccupancyEntry& a, const OccupancyEntry& b);

// Month number of a year and month (0 counts as January), saturating.
std::int32_t month_number(std::int32_t year, std::uint8_t month);

}  // namespace corvane::ui
