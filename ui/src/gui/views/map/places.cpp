/*
 * Gathers the included events by place key in a hash map, then turns each bucket into a finished
 * group. A bucket is sorted by month before its persons are collected and before close_place_group
 * takes its last entry as the latest event, so both rely on that sort. The groups themselves are
 * put in key order at the end.
 */
#include "gui/views/map/places.hpp"

#include <algorithm>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "gui/views/map/layout.hpp"
#include "gui/views/map/layout/held.hpp"
#include "gui/views/map/order.hpp"
#include "text.hpp"

namespace corvane::ui {

// Needs a non-empty list already in month order: back() is read as the latest event before the
// list is moved into the group.
void close_place_group(MapPlaceGroup& group, std::vector<std::size_t> indices, const std::vector<LaidOutEvent>& events) {
  group.latest = indices.back();
  const LaidOutEvent& latest = events[group.latest];
  group.label = std::string(text::trim(latest.place_label));
  group.position = {latest.place_x, latest.place_y};
  group.events = std::move(indices);
}

std::vector<MapPlaceGroup> map_place_groups(const std::vector<LaidOutEvent>& events,
                                            const std::function<bool(std::size_t)>& include) {
  std::unordered_map<MapPlaceKey, std::vector<std::size_t>, MapPlaceKeyHash> by_place;
  for (std::size_t i = 0; i < events.size(); ++i)
    if (include(i)) by_place[events[i].place].push_back(i);
  std::vector<MapPlaceGroup> groups;
  groups.reserve(by_place.size());
  for (auto& [key, indices] : by_place) {
    if (indices.empty()) throw std::logic_error("a place has an event");
    // Stable, so events of the same month keep their list order and the last listed of them
    // becomes the latest.
    std::stable_sort(indices.begin(), indices.end(), [&](std::size_t a, std::size_t b) {
      return month_number(events[a].year, events[a].month) < month_number(events[b].year, events[b].month);
    });
    MapPlaceGroup group;
    group.key = key;
    // A hashed look-up, not a scan of the persons gathered so far: a place
    // where thousands of persons were born would otherwise cost their square.
    std::unordered_set<std::string_view> seen;
    seen.reserve(indices.size());
    for (std::size_t i : indices)
      if (seen.insert(events[i].person_id).second) group.persons.push_back(events[i].person_id);
    close_place_group(group, std::move(indices), events);
    groups.push_back(std::move(group));
  }
  // The hash map's order is unspecified; sorting by key makes the result repeatable.
  std::sort(groups.begin(), groups.end(),
            [](const MapPlaceGroup& a, const MapPlaceGroup& b) { return map_place_key_less(a.key, b.key); });
  return groups;
}

}  // namespace corvane::ui
