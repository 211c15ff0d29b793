/*
 * Draws the timeline and turns pointer events into messages. Painting, hit testing and fitting
 * share one mapping from years and lanes to pixels, built on the screen's scale and pan and the
 * constants in the header, so a change to that mapping must reach its inverses in
 * timeline_lane_at, timeline_ticks and fit_timeline too. The canvas program never alters the scale
 * or pan itself: it sends the new values and paints what the screen then holds. Without a layout
 * only the background is painted.
 */
#include "gui/views/timeline/canvas.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "gui/app/messages/dispatcher.hpp"
#include "gui/app/messages/shell.hpp"
#include "gui/app/messages/views.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/detail_view/facts.hpp"
#include "gui/views/canvas_pan_zoom.hpp"
#include "tk/text.hpp"

namespace corvane::ui {

namespace {

struct TimelineCanvasState {
  PanZoom drag;
};

// The mean of the three channels decides: rgb8(24, 27, 34) averages about 0.11 and counts as dark.
bool timeline_dark(const tk::Theme& theme) {
  const tk::Color bg = theme.palette().background;
  return (bg.r + bg.g + bg.b) / 3 < 0.5f;
}

const TimelineLayout* timeline_layout_of(const TimelineScreen& s) { return s.job.result ? &*s.job.result : nullptr; }

tk::Color timeline_text_color(bool dark) { return dark ? tk::Color::rgb8(222, 226, 232) : tk::Color::rgb8(40, 44, 52); }

tk::canvas::Text timeline_text(std::string content, tk::Point at, float size, tk::Color color) {
  tk::canvas::Text t;
  t.content = std::move(content);
  t.position = at;
  t.size = size;
  t.color = color;
  t.font = tk::Font::named("Inter");
  t.align_y = tk::Alignment::Center;
  return t;
}

// Keeps only a pointer to the screen, so the screen must outlive the program. The drag lives in
// the state made by create_state, which is why the methods can be const.
class TimelineCanvasProgram : public tk::canvas::Program {
 public:
  explicit TimelineCanvasProgram(TimelineCanvas canvas) : canvas_(canvas) {}

  std::any create_state() const override { return TimelineCanvasState{}; }

  std::vector<tk::Geometry> draw(const std::any&, const tk::Theme& theme, tk::Rect bounds, tk::Cursor) const override {
    if (bounds.width < 1 || bounds.height < 1 || !canvas_.screen) return {};
    const tk::Size size = bounds.size();
    const bool dark = timeline_dark(theme);
    return {canvas_.screen->cache.draw(size, [&](tk::canvas::Frame& f) { paint_timeline(f, *canvas_.screen, size, dark); })};
  }

  std::optional<tk::canvas::Action> update(std::any& state, const tk::Event& event, tk::Rect bounds,
                                           tk::Cursor cursor) const override {
    auto& s = std::any_cast<TimelineCanvasState&>(state);
    // Recorded before the screen check, so that keys pressed while no screen is set still count
    // for later pointer events.
    if (const auto* e = std::get_if<tk::event::ModifiersChanged>(&event)) {
      s.drag.modifiers = e->modifiers;
      return std::nullopt;
    }
    if (!canvas_.screen) return std::nullopt;
    const TimelineScreen& t = *canvas_.screen;
    const TimelineLayout* layout = timeline_layout_of(t);
    // Until the person pans or zooms, the years fill the canvas at every
    // width it is given.
    if (std::holds_alternative<tk::event::RedrawRequested>(event) && layout && !t.user_moved && bounds.width >= 1) {
      const TimelineFitting fit = fit_timeline(t, bounds.width);
      // Exact float comparison is enough, as the same layout and width give the same fit. Once the
      // screen holds that fit no further message goes out; without the test each redraw would send
      // another.
      if (fit.scale != t.scale || fit.pan.x != t.pan.x) {
        tk::canvas::Action action;
        action.message = msg(m::TimelineFit{fit.scale, fit.pan});
        return action;
      }
    }
    const PanZoomOutcome outcome = canvas_pan_zoom_event(s.drag, event, bounds, cursor, t.pan, true);
    if (std::holds_alternative<pan_zoom::Ignored>(outcome)) return std::nullopt;
    tk::canvas::Action action;
    // Whatever is not Ignored is captured, even when no message follows, as with a click beside
    // the lanes or a zoom already at its limit.
    action.capture = true;
    if (const auto* pan = std::get_if<pan_zoom::PanTo>(&outcome)) {
      action.message = msg(m::CanvasPan{pan->offset});
    } else if (const auto* click = std::get_if<pan_zoom::Click>(&outcome)) {
      if (const auto lane = timeline_lane_at(t, click->at); lane && layout)
        action.message = msg(m::GoToDetail{layout->lanes[*lane].person_id});
    } else if (const auto* press = std::get_if<pan_zoom::ContextPress>(&outcome)) {
      if (const auto lane = timeline_lane_at(t, press->at); lane && layout)
        action.message = msg(m::OpenContextMenu{press->window.x, press->window.y, layout->lanes[*lane].person_id});
    } else if (const auto* zoom = std::get_if<pan_zoom::ZoomBy>(&outcome)) {
      const float next = std::clamp(t.scale * zoom->factor, kTimelineMinScale, kTimelineMaxScale);
      if (next != t.scale) {
        // The year under the cursor stays under it.
        const float from_names = zoom->about.x - kTimelineNamesWidth;
        const float pan_x = from_names - (from_names - t.pan.x) * (next / t.scale);
        action.message = msg(m::Zoom{next, tk::Vector{pan_x, t.pan.y}});
      }
    }
    return action;
  }

