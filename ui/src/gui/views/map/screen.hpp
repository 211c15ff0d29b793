#pragma once
// The map tab's view until the map screen has its own: the interactive
// canvas over the tab's layout and camera, with the map's default switches.
#include "gui/app/screens/map.hpp"
#include "gui/views/map/canvas.hpp"
#include "tk/element.hpp"

namespace corvane::ui {

// The canvas record of a tab holding a layout. Before the canvas has told
// its stage, the zoom is the one covering the last size drawn (1 before any).
MapCanvas map_tab_canvas(const MapScreen& screen);

tk::Element map_screen_view(const MapScreen& screen);

}  // namespace corvane::ui
