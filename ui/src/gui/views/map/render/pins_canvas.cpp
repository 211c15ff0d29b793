/*
 * Draws the open fan of one place on a canvas of its own, the program object just holding the
 * scene and handing each draw to draw_map_pins. The place comes from the shared render cache, not
 * from a hit test here, so the painter that fills the cache has to run first. With the place
 * settled, the cursor decides the outlined row and the highlighted person.
 */
#include "gui/views/map/render/pins_canvas.hpp"

#include <algorithm>
#include <utility>

#include "gui/views/map/hit.hpp"

namespace corvane::ui {

namespace {

class MapPinsCanvasProgram final : public tk::canvas::Program {
 public:
  explicit MapPinsCanvasProgram(MapPinsCanvas canvas) : canvas_(std::move(canvas)) {}
  std::vector<tk::Geometry> draw(const std::any&, const tk::Theme&, tk::Rect bounds, tk::Cursor cursor) const override {
    return draw_map_pins(canvas_.scene, bounds, cursor);
  }

 private:
  MapPinsCanvas canvas_;
};

}  // namespace

std::vector<tk::Geometry> draw_map_pins(const MapScene& scene, tk::Rect bounds, tk::Cursor cursor) {
  if (bounds.width < 1 || bounds.height < 1) return {};
  if (!scene.render_cache || !scene.map_canvas || !scene.map_canvas->layout) return {};
  const std::optional<MapPlaceKey> key = scene.render_cache->remembered_target;
  if (scene.hide_story_overlays) return {};
  const MapCanvas& canvas = *scene.map_canvas;
  const auto group = fan_group_of_target(canvas, key);
  if (!group) return {};
  std::optional<std::pair<std::string, std::size_t>> hovered;
  // A cursor outside the bounds leaves this empty, and the fan is drawn with no row outlined.
  if (const auto local = cursor.position_in(bounds))
    hovered = hit_fan_item(canvas, key, *local, bounds.width, bounds.height);
  const std::optional<std::string> highlighted = pick_highlighted_person(canvas, key, bounds, cursor);
  tk::canvas::Frame frame(bounds.size());
  draw_open_fan(frame, canvas, key, bounds.width, bounds.height, hovered, highlighted);
  return {frame.into_geometry()};
}

std::shared_ptr<const tk::canvas::Program> map_pins_canvas_program(MapPinsCanvas canvas) {
  return std::make_shared<MapPinsCanvasProgram>(std::move(canvas));
}

}  // namespace corvane::ui
