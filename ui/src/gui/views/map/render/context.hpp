#pragma once
// What the layer painter hands the painters of one frame.
#include <cstddef>
#include <optional>
#include <string>

#include "gui/views/map/canvas.hpp"

namespace corvane::ui {

struct MapPaintContext {
  const MapCanvas& canvas;
  const MapCanvasState& state;
  tk::Size size;
  bool has_routes = false;
  std::optional<std::string> highlighted;
  std::optional<std::size_t> hovered;
  // The view transform's origin and the visible world rectangle.
  tk::Vector origin;
  tk::Rect view;
  // A dark theme: pins get a light rim so that dark kinds stay visible on dark land.
  bool dark = false;
};

}  // namespace corvane::ui
