#include "gui/views/map/reveal.hpp"

namespace corvane::ui {

bool map_playing(const MapCanvas& canvas) { (void)canvas; return false; }

float event_reveal_progress(const MapCanvas& canvas, const LaidOutEvent& event) {
  (void)canvas;
  (void)event;
  return 1;
}

bool event_revealed(const MapCanvas& canvas, const LaidOutEvent& event) {
  return event_reveal_progress(canvas, event) >= 1;
}

std::shared_ptr<const std::vector<MapPlaceGroup>> current_place_groups(const MapCanvas& canvas) {
  if (!canvas.layout) return std::make_shared<const std::vector<MapPlaceGroup>>();
  const MapLayout& layout = *canvas.layout;
  if (!map_playing(canvas))
    return std::shared_ptr<const std::vector<MapPlaceGroup>>(canvas.layout, &layout.place_groups);
  return std::make_shared<const std::vector<MapPlaceGroup>>(map_place_groups(
      layout.events, [&](std::size_t i) { return event_revealed(canvas, layout.events[i]); }));
}

}  // namespace corvane::ui
