#pragma once
// The film's passive canvases above the map: its cards and captions, the
// watermark, the distance counter and the progress bar. They only draw.
#include <memory>

#include "gui/views/map/scene.hpp"
#include "tk/canvas.hpp"

namespace corvane::ui {

// The film's cards, its caption block and the hint pill.
struct MapCardsCanvas {
  MapScene scene;
};
std::shared_ptr<const tk::canvas::Program> map_cards_canvas_program(MapCardsCanvas canvas);

// The product's logo in the clean frame.
struct MapWatermarkCanvas {
  MapScene scene;
};
std::shared_ptr<const tk::canvas::Program> map_watermark_canvas_program(MapWatermarkCanvas canvas);

// The distance travelled and the date pill box.
struct MapOdometerCanvas {
  MapScene scene;
};
std::shared_ptr<const tk::canvas::Program> map_odometer_canvas_program(MapOdometerCanvas canvas);

// The film's progress along the bottom edge.
struct MapProgressBarCanvas {
  MapScene scene;
};
std::shared_ptr<const tk::canvas::Program> map_progress_bar_canvas_program(MapProgressBarCanvas canvas);

}  // namespace corvane::ui
