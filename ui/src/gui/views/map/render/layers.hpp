#pragma once
// The canvas beneath the interactive map: the relief base.
#include <memory>

#include "gui/views/map/scene.hpp"
#include "tk/canvas.hpp"

namespace corvane::ui {

// The relief base under the map; draws nothing without relief.
struct MapLayersCanvas {
  MapScene scene;
};
std::shared_ptr<const tk::canvas::Program> map_layers_canvas_program(MapLayersCanvas canvas);

}  // namespace corvane::ui
