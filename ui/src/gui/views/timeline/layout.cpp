/*
 * Turns the family tree into the timeline's lanes and its span of years. compute_timeline_layout
 * picks the persons, has timeline_lane gather each one's markers, then sorts the lanes and
 * measures the span. Persons are handled through pointers into the tree, so the tree must not
 * change during the call.
 */
#include "gui/views/timeline/layout.hpp"

#include <algorithm>

#include "config/style.hpp"
#include "dates/stored_form.hpp"
#include "gui/state/back_references.hpp"
#include "model/family_walks.hpp"
#include "model/labels.hpp"

namespace corvane::ui {
namespace {

std::optional<std::int32_t> timeline_event_year(const OptionalEvent& event) {
  if (!event || !event->date) return std::nullopt;
  return date_year(*event->date);
}

// Birth and death years are read apart from the markers, so hiding their group removes the marker
// but keeps the lane and the ends of its bar. The order of collection shows in the result, because
// the later sort keeps it for events of the same year.
std::optional<Lane> timeline_lane(const FamilyTree& tree, const Person& p, const std::set<EventBucket>& hidden,
                                  const SharedEventIndex& linked) {
  Lane lane;
  lane.birth = timeline_event_year(p.birth);
  lane.death = timeline_event_year(p.death);
  if (p.birth) collect_event_marker(hidden, lane.events, *p.birth);
  if (p.death) collect_event_marker(hidden, lane.events, *p.death);
  for (const Event& e : p.events) collect_event_marker(hidden, lane.events, e);
  for (const std::string& fid : p.families_as_spouse)
    if (auto it = tree.families.find(fid); it != tree.families.end())
      for (const Event& e : it->second.events) collect_event_marker(hidden, lane.events, e);
  for (const auto& m : p.unresolved_links().marriages)
    for (const Event& e : m.events) collect_event_marker(hidden, lane.events, e);
  for (const SharedEventRef& ref : shared_event_refs_of(linked, p.id))
    if (const Event* e = resolve_shared_event_ref(tree, ref)) collect_event_marker(hidden, lane.events, *e);
  if (!lane.birth && !lane.death && lane.events.empty()) return std::nullopt;
  // Must come before start and end are set, which take the first and last marker as the earliest
  // and latest.
  sort_event_markers(lane.events);
  lane.person_id = p.id;
  lane.name = format_person_name_global(p);
  // Birth 1850, no death and markers up to 1881 give a bar from 1850 to 1881. With only a death in
  // 1902 and no markers, both ends are 1902. The early return above guarantees that the last
  // fallback has a value.
  lane.start = lane.birth ? *lane.birth : lane.events.empty() ? *lane.death : lane.events.front().year;
  lane.end = lane.death ? *lane.death : lane.events.empty() ? *lane.birth : lane.events.back().year;
  return lane;
}

}  // namespace

EventBucket event_bucket_of(EventKind kind) {
  // The cast carries the group's value over unchanged, so EventBucket must number its groups the
  // same way.
  return static_cast<EventBucket>(event_color_group_of_kind(event_kind_word(kind)));
}

void collect_event_marker(const std::set<EventBucket>& hidden, std::vector<EventMarker>& markers, const Event& event) {
  if (!hidden.empty() && hidden.contains(event_bucket_of(event.kind))) return;
  if (!event.date) return;
  const std::optional<std::int32_t> year = date_year(*event.date);
  if (!year) return;
  markers.push_back({*year, event.kind, event.place ? std::optional<std::string>(event.place->text) : std::nullopt});
}

void sort_event_markers(std::vector<EventMarker>& markers) {
  std::stable_sort(markers.begin(), markers.end(),
                   [](const EventMarker& a, const EventMarker& b) { return a.year < b.year; });
}

void sort_lanes(std::vector<Lane>& lanes) {
  std::stable_sort(lanes.begin(), lanes.end(), [](const Lane& a, const Lane& b) {
    if (a.start != b.start) return a.start < b.start;
    return a.name < b.name;  // std::string compares bytes as unsigned chars
  });
}

TimelineLayout compute_timeline_layout(const FamilyTree& tree, std::optional<std::string_view> focus,
                                       const std::set<EventBucket>& hidden, std::vector<EraBand> bands,
                                       const SharedEventIndex& linked) {
  TimelineLayout layout;
  layout.bands = std::move(bands);
  std::vector<const Person*> persons;
  if (focus) {
    // An unknown focus leaves the lanes empty, focus_name unset and both years at 0; the bands are
    // still passed on.
    const auto fit = tree.persons.find(std::string(*focus));
    if (fit != tree.persons.end()) {
      layout.focus_name = format_person_name_global(fit->second);
      for (const RelativeEntry& r : reachable_relatives(tree, *focus, true, false))
        if (auto it = tree.persons.find(r.id); it != tree.persons.end()) persons.push_back(&it->second);
    }
  } else {
    persons = persons_sorted_excluding_research(tree.persons);
  }
  for (const Person* p : persons)
    if (auto lane = timeline_lane(tree, *p, hidden, linked)) layout.lanes.push_back(std::move(*lane));
  sort_lanes(layout.lanes);
  // The first lane seeds the span; starting from the default 0 would stretch 1850 to 1920 into 0
  // to 1920. Taking lo and hi allows for a lane whose death is dated before its birth.
  bool first = true;
  for (const Lane& lane : layout.lanes) {
    const std::int32_t lo = std::min(lane.start, lane.end), hi = std::max(lane.start, lane.end);
    layout.min_year = first ? lo : std::min(layout.min_year, lo);
    layout.max_year = first ? hi : std::max(layout.max_year, hi);
    first = false;
  }
  return layout;
}

}  // namespace corvane::ui
