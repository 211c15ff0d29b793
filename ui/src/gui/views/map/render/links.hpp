#pragma once
// Helpers the map's painters share: the look of routes by role, paths cut
// at the world's seams, arrowheads, the link lines between places, boxes
// for culling on a wrapping world, and whether a place's name may show yet.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "gui/views/map/canvas.hpp"
#include "gui/views/map/render/paths.hpp"

namespace corvane::ui {

// 2000 world units while the world map repeats sideways, else 0.
float map_wrap_period();

struct RouteStrokeStyle {
  float width = 1;
  tk::Color color;
};
RouteStrokeStyle route_stroke_style(const MapRole& role);

// Each person's route role (a later route of a person wins), with the
// three values the pins painter reads beside it.
struct RouteStyleTable {
  std::unordered_map<std::string_view, MapRole> roles;
  bool has_routes = false;
  std::optional<std::string> highlighted;
  std::optional<std::string> marked;
};
RouteStyleTable route_styles_by_key(const std::vector<MapRoute>& routes, bool has_routes,
                                    const std::optional<std::string>& highlighted,
                                    const std::optional<std::string>& marked);

// The cubic as open sub-paths, one for each piece between seams
// x = offset + k × period.
tk::Path cubic_path_split_at_seams(float offset, float period, const MapCubic& cubic);

// A filled triangle max(3 × size, 6) long and wide, its tip at `tip`;
// nothing for a direction shorter than 1.
void draw_arrowhead(tk::canvas::Frame& frame, tk::Point tail, tk::Point tip, float size, tk::Color color);

struct WrappedBox {
  float left = 0, top = 0, right = 0, bottom = 0;
  bool intersects(const tk::Rect& r) const {
    return left <= r.x + r.width && r.x <= right && top <= r.y + r.height && r.y <= bottom;
  }
};
// The box of points unwrapped with the period, moved into the primary copy
// of the world; a box across a seam spans the whole period.
WrappedBox wrapped_bbox(float period, const std::vector<tk::Point>& points);

// Strokes the layout's link lines (marriages when switched on, lineage
// links when routes are trimmed) into a frame translated by the view
// origin; `in_progress_only` draws just those whose ends are revealing.
void draw_link_lines(const MapCanvas& canvas, tk::canvas::Frame& frame, tk::Rect view, float margin,
                     bool in_progress_only);

// A place's name shows once the first event there has finished its reveal.
bool place_label_revealed(const MapCanvas& canvas, const MapPlaceKey& key);

// A colour with its alpha multiplied.
inline tk::Color map_faded(tk::Color c, float factor) {
  c.a *= factor;
  return c;
}

}  // namespace corvane::ui