  tk::Interaction mouse_interaction(const std::any& state, tk::Rect bounds, tk::Cursor cursor) const override {
    const auto& s = std::any_cast<const TimelineCanvasState&>(state);
    // Tested before the position, so the grabbing hand stays when a drag leaves the canvas.
    if (s.drag.phase == PanZoomPhase::Dragging) return tk::Interaction::Grabbing;
    const auto p = cursor.position_over(bounds);
    if (!p || !canvas_.screen) return tk::Interaction::None;
    return timeline_lane_at(*canvas_.screen, {p->x - bounds.x, p->y - bounds.y}) ? tk::Interaction::Pointer
                                                                                   : tk::Interaction::None;
  }

 private:
  TimelineCanvas canvas_;
};

}  // namespace

// For a width of 920 the room is 920 - 180 - 12 - 28 = 700 pixels; a span of 100 years then gives
// scale 1, with the first year at x 192 and the last at 892. A span of zero counts as one year to
// avoid dividing by zero. With no layout or no room the current scale and pan come back unchanged.
// The scale limits win over the fit, so a very long span can still run past the right edge.
TimelineFitting fit_timeline(const TimelineScreen& screen, float width) {
  // Room for a marker's radius and the last tick's year text.
  constexpr float kRimLeft = 12, kRimRight = 28;
  TimelineFitting out{screen.scale, screen.pan};
  const TimelineLayout* layout = timeline_layout_of(screen);
  if (!layout) return out;
  const double years = std::max<double>(double(layout->max_year) - double(layout->min_year), 1.0);
  const double room = double(width) - kTimelineNamesWidth - kRimLeft - kRimRight;
  if (!(room > 0)) return out;
  out.scale = std::clamp(static_cast<float>(room / (years * kTimelineYearWidth)), kTimelineMinScale, kTimelineMaxScale);
  out.pan.x = kRimLeft;
  return out;
}

// The subtraction is done in 64 bits and the product in double, so distant years don't overflow or
// lose precision before the final float. Without a layout, years count from 0.
float timeline_year_x(const TimelineScreen& screen, std::int64_t year) {
  const TimelineLayout* layout = timeline_layout_of(screen);
  const std::int64_t min = layout ? layout->min_year : 0;
  return static_cast<float>(kTimelineNamesWidth + double(screen.pan.x) +
                            double(year - min) * double(kTimelineYearWidth) * double(screen.scale));
}

float timeline_lane_y(const TimelineScreen& screen, std::size_t lane) {
  return kTimelineAxisHeight + screen.pan.y + static_cast<float>(lane) * kTimelineLaneHeight;
}

// The inverse of timeline_lane_y: with no pan, y 95 gives (95 - 24) / 22 = 3.2, so lane 3. Floor
// matters just above the first lane, where truncation would turn -0.5 into lane 0. Points on the
// axis are refused even if a lane has scrolled beneath it, and x is ignored, so names hit as well
// as bars.
std::optional<std::size_t> timeline_lane_at(const TimelineScreen& screen, tk::Point at) {
  const TimelineLayout* layout = timeline_layout_of(screen);
  if (!layout || at.y < kTimelineAxisHeight) return std::nullopt;
  const double row = std::floor((double(at.y) - kTimelineAxisHeight - screen.pan.y) / kTimelineLaneHeight);
  if (row < 0 || row >= double(layout->lanes.size())) return std::nullopt;
  return static_cast<std::size_t>(row);
}

// Picks the first listed step at least 64 pixels wide: at scale 1 a year takes 7 pixels, so 5
// years (35) are too narrow and 10 (70) are chosen. The range overshoots on purpose of coverage:
// it starts from x 0, under the names column, and ends a step past the right edge, so the painter
// has to skip ticks outside the drawing area.
TimelineTicks timeline_ticks(const TimelineScreen& screen, float width) {
  const TimelineLayout* layout = timeline_layout_of(screen);
  const std::int64_t min = layout ? layout->min_year : 0;
  const double per_year = double(kTimelineYearWidth) * double(std::max(screen.scale, kTimelineMinScale));
  std::int64_t step = 1;
  for (std::int64_t s : {1, 2, 5, 10, 20, 25, 50, 100, 200, 250, 500, 1000, 2000, 5000, 10000}) {
    step = s;
    if (double(s) * per_year >= 64) break;
  }
  // The years at the two edges of the drawing area.
  const double left = (0 - kTimelineNamesWidth - double(screen.pan.x)) / per_year + double(min);
  const double right = (double(width) - kTimelineNamesWidth - double(screen.pan.x)) / per_year + double(min);
  // Rounds down to a multiple of step. Integer division truncates towards zero, so negative years
  // need their own branch: -7 with step 5 gives -10, not -5. The clamp keeps the cast to int64 in
  // range.
  auto floor_to = [&](double y) {
    const auto v = static_cast<std::int64_t>(std::floor(std::clamp(y, -1e15, 1e15)));
    return v >= 0 ? v / step * step : -((-v + step - 1) / step) * step;
  };
  return {floor_to(left), step, floor_to(right) + step};
}

tk::Color timeline_background(bool dark) { return dark ? tk::Color::rgb8(24, 27, 34) : tk::Color::rgb8(250, 249, 246); }
tk::Color timeline_lane_color(bool dark) { return dark ? tk::Color::rgb8(70, 84, 110) : tk::Color::rgb8(188, 198, 216); }

// The order of painting is the layering: bands, bars, markers, names column, band names, then the
// axis, which covers whatever has scrolled above it.
void paint_timeline(tk::canvas::Frame& frame, const TimelineScreen& screen, tk::Size size, bool dark) {
  frame.fill_rectangle({0, 0}, size, timeline_background(dark));
  const TimelineLayout* layout = timeline_layout_of(screen);
  if (!layout) return;
  const tk::Color text = timeline_text_color(dark);
  const float right = size.width;
  auto clamp_x = [&](float x) { return std::clamp(x, kTimelineNamesWidth, right); };

  // Era bands behind everything; their names are written over the lanes
  // below, or the first lane's bar and markers would cover them.
  std::vector<std::pair<std::string_view, float>> band_labels;
  if (screen.bands) {
    static const tk::Color kBandColors[] = {tk::Color::rgb8(230, 180, 90, 0.16f), tk::Color::rgb8(120, 170, 230, 0.16f)};
    std::size_t k = 0;
    for (const EraBand& band : layout->bands) {
      const float x0 = clamp_x(timeline_year_x(screen, band.from));
      // The last year counts in full, so 1914 to 1918 covers five years, or 35 pixels at scale 1.
      // Widening before the + 1 keeps the largest int32 year from overflowing.
      const float x1 = clamp_x(timeline_year_x(screen, std::int64_t{band.to} + 1));
      if (x1 <= x0) continue;
      frame.fill_rectangle({x0, kTimelineAxisHeight}, {x1 - x0, size.height - kTimelineAxisHeight},
                           kBandColors[k++ % 2]);
      band_labels.emplace_back(band.name, x0);
    }
  }

  // The visible lanes only.
  const double first_row = std::floor((0 - double(screen.pan.y)) / kTimelineLaneHeight);
  const std::size_t first = first_row < 0 ? 0 : static_cast<std::size_t>(first_row);
  const std::size_t visible_rows = static_cast<std::size_t>(size.height / kTimelineLaneHeight) + 2;
  const std::size_t last = std::min(layout->lanes.size(), first + visible_rows);
  tk::Path bars;
  std::vector<std::pair<tk::Color, tk::Path>> markers;
  // Gathers the markers of one colour in one path, so each colour is filled once. The reference
  // holds only until the next call, as adding a colour may move the vector's elements.
  auto marker_path = [&](tk::Color c) -> tk::Path& {
    for (auto& [color, path] : markers)
      if (color == c) return path;
    markers.emplace_back(c, tk::Path{});
    return markers.back().second;
  };
  for (std::size_t i = first; i < last; ++i) {
    const Lane& lane = layout->lanes[i];
    const float mid = timeline_lane_y(screen, i) + kTimelineLaneHeight / 2;
    if (mid < kTimelineAxisHeight || mid > size.height + kTimelineLaneHeight) continue;
    const float x0 = clamp_x(timeline_year_x(screen, lane.start));
    const float x1 = clamp_x(timeline_year_x(screen, lane.end));
    // A lane that starts and ends in the same year still gets a bar 2 pixels wide. One wholly off
    // to a side has both ends clamped to the same edge and gets none.
    if (x1 > x0 || (x0 > kTimelineNamesWidth && x0 < right)) bars.rectangle({x0, mid - 3}, {std::max(x1 - x0, 2.0f), 6});
    for (const EventMarker& m : lane.events) {
      const float x = timeline_year_x(screen, m.year);
      // Markers outside are skipped rather than clamped, or they would pile up at the edge as if
      // they belonged to that year.
      if (x < kTimelineNamesWidth || x > right) continue;
      const Rgba c = event_kind_color(m.kind);
      marker_path(tk::Color{c.r, c.g, c.b, c.a}).circle({x, mid}, 4.5f);
    }
  }
  frame.fill(bars, timeline_lane_color(dark));
  for (auto& [color, path] : markers) frame.fill(path, color);

  // The names column and the axis over the lanes.
  frame.fill_rectangle({0, kTimelineAxisHeight}, {kTimelineNamesWidth, size.height}, timeline_background(dark));
  // The names scroll with their lanes under the axis: the rows the
  // canvas's height cuts show as much of their name as of their bar.
  frame.with_clip(tk::Rect(0, kTimelineAxisHeight, kTimelineNamesWidth, std::max(size.height - kTimelineAxisHeight, 0.0f)),
                  [&](tk::canvas::Frame& f) {
                    for (std::size_t i = first; i < last; ++i) {
                      const float mid = timeline_lane_y(screen, i) + kTimelineLaneHeight / 2;
                      if (mid + kTimelineLaneHeight / 2 <= kTimelineAxisHeight ||
                          mid - kTimelineLaneHeight / 2 >= size.height)
                        continue;
                      f.fill_text(timeline_text(layout->lanes[i].name, {8, mid}, 11.5f, text));
                    }
                  });
  // x was clamped to the drawing area, so a band that began further left keeps its name at the
  // left edge. A name that would cross the right edge is dropped.
  for (const auto& [name, x] : band_labels) {
    tk::canvas::Text label = timeline_text(std::string(name), {x + 4, kTimelineAxisHeight + 8}, 10, text.with_alpha(0.7f));
    if (x + 4 + tk::measure_line(label.content, label.font, label.size, label.line_height).width <= right)
      frame.fill_text(std::move(label));
  }
  frame.fill_rectangle({0, 0}, {size.width, kTimelineAxisHeight}, timeline_background(dark));
  const TimelineTicks ticks = timeline_ticks(screen, size.width);
  tk::Path tick_path;
  for (std::int64_t y = ticks.first; y <= ticks.last; y += ticks.step) {
    const float x = timeline_year_x(screen, y);
    if (x < kTimelineNamesWidth || x > right) continue;
    tick_path.move_to({x, kTimelineAxisHeight - 6}).line_to({x, kTimelineAxisHeight});
    // A year that the right edge would cut keeps its tick without its text.
    tk::canvas::Text year = timeline_text(fmt::format("{}", y), {x + 3, kTimelineAxisHeight / 2 - 2}, 10.5f, text);
    if (x + 3 + tk::measure_line(year.content, year.font, year.size, year.line_height).width <= right)
      frame.fill_text(std::move(year));
  }
  frame.stroke(tick_path, tk::Stroke{}.with_color(text.with_alpha(0.6f)));
}

std::shared_ptr<const tk::canvas::Program> timeline_canvas_program(TimelineCanvas canvas) {
  return std::make_shared<TimelineCanvasProgram>(canvas);
}

}  // namespace corvane::ui
