#pragma once
// The topmost canvas: the fan of the place under the pointer.
#include <memory>

#include "gui/views/map/scene.hpp"
#include "tk/canvas.hpp"

namespace corvane::ui {

// The hovered place's fan, above every other layer.
struct MapPinsCanvas {
  MapScene scene;
};
std::shared_ptr<const tk::canvas::Program> map_pins_canvas_program(MapPinsCanvas canvas);

}  // namespace corvane::ui
