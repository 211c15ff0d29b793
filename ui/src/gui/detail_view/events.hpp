#pragma once
// Two sections of the inspector: the person's own events as a time line,
// and the events of other persons, unions and families that name the
// person as a participant.
#include <optional>
#include <string>
#include <vector>

#include "gui/app/derived_records.hpp"
#include "gui/detail_view/link.hpp"
#include "model/records.hpp"
#include "tk/element.hpp"

namespace corvane::ui {

// One row of the shared events section.
struct SharedEventEntry {
  std::string line;         // kind label, ": ", date and place
  std::string link_id;      // whom the row's button opens
  std::string owner_label;  // to whom the event belongs
  bool operator==(const SharedEventEntry&) const = default;
};

// Nothing when the person has no events.
std::optional<tk::Element> person_events_section(const FamilyTree& tree, const Person& person,
                                                 const PersonLinkMaker& link, bool card);

// The rows of the person's shared events, sorted by line, link id, owner.
std::vector<SharedEventEntry> shared_event_entries(const FamilyTree& tree, const SharedEventIndex& index,
                                                   std::string_view person_id);
// Nothing when no entry is left.
std::optional<tk::Element> shared_events_section(const FamilyTree& tree, const Person& person,
                                                 const SharedEventIndex& index, const PersonLinkMaker& link,
                                                 bool card);

// The year column's text and the date the description shows (none when the
// date is only that year).
struct EventYearParts {
  std::string year;
  std::optional<std::string> date;
  bool operator==(const EventYearParts&) const = default;
};
EventYearParts event_year_parts(const Event& event);

}  // namespace corvane::ui
