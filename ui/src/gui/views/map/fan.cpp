/*
 * Turns a place group into fan rows, dropping event indices that lie beyond the layout's list.
 */
#include "gui/views/map/fan.hpp"

namespace corvane::ui {

std::vector<FanEntry> fan_entries(const MapPlaceGroup& group, const std::vector<LaidOutEvent>& events,
                                  bool per_event) {
  std::vector<FanEntry> out;
  if (per_event) {
    out.reserve(group.events.size());
    for (std::size_t i : group.events)
      if (i < events.size()) out.push_back({events[i].person_id, i});
    return out;
  }
  out.reserve(group.persons.size());
  // The backward walk meets the person's last listed event first and stops there; a person without
  // an event in the group gets no row.
  for (const std::string& person : group.persons)
    for (std::size_t k = group.events.size(); k-- > 0;) {
      const std::size_t i = group.events[k];
      if (i < events.size() && events[i].person_id == person) {
        out.push_back({person, i});
        break;
      }
    }
  return out;
}

}  // namespace corvane::ui
