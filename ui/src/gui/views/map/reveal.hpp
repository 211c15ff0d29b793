#pragma once
// How far the film has revealed the map's items: an event is on the map
// only once the playback has reached it and its reveal has run. Without a
// film everything is revealed and the layout's own place groups stand.
#include <memory>
#include <vector>

#include "gui/views/map/canvas.hpp"

namespace corvane::ui {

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
