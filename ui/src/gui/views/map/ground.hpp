#pragma once
// The ground of the world map: the built-in countries as area rings in
// world units, cut at the date line so that no ring jumps across the world.
#include <vector>

#include "places/worldmap.hpp"
#include "tk/geometry.hpp"

namespace corvane::ui {

using WorldRing = std::vector<tk::Point>;

// A longitude/latitude ring as rings inside the 2000 x 1000 world: a jump
// of more than 180 degrees is a crossing of the date line; the ring is
// followed the short way round and cut at x = 0 and x = 2000, the pieces
// closing along those edges. A ring crossing an odd number of times goes
// round a pole and closes along that pole's edge of the world.
std::vector<WorldRing> cut_area_ring(const corvane::Ring& ring);

struct GroundShape {
  WorldRing ring;
  tk::Rect box;
};

// The built-in countries, cut; prepared once and shared.
const std::vector<GroundShape>& builtin_ground();

// Even-odd test of a point against a ring.
bool world_ring_holds(const WorldRing& ring, tk::Point q);
// Whether any ground shape holds the world point.
bool ground_at(tk::Point world);

}  // namespace corvane::ui
