#pragma once
// The timeline canvas: a lane per person (names at the left, a bar from
// start to end, a marker per event in its group's colour), the year axis
// and, when switched on, the era bands behind. A drag or a wheel turn pans
// (Shift: sideways), Ctrl+wheel zooms about the cursor; a click on a lane
// opens the person, a right press their context menu.
#include <cstdint>
#include <memory>
#include <optional>

#include "gui/app/screens/timeline.hpp"
#include "tk/canvas.hpp"

namespace corvane::ui {

inline constexpr float kTimelineNamesWidth = 180.0f;
inline constexpr float kTimelineLaneHeight = 22.0f;
inline constexpr float kTimelineYearWidth = 7.0f;
inline constexpr float kTimelineAxisHeight = 24.0f;
inline constexpr float kTimelineMinScale = 0.05f;
inline constexpr float kTimelineMaxScale = 20.0f;

struct TimelineCanvas {
  const TimelineScreen* screen = nullptr;
};

// The scale and pan that show every year of the layout, from the first
// marker to the last, across a canvas `width` wide (a small rim on both
// sides so that no marker is cut); the pan's y is kept.
struct TimelineFitting {
  float scale = 1;
  tk::Vector pan;
};
TimelineFitting fit_timeline(const TimelineScreen& screen, float width);

// x of a year: 180 + pan.x + (year − min) × 7 × scale, in 64 bits before
// it becomes a pixel.
float timeline_year_x(const TimelineScreen& screen, std::int64_t year);
// The top of a lane's row.
float timeline_lane_y(const TimelineScreen& screen, std::size_t lane);
// The lane under a point relative to the canvas; none above or below them.
std::optional<std::size_t> timeline_lane_at(const TimelineScreen& screen, tk::Point at);
// The first visible year tick and the step between ticks for a width.
struct TimelineTicks {
  std::int64_t first = 0;
  std::int64_t step = 1;
  std::int64_t last = 0;
};
TimelineTicks timeline_ticks(const TimelineScreen& screen, float width);

tk::Color timeline_background(bool dark);
tk::Color timeline_lane_color(bool dark);

void paint_timeline(tk::canvas::Frame& frame, const TimelineScreen& screen, tk::Size size, bool dark);

std::shared_ptr<const tk::canvas::Program> timeline_canvas_program(TimelineCanvas canvas);

}  // namespace corvane::ui
