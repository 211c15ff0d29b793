#pragma once
// The interactive map canvas's program record, filled by the map screen on
// every view pass, and the per-widget state the toolkit keeps for it; the
// view transform every painter and hit test shares.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "gui/views/canvas_pan_zoom.hpp"
#include "gui/views/map/layout.hpp"
#include "gui/views/map/stage.hpp"
#include "tk/canvas.hpp"

namespace corvane::ui {

inline constexpr float kMapMaxZoom = 1500;

enum class MapEditorTool : std::uint8_t { Off, Point, River, Country, Land, Select };

// The map tab's drawing caches: the base map with the key it was drawn
// for, the strokes (cleared when the highlighted person changes) and the
// remembered-target slot. Single owner: update and draw never hold it at once.
struct MapRenderCache {
  tk::canvas::Cache base_map;
  std::optional<std::uint64_t> base_map_key;
  tk::canvas::Cache strokes;
  std::optional<std::string> remembered_target;
};

struct MapCanvas {
  std::shared_ptr<const MapLayout> layout;
  // Camera: pan in screen pixels, zoom in pixels per world unit.
  tk::Vector pan;
  float zoom = 1;
  float min_zoom = 0;
  // Switches.
  bool places_only = false;
  bool place_grouping = false;
  bool routes = true;
  // Persons.
  std::optional<std::string> pinned;
  std::optional<std::string> marked;
  // Stage and captions.
  std::optional<Stage> stage;
  std::uint16_t text_scale = 100;
  bool captions_shown = false;  // the pinned-person bar of the stage
  // Editing and placing.
  MapEditorTool editor_tool = MapEditorTool::Off;
  std::optional<std::string> manual_target;
  // Cells written during drawing and input.
  std::shared_ptr<MapRenderCache> cache = std::make_shared<MapRenderCache>();
  std::shared_ptr<tk::Size> last_bounds = std::make_shared<tk::Size>();
};

struct MapCanvasState {
  std::optional<std::size_t> hovered_event;
  std::optional<MapPlaceKey> hover_target;
  std::optional<std::string> highlighted;
  PanZoom pan_zoom;
  // The pointer shape of the last redraw; none before the first.
  std::optional<tk::Interaction> last_shape;
};

// origin = pan + canvas / 2 - world / 2 x zoom.
tk::Vector map_view_origin(const MapCanvas& canvas, tk::Size size);
tk::Point screen_to_world(const MapCanvas& canvas, tk::Point screen, tk::Size size);
tk::Point world_to_screen(const MapCanvas& canvas, tk::Point world, tk::Size size);
tk::Rect visible_world_rect(const MapCanvas& canvas, tk::Size size);
// Longitude and latitude of a world point of the 2000 x 1000 world.
double world_longitude(float x);
double world_latitude(float y);

// The zoom at which the world covers a canvas: max(w / 2000, h / 1000).
float map_cover_zoom(tk::Size size);
// The pan nearest to `pan` at which the world still covers the canvas (the
// world's edges never come inside it); centred on an axis the world is
// smaller than.
tk::Vector clamp_map_pan(tk::Vector pan, float zoom, tk::Size size, tk::Size world);

}  // namespace corvane::ui
