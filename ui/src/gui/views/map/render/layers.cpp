#include "gui/views/map/render/layers.hpp"

#include <utility>

namespace corvane::ui {

namespace {

class MapLayersCanvasProgram final : public tk::canvas::Program {
 public:
  explicit MapLayersCanvasProgram(MapLayersCanvas canvas) : canvas_(std::move(canvas)) {}
  std::vector<tk::Geometry> draw(const std::any&, const tk::Theme&, tk::Rect, tk::Cursor) const override { return {}; }

 private:
  MapLayersCanvas canvas_;
};

}  // namespace

std::shared_ptr<const tk::canvas::Program> map_layers_canvas_program(MapLayersCanvas canvas) {
  return std::make_shared<MapLayersCanvasProgram>(std::move(canvas));
}

}  // namespace corvane::ui
