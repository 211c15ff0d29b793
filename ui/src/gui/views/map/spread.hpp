#pragma once
// Spreading crowded points: each event of a shared place gets its own spot
// on a small sunflower spiral, and route segments that several routes
// travel get their own sideways bends.
#include <cstddef>
#include <utility>
#include <vector>

#include "gui/views/map/geometry.hpp"

namespace corvane::ui {

struct MapRoute;

// The offset of the n-th event of a cell (n = 0 stays on its place).
std::pair<float, float> sunflower_offset_of_rank(std::size_t n);
// Where an event is drawn: its place, spread by its rank in the cell unless
// points stand at their places.
std::pair<float, float> spread_event_position(const DrawEvent& ev, bool points_at_places);
// The offset of event e of draw d at (x, y), found by scanning the cell: the
// reference for the rank the geometry records.
std::pair<float, float> sunflower_offset_by_scan(const MapGeometry& geometry, std::size_t d, std::size_t e, float x,
                                                 float y);

// One list per route, one bend per segment (0, +10, −10, +20, … on shared
// segments, reversed on a backward one).
std::vector<std::vector<float>> route_bends(const std::vector<MapRoute>& routes);

}  // namespace corvane::ui
