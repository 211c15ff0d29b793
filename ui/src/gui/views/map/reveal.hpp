#pragma once
// How far the film has revealed the map's items: an event is on the map
// only once the playback has reached it and its reveal has run. Without a
// film everything is revealed and the layout's own place groups stand.
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "gui/views/map/canvas.hpp"

namespace corvane::ui {

// When the film starts to show an event: the arrival of a settled leg or a
// leg at its exact position in its month (its own person's first), else a
// flash of its person that month, else the month's marker (none when the
// marker's spare byte is set); none without a marker of its month.
std::optional<FilmTime> event_reveal_instant(const RouteRun& run, const LaidOutEvent& event);
// 1 without a marker or an instant; 0 before it; then the share of the
// marker's beat gone by.
float event_reveal_progress(const RouteRun& run, const LaidOutEvent& event, FilmTime t);
// How far the person's leg from route point `segment` has travelled: none
// without one or before its start; 1 for a zero travel.
std::optional<float> plan_step_progress(const std::vector<RouteLeg>& legs, std::string_view person,
                                        std::uint64_t segment, FilmTime t);

// Reveal progress of a laid-out event at the canvas's film time, 0 to 1.
float event_reveal_progress(const MapCanvas& canvas, const LaidOutEvent& event);
// Progress at least 1; an event of a month the film does not schedule is revealed.
bool event_revealed(const MapCanvas& canvas, const LaidOutEvent& event);
// Whether the canvas plays a film (its reveal gates are in force).
bool map_playing(const MapCanvas& canvas);

// The place groups of the events revealed so far, sorted by key: the
// layout's own groups, shared, without a film; built afresh with one.
std::shared_ptr<const std::vector<MapPlaceGroup>> current_place_groups(const MapCanvas& canvas);

}  // namespace corvane::ui
