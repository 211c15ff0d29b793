/*
 * Copies the caller's layout request, puts another date in and lays the map out again, so the
 * other options carry over unchanged.
 */
#include "gui/views/map/tempo/cinema_frames.hpp"

#include "gui/views/map/legacy.hpp"

namespace corvane::ui {

MapLayout layout_at_month(const MapGeometry& geometry, const MapLayoutRequest& options, bool /*legacy*/,
                          std::int32_t m) {
  MapLayoutRequest request = options;
  const auto [year, month] = month_of_index(m);
  request.year = year;
  request.month = month;
  return compute_map_layout(geometry, request);
}

MapLayout layout_at_month(const PreparedLayout& prepared, const MapLayoutRequest& options, std::int32_t m) {
  // The prepared layout replaces the geometry here, so it must have been made for the same
  // options; only the date may differ.
  MapLayoutRequest request = options;
  const auto [year, month] = month_of_index(m);
  request.year = year;
  request.month = month;
  return compute_map_layout(prepared, request);
}

MapLayout layout_at_year_end(const MapGeometry& geometry, const MapLayoutRequest& options, std::int32_t year) {
  MapLayoutRequest request = options;
  request.year = year;
  request.month = 12;
  return compute_map_layout(geometry, request);
}

std::set<std::uint8_t> default_hidden_buckets() { return {2, 3, 4}; }

}  // namespace corvane::ui
