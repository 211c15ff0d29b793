#include "gui/views/map/screen.hpp"

#include <algorithm>
#include <utility>

#include "gui/views/map/render.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

MapCanvas map_tab_canvas(const MapScreen& screen) {
  MapCanvas canvas;
  canvas.layout = screen.layout;
  canvas.pan = screen.pan;
  const float cover = screen.last_bounds ? map_cover_zoom(*screen.last_bounds) : 0;
  canvas.min_zoom = screen.min_zoom > 0 ? screen.min_zoom : cover;
  canvas.zoom = std::max(screen.zoom, canvas.min_zoom);
  if (canvas.zoom <= 0) canvas.zoom = 1;
  canvas.stage = screen.stage;
  if (screen.render_cache) canvas.cache = screen.render_cache;
  if (screen.last_bounds) canvas.last_bounds = screen.last_bounds;
  if (screen.basemap) {
    canvas.eras = screen.basemap->eras;
    canvas.overlay = screen.basemap->overlay;
  }
  return canvas;
}

tk::Element map_screen_view(const MapScreen& screen) {
  tk::Element canvas =
      tk::element(tk::canvas_of(map_canvas_program(map_tab_canvas(screen))).width(tk::fill()).height(tk::fill()));
  return tk::element(tk::container(std::move(canvas)).width(tk::fill()).height(tk::fill()).id("map-canvas"));
}

}  // namespace corvane::ui
