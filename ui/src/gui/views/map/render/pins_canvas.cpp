#include "gui/views/map/render/pins_canvas.hpp"

#include <utility>

namespace corvane::ui {

namespace {

class MapPinsCanvasProgram final : public tk::canvas::Program {
 public:
  explicit MapPinsCanvasProgram(MapPinsCanvas canvas) : canvas_(std::move(canvas)) {}
  std::vector<tk::Geometry> draw(const std::any&, const tk::Theme&, tk::Rect, tk::Cursor) const override { return {}; }

 private:
  MapPinsCanvas canvas_;
};

}  // namespace

std::shared_ptr<const tk::canvas::Program> map_pins_canvas_program(MapPinsCanvas canvas) {
  return std::make_shared<MapPinsCanvasProgram>(std::move(canvas));
}

}  // namespace corvane::ui
