#pragma once
// Place groups: what happened at every visited place, in month order.
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "gui/views/map/geometry.hpp"

namespace corvane::ui {

struct LaidOutEvent;

struct MapPlaceGroup {
  MapPlaceKey key;
  std::string label;                 // the latest event's place label, trimmed
  std::vector<std::size_t> events;   // indices into the caller's events, in month order
  std::vector<std::string> persons;  // distinct, in order of first appearance
  std::size_t latest = 0;
  std::pair<float, float> position;  // the latest event's place position
  bool operator==(const MapPlaceGroup&) const = default;
};

// One group per place of the included events, sorted by key; indices stay
// positions in the whole list.
std::vector<MapPlaceGroup> map_place_groups(const std::vector<LaidOutEvent>& events,
                                            const std::function<bool(std::size_t)>& include);

}  // namespace corvane::ui
