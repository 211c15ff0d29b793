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
  // What the frame draws hangs on the world, not on the camera: a tile of
  // the overlay, or the cluster mode's overlay that its tiles keep (drawn
  // whole, it must draw as they do). Its edges are not the canvas's.
  bool on_world = false;
  // The overlay shows cluster bubbles instead of pins (decided by the
  // caller, as for a tile).
  bool clusters = false;
};

// The canvas in frame pixels, whose edges a name, label or badge must not
// cross (one they would cut is moved or left out); none for a frame that
// hangs on the world (a tile's neighbours draw the rest of what it cuts).
inline std::optional<tk::Rect> map_canvas_edges(const MapPaintContext& ctx) {
  if (ctx.on_world) return std::nullopt;
  return tk::Rect(-ctx.origin.x, -ctx.origin.y, ctx.size.width, ctx.size.height);
}

}  // namespace corvane::ui
