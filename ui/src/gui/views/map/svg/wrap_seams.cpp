/*
 * Cuts a polyline at the wrap seams by running its straight segments through the cubic cutter.
 */
#include "gui/views/map/svg/wrap_seams.hpp"

#include "gui/views/map/render/paths.hpp"

namespace corvane::ui {

std::vector<Segment> wrap_split_segments(const std::vector<tk::Point>& line, float a, float u) {
  std::vector<Segment> out;
  // Doubled end points make each cubic straight, so the ends of its pieces suffice.
  for (std::size_t i = 1; i < line.size(); ++i)
    for (const Cubic& c : split_cubic_at_wrap_seams({line[i - 1], line[i - 1], line[i], line[i]}, a, u))
      out.emplace_back(c[0], c[3]);
  return out;
}

}  // namespace corvane::ui
