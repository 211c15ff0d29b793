#pragma once
// The laid-out events' positions packed on their own: a frame passes over
// every event several times (crowding, hover, pins, labels) to find the
// few thousand in view, and the events themselves are large records whose
// reading costs that pass most of its time.
#include <cstddef>
#include <memory>
#include <vector>

#include "gui/views/map/canvas.hpp"
#include "gui/views/map/layout.hpp"

namespace corvane::ui {

struct MapEventSpot {
  float x = 0, y = 0;
};

// Kept in the canvas's cache for the layout (and its events' storage) they
// were read from.
struct MapEventSpots {
  std::shared_ptr<const MapLayout> layout;
  const LaidOutEvent* events = nullptr;
  std::size_t count = 0;
  std::vector<MapEventSpot> spots;
};

// The canvas's events' positions; null without a layout.
std::shared_ptr<const MapEventSpots> map_event_spots(const MapCanvas& canvas);

// Calls f(i) in order for each event i whose position lies within the
// rectangle grown by `margin` (as map_within tests it).
template <class F>
void for_events_within(const MapCanvas& canvas, const tk::Rect& r, float margin, F f) {
  const float x0 = r.x - margin, x1 = r.x + r.width + margin, y0 = r.y - margin, y1 = r.y + r.height + margin;
  if (const std::shared_ptr<const MapEventSpots> spots = map_event_spots(canvas)) {
    const std::vector<MapEventSpot>& s = spots->spots;
    for (std::size_t i = 0; i < s.size(); ++i)
      if (s[i].x >= x0 && s[i].x <= x1 && s[i].y >= y0 && s[i].y <= y1) f(i);
  }
}

}  // namespace corvane::ui
