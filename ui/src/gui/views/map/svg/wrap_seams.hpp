#pragma once
// Cutting curves and segments of an unwrapped route where they cross the
// vertical seams x = a + k x u of the wrapping map, each piece moved back
// by whole periods into the cell where it starts.
#include <array>
#include <utility>
#include <vector>

#include "tk/geometry.hpp"

namespace corvane::ui {

using Cubic = std::array<tk::Point, 4>;
using Segment = std::pair<tk::Point, tk::Point>;

// floor((x - a) / u) as a saturating 32-bit integer (NaN gives 0).
std::int32_t wrap_cell(float x, float a, float u);

// 1 to 4 cubics, start to end; u <= 0 gives the input.
std::vector<Cubic> split_cubic_at_wrap_seams(const Cubic& c, float a, float u);

// Every segment of the polyline cut at the seams; fewer than two points
// give none.
std::vector<Segment> wrap_split_segments(const std::vector<tk::Point>& line, float a, float u);

// Each point after the first moved by whole periods to lie within half a
// period of the one before (halves rounded away from zero); period <= 0
// copies the line.
std::vector<tk::Point> unwrap_polyline_longitudes(const std::vector<tk::Point>& line, float period);

}  // namespace corvane::ui
