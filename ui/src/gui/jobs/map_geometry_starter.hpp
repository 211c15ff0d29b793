#pragma once
// The starter of the map's geometry job: while a map is the active screen
// and its slot is idle and dirty or empty, the geometry of its selection is
// built off the GUI thread and comes back as MapGeometryReady.
#include "gui/jobs/starters.hpp"

namespace corvane::ui {

JobStarter map_geometry_starter();

}  // namespace corvane::ui
