#pragma once
// The layout of one moment laid out afresh, event by event, through a
// prepared record without the film's numbered tables: what a single
// layout (the slider, an export) costs least with, and the reference the
// film's month-by-month layouts are held to.
#include "gui/views/map/layout.hpp"

namespace corvane::ui {

struct PreparedLayout;
MapLayout lay_out_fresh(const PreparedLayout& prepared, const MapLayoutRequest& request);
// Steps 9 to 12 of every layout: what it takes from the geometry as it is,
// and the bends of its routes.
void finish_layout_of_geometry(const MapGeometry& geometry, MapLayout& layout);

}  // namespace corvane::ui
