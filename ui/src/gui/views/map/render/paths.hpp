#pragma once
// Route curves on a world that repeats sideways: polylines unwrapped so
// that no step jumps more than half a period, the smooth segment curves
// through their points (bowed apart by a bend), a segment cut at a
// parameter, and cubics cut where they cross the world's seams.
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tk/canvas.hpp"
#include "tk/geometry.hpp"

namespace corvane::ui {

using MapCubic = std::array<tk::Point, 4>;

// Each x shifted by whole periods so that consecutive points never differ
// by more than half a period; a period of 0 or less copies the points.
std::vector<tk::Point> unwrap_polyline_longitudes(const std::vector<tk::Point>& points, float period);

// The inner control points of segment k (point k to k + 1): centripetal
// Catmull-Rom in Bézier form, both moved by bend / 0.75 along the chord's
// left normal so that the curve's middle lies `bend` beside the chord.
std::pair<tk::Point, tk::Point> route_segment_controls(const std::vector<tk::Point>& points, std::size_t k,
                                                       float bend);

struct RouteSegmentSplit {
  tk::Point q0, r0, s, r1;
};
// Segment k cut at t: the first part is (P1, q0, r0, s); r1 is the first
// control point of the rest.
RouteSegmentSplit split_route_segment(const std::vector<tk::Point>& points, std::size_t k, float t, float bend);

// The cubic cut where it crosses x = offset + j × period (at most three
// cuts, each found by bisection), every piece shifted by whole periods so
// that it starts in [offset, offset + period); end pieces shorter than
// 0.001 are dropped. A period of 0 or less keeps the cubic whole.
std::vector<MapCubic> split_cubic_at_wrap_seams(const MapCubic& cubic, float offset, float period);

// floor(v) as a 32-bit integer, saturated, NaN as 0.
std::int32_t map_floor_i32(float v);
// A float's place in the total order of floats (−0 before +0, NaN at the ends).
std::int32_t map_float_order(float f);
// Whether (x, y) lies in the rectangle grown by `margin`, edges included.
bool map_within(const tk::Rect& r, float margin, float x, float y);
// A text of the map's own: default face, line height 1.2.
void map_text(tk::canvas::Frame& frame, std::string text, tk::Point at, float size, tk::Color color,
              tk::Alignment align_x = tk::Alignment::Start, tk::Alignment align_y = tk::Alignment::Start);

// (3 − 2t) t² with t clamped to [0, 1].
float map_smooth(float t);

// The point of a cubic at t and the cubic cut there (de Casteljau).
tk::Point cubic_point_at(const MapCubic& c, float t);
std::pair<MapCubic, MapCubic> split_cubic_at(const MapCubic& c, float t);

}  // namespace corvane::ui
