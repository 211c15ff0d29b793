#pragma once
// Whether a world point lies on the built-in world's land, for the map's
// hit tests; the land itself is the world basemap's `countries`.
#include "gui/views/map/basemap/shapes.hpp"

namespace corvane::ui {

// Even-odd test of a point against a ring.
bool world_ring_holds(const WorldRing& ring, tk::Point q);
// Whether any built-in country ring holds the world point.
bool ground_at(tk::Point world);

}  // namespace corvane::ui
