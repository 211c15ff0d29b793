/*
 * Packs the positions of a canvas's laid-out events into one shared list, reused until the layout
 * or its event storage changes.
 */
#include "gui/views/map/event_spots.hpp"

namespace corvane::ui {

std::shared_ptr<const MapEventSpots> map_event_spots(const MapCanvas& canvas) {
  if (!canvas.layout) return nullptr;
  const std::vector<LaidOutEvent>& events = canvas.layout->events;
  const auto fits = [&](const MapEventSpots& s) {
    return s.layout == canvas.layout && s.events == events.data() && s.count == events.size();
  };
  // Without a cache the list is built anew on this call and kept only by the caller.
  MapRenderCache* cache = canvas.cache.get();
  if (cache && cache->event_spots && fits(*cache->event_spots)) return cache->event_spots;
  auto spots = std::make_shared<MapEventSpots>();
  // Owning the layout keeps its address from being reused while this entry is compared against.
  spots->layout = canvas.layout;
  spots->events = events.data();
  spots->count = events.size();
  spots->spots.reserve(events.size());
  for (const LaidOutEvent& e : events) spots->spots.push_back({e.x, e.y});
  if (cache) cache->event_spots = spots;
  return spots;
}

}  // namespace corvane::ui
