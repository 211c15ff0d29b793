#pragma once
// The interactive map canvas: the program the toolkit drives for a map
// tab. It reports the stage, turns drags, wheel turns, clicks and right
// presses into messages, keeps the hover in its state and paints the map
// in layers (ground, routes, pins, the highlighted person on top).
#include <memory>
#include <vector>

#include "gui/views/map/canvas.hpp"
#include "tk/canvas.hpp"

namespace corvane::ui {

// The layers of one frame, bottom first: the ground from the base-map
// cache, then the overlay (routes and pins) drawn afresh.
std::vector<tk::Geometry> draw_map_layers(const MapCanvas& canvas, const MapCanvasState& state,
                                          const tk::Theme& theme, tk::Size size);

// The base map's key: the camera and the theme it was drawn for.
std::uint64_t base_map_key(const MapCanvas& canvas, tk::Size size, bool dark);

// The program; it keeps the record by value.
std::shared_ptr<const tk::canvas::Program> map_canvas_program(MapCanvas canvas);

}  // namespace corvane::ui
