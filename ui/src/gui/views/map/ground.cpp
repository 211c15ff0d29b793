/*
 * Decides whether a world point is on land by walking the built-in country rings, each behind its
 * bounding box.
 */
#include "gui/views/map/ground.hpp"

#include "gui/views/map/basemap/stores.hpp"

namespace corvane::ui {

bool world_ring_holds(const WorldRing& ring, tk::Point q) {
  bool in = false;
  for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    const tk::Point a = ring[j], b = ring[i];
    // Horizontal edges fail the y test, so the division never meets b.y equal to a.y.
    if ((q.y < a.y) != (q.y < b.y) && q.x < a.x + (q.y - a.y) * (b.x - a.x) / (b.y - a.y)) in = !in;
  }
  return in;
}

bool ground_at(tk::Point world) {
  const ShapeSet& land = world_basemap().countries;
  for (std::size_t i = 0; i < land.rings.size(); ++i) {
    const RingBox& b = land.bounds[i];
    if (world.x < b[0] || world.x > b[2] || world.y < b[1] || world.y > b[3]) continue;
    if (world_ring_holds(land.rings[i], world)) return true;
  }
  return false;
}

}  // namespace corvane::ui
