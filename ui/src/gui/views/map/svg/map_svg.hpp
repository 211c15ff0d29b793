#pragma once
// One moment of the map as a standalone SVG document in one text: sea,
// land, waterlines, lakes, graticule, provinces, the drawn overlay, names,
// trails, event points and place names, with fixed colours and sizes so
// the file looks the same whatever the window's theme. Touches no file.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/app_config.hpp"
#include "gui/views/map/basemap/stores.hpp"
#include "gui/views/map/layout.hpp"

namespace corvane::ui {

// What the document shows: the look and the map's layer switches.
struct MapSvgView {
  MapLook look;
  bool trails = true;
  bool places = true;
  bool provinces = true;
  bool countries = true;
  bool historical_names = true;
  bool annotations = true;
};

// The closed rings as "M x y L x y ... Z" (margin 16 added, one decimal);
// a point with a non-finite coordinate is left out, a ring left without
// points adds nothing.
std::string ring_path_data(const std::vector<WorldRing>& rings);
// One <path> stroked in `color` (its alpha as the opacity); nothing for
// empty path data.
void write_stroked_path(std::string& doc, std::string_view d, tk::Color color, float width);
// "#rrggbb" of a colour (each channel x 255, clamped, truncated).
std::string svg_hex_color(tk::Color c);

std::string render_map_svg(const WorldBasemap& map, const MapLayout& layout, const MapSvgView& view,
                           std::int32_t year, bool places_mode);

}  // namespace corvane::ui
