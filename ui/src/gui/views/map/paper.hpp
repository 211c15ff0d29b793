#pragma once
// The paper texture laid over the map.
#include <memory>

#include "gui/views/map/scene.hpp"
#include "tk/canvas.hpp"

namespace corvane::ui {

// The paper texture over the map, when the look asks for it.
struct MapPaperCanvas {
  MapScene scene;
};
std::shared_ptr<const tk::canvas::Program> map_paper_canvas_program(MapPaperCanvas canvas);

}  // namespace corvane::ui
