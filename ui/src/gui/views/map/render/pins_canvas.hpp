#pragma once
// The topmost canvas: the fan of the place under the pointer, as the map
// canvas's painter remembered it in this frame, drawn above every other
// layer with the row under the cursor outlined.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gui/views/map/render/fan.hpp"
#include "gui/views/map/scene.hpp"
#include "tk/canvas.hpp"

namespace corvane::ui {

// The hovered place's fan, above every other layer.
struct MapPinsCanvas {
  MapScene scene;
};
std::shared_ptr<const tk::canvas::Program> map_pins_canvas_program(MapPinsCanvas canvas);

// A row's point nearest the place: its right edge when that edge minus 1
// lies left of the centre, else its left edge; at the row's middle height.
tk::Point fan_near_edge(const tk::Rect& row, tk::Point centre);

// Paints a laid-out fan: a soft card behind each side's rows, a connector,
// dot and caption per row (the hovered one outlined, strong), dots of other
// persons than the highlighted one faded, and the more line.
void paint_pinned_fan(tk::canvas::Frame& frame, const FanLayout& fan, const std::vector<LaidOutEvent>& events,
                      const std::optional<std::pair<std::string, std::size_t>>& hovered,
                      const std::optional<std::string>& highlighted);

std::vector<tk::Geometry> draw_map_pins(const MapScene& scene, tk::Rect bounds, tk::Cursor cursor);

}  // namespace corvane::ui
