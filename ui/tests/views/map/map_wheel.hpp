#pragma once
// The wheel turned down on the drawn map canvas, as a person does, until
// the map shows the whole world (the zoom that just covers the canvas):
// the map opens fitted to the family's places, closer in, and a test that
// reads the world as a whole starts from there.
#include "gui/app/screens/map.hpp"
#include "tk/testing.hpp"

namespace corvane::ui::map_testing {

// False when the canvas is not drawn or the wheel never reaches the
// covering zoom.
inline bool wheel_out_to_the_whole_world(tk::testing::Simulator& sim, const MapScreen& map) {
  for (int turn = 0; turn < 40; ++turn) {
    sim.rebuild();
    sim.redraw();  // the canvas reports its stage, which sets the covering zoom
    sim.rebuild();
    if (map.min_zoom > 0 && map.zoom <= map.min_zoom) return true;
    const auto canvas = sim.find_id("map-canvas");
    if (!canvas) return false;
    sim.scroll_at(canvas->bounds.center(), -4);
  }
  return false;
}

}  // namespace corvane::ui::map_testing
