#include "gui/views/map/render/film_canvases.hpp"

#include <utility>

namespace corvane::ui {

namespace {

class MapCardsCanvasProgram final : public tk::canvas::Program {
 public:
  explicit MapCardsCanvasProgram(MapCardsCanvas canvas) : canvas_(std::move(canvas)) {}
  std::vector<tk::Geometry> draw(const std::any&, const tk::Theme&, tk::Rect, tk::Cursor) const override { return {}; }

 private:
  MapCardsCanvas canvas_;
};

class MapWatermarkCanvasProgram final : public tk::canvas::Program {
 public:
  explicit MapWatermarkCanvasProgram(MapWatermarkCanvas canvas) : canvas_(std::move(canvas)) {}
  std::vector<tk::Geometry> draw(const std::any&, const tk::Theme&, tk::Rect, tk::Cursor) const override { return {}; }

 private:
  MapWatermarkCanvas canvas_;
};

class MapOdometerCanvasProgram final : public tk::canvas::Program {
 public:
  explicit MapOdometerCanvasProgram(MapOdometerCanvas canvas) : canvas_(std::move(canvas)) {}
  std::vector<tk::Geometry> draw(const std::any&, const tk::Theme&, tk::Rect, tk::Cursor) const override { return {}; }

 private:
  MapOdometerCanvas canvas_;
};

class MapProgressBarCanvasProgram final : public tk::canvas::Program {
 public:
  explicit MapProgressBarCanvasProgram(MapProgressBarCanvas canvas) : canvas_(std::move(canvas)) {}
  std::vector<tk::Geometry> draw(const std::any&, const tk::Theme&, tk::Rect, tk::Cursor) const override { return {}; }

 private:
  MapProgressBarCanvas canvas_;
};

}  // namespace

std::shared_ptr<const tk::canvas::Program> map_cards_canvas_program(MapCardsCanvas canvas) {
  return std::make_shared<MapCardsCanvasProgram>(std::move(canvas));
}

std::shared_ptr<const tk::canvas::Program> map_watermark_canvas_program(MapWatermarkCanvas canvas) {
  return std::make_shared<MapWatermarkCanvasProgram>(std::move(canvas));
}

std::shared_ptr<const tk::canvas::Program> map_odometer_canvas_program(MapOdometerCanvas canvas) {
  return std::make_shared<MapOdometerCanvasProgram>(std::move(canvas));
}

std::shared_ptr<const tk::canvas::Program> map_progress_bar_canvas_program(MapProgressBarCanvas canvas) {
  return std::make_shared<MapProgressBarCanvasProgram>(std::move(canvas));
}

}  // namespace corvane::ui
