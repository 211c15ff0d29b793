#pragma once
// The timeline's layout over the vault: which persons get a lane, the
// markers on each and the span of years. A pure computation; the screen
// runs it at once or as a background job after a change of the vault.
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "gui/app/derived_records.hpp"
#include "gui/app/map_options.hpp"
#include "gui/views/timeline/records.hpp"
#include "model/records.hpp"

namespace corvane::ui {

// The group of an event kind (the colour groups of the settings).
EventBucket event_bucket_of(EventKind kind);

// Appends the event's marker unless its group is hidden or its date gives
// no year (read by the process-wide year function).
void collect_event_marker(const std::set<EventBucket>& hidden, std::vector<EventMarker>& markers, const Event& event);
// By year, equal years in the order collected.
void sort_event_markers(std::vector<EventMarker>& markers);
// By start, then by name byte for byte (a prefix first); otherwise kept.
void sort_lanes(std::vector<Lane>& lanes);

// A lane for each confirmed person (with a focus, each relative the focus
// reaches, partners included) that has a birth or death year or a marker:
// birth, death, own events, the events of the person's unions, then the
// events of others that name the person. `bands` move into the result.
TimelineLayout compute_timeline_layout(const FamilyTree& tree, std::optional<std::string_view> focus,
                                       const std::set<EventBucket>& hidden, std::vector<EraBand> bands,
                                       const SharedEventIndex& linked);

}  // namespace corvane::ui
