#pragma once
// Cutting curves and segments of an unwrapped route where they cross the
// vertical seams x = a + k x u of the wrapping map, each piece moved back
// by whole periods into the cell where it starts.
#include <array>
#include <utility>
#include <vector>

#include "gui/views/map/render/paths.hpp"  // the seam cut and the unwrapping, shared with the canvas
#include "tk/geometry.hpp"

namespace corvane::ui {

using Cubic = std::array<tk::Point, 4>;
using Segment = std::pair<tk::Point, tk::Point>;

// Every segment of the polyline cut at the seams; fewer than two points
// give none.
std::vector<Segment> wrap_split_segments(const std::vector<tk::Point>& line, float a, float u);

}  // namespace corvane::ui
