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

// The fan of the remembered place at the cursor: nothing below 1 × 1 px,
// with story overlays hidden, or without a fan there now.
std::vector<tk::Geometry> draw_map_pins(const MapScene& scene, tk::Rect bounds, tk::Cursor cursor);

}  // namespace corvane::ui
