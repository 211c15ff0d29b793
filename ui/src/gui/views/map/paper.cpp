#include "gui/views/map/paper.hpp"

#include <utility>

namespace corvane::ui {

namespace {

class MapPaperCanvasProgram final : public tk::canvas::Program {
 public:
  explicit MapPaperCanvasProgram(MapPaperCanvas canvas) : canvas_(std::move(canvas)) {}
  std::vector<tk::Geometry> draw(const std::any&, const tk::Theme&, tk::Rect, tk::Cursor) const override { return {}; }

 private:
  MapPaperCanvas canvas_;
};

}  // namespace

std::shared_ptr<const tk::canvas::Program> map_paper_canvas_program(MapPaperCanvas canvas) {
  return std::make_shared<MapPaperCanvasProgram>(std::move(canvas));
}

}  // namespace corvane::ui
