#pragma once
// The rows of a place's fan: one for each person there (their latest event
// at the place), or one for each event.
#include <cstddef>
#include <string>
#include <vector>

#include "gui/views/map/layout.hpp"

namespace corvane::ui {

struct FanEntry {
  std::string key;        // the person id of the row's event
  std::size_t event = 0;  // index into the layout's events
  bool operator==(const FanEntry&) const = default;
};

std::vector<FanEntry> fan_entries(const MapPlaceGroup& group, const std::vector<LaidOutEvent>& events,
                                  bool per_event);

}  // namespace corvane::ui
