#pragma once
// What of the map's filter record the geometry is built from. A handler
// compares the snapshots before and after a change: when they differ the
// geometry is built again, otherwise only the moment is laid out again.
#include "gui/app/screens/map_view.hpp"
#include "gui/views/map/geometry.hpp"

namespace corvane::ui {

// A deep copy of the geometry's part of the record (the current year and
// month, the deceased switch, the points mode and the journey generations
// stay out).
MapSelection map_filter_snapshot(const MapFilterState& filters);

}  // namespace corvane::ui
