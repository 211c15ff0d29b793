/*
 * Plays the film through in simulation, frame by frame, and records how long its parts take. Each
 * pass of the loop asks next_frame_month for a month. A stop schedules its routes in a throwaway
 * run and closes a step with the frames gathered since the stop before it; a frame with no stop
 * ahead may instead feed one shared legacy run, whose remaining windows become the legacy ticks.
 * Whatever frames are left when the loop ends form the tail.
 */
#include "gui/views/map/tempo/plan.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <tuple>
#include <utility>

#include "gui/views/map/framing.hpp"
#include "gui/views/map/layout/held.hpp"
#include "gui/views/map/legacy/plan.hpp"
#include "gui/views/map/order.hpp"
#include "gui/views/map/playback/frames.hpp"
#include "gui/views/map/segment.hpp"
#include "gui/views/map/tempo/cinema_frames.hpp"
#include "gui/views/map/tempo/schedule.hpp"

namespace corvane::ui {

namespace {

constexpr FilmTime kPlanTick = std::chrono::milliseconds(120);
constexpr FilmTime kPlanStepBeat = std::chrono::milliseconds(180);
constexpr FilmTime kPlanPlaceholder = std::chrono::milliseconds(450);

// True when a key lies in the half-open range (lo, hi]; the keys must ascend. For keys 5 and 9,
// the range 5 to 8 holds none and 5 to 9 holds one.
bool plan_any_in(const std::vector<std::int32_t>& keys, std::int32_t lo, std::int32_t hi) {
  const auto it = std::upper_bound(keys.begin(), keys.end(), lo);
  return it != keys.end() && *it <= hi;
}

// The stage offset of a placement that centres targets in the stage
// rectangle instead of the whole viewport.
tk::Vector plan_stage_offset(const MapCamera& camera, std::uint8_t placement) {
  if (!camera.stage || placement == 0) return {};
  // Centre of the clear rectangle minus centre of the viewport: a clear area at x 200, 800 wide,
  // in a viewport 1000 wide gives 200 + 400 - 500 = 100.
  const Stage& s = *camera.stage;
  return {s.clear.x + s.clear.width * 0.5f - s.viewport.width * 0.5f,
          s.clear.y + s.clear.height * 0.5f - s.viewport.height * 0.5f};
}

// The legacy part's run on a simulated clock that moves one plan tick per counted frame. at()
// reads the run, so get() must have started it first.
struct PlanLegacyRun {
  std::optional<RouteRun> run;
  std::int64_t frames = 0;
  Instant base{};
  RouteRun& get() { return RouteRun::get_or_start(run, base); }
  Instant at() const { return run->origin + kPlanTick * frames; }
};

}  // namespace

// The geometry is only borrowed, even when a new layout is prepared from it here, so it must stay
// alive for the whole call.
StoryPlan build_story_plan(const MapGeometry& geometry, const MapLayoutRequest& options,
                           const std::optional<std::string>& focus, std::int32_t end_month, const StorySwitches& sw,
                           std::uint8_t legacy_mode, const std::optional<LegacyHold>& hold, std::uint64_t descendants,
                           bool stepped, const MapCamera& camera, std::uint8_t placement,
                           std::shared_ptr<const PreparedLayout> prepared) {
  StoryPlan plan;
  const std::int32_t current = month_number(options.year, options.month);
  const std::int32_t speed = std::max<std::int32_t>(sw.speed, 1);
  const bool whole = sw.whole_story;
  const bool legacy_on = legacy_mode != 0 && !whole;
  // Every layout of the plan through one prepared for its geometry and
  // options; the last one laid out is kept, as a stop's month is laid out
  // again as the next frame's previous month.
  if (!prepared || !prepared_layout_serves(*prepared, geometry, options))
    prepared = prepare_map_layout(std::shared_ptr<const MapGeometry>(std::shared_ptr<void>(), &geometry), options);
  // The end's layout, and the last story stop's laid out from it (the
  // draws the legacy part leaves alone are copied, not walked again).
  LayoutTrail ends;
  auto end_layout_at = [&](std::int32_t m) {
    MapLayoutRequest at = options;
    std::tie(at.year, at.month) = month_of_index(m);
    return lay_out_month(ends, prepared, at);
  };
  const std::shared_ptr<const MapLayout> e_held = end_layout_at(end_month);
  const MapLayout& e_layout = *e_held;
  const std::vector<std::int32_t>& stops = story_stop_months(e_layout);
  const std::optional<std::int32_t> last_stop = last_stop_below_bound(e_layout);
  const bool legacy_ahead = last_stop && *last_stop < end_month;
  // Without a legacy part ahead both names share the end's layout; otherwise the story's frames
  // are chosen from the layout at the last stop.
  const std::shared_ptr<const MapLayout> s_held = legacy_on && legacy_ahead ? end_layout_at(*last_stop) : e_held;
  const MapLayout& s_layout = *s_held;
  // The frames' months rise: each is laid out from the one before, the
  // first from the last story stop's (the one above, in the same story
  // phase as the stops before it, so that most draws are copied).
  LayoutTrail& trail = ends;
  // Holds one month's layout. layout_of returns a reference into this slot, so a call for another
  // month replaces what an earlier reference shows.
  std::optional<std::pair<std::int32_t, std::shared_ptr<const MapLayout>>> kept;
  auto layout_of = [&](std::int32_t m) -> const std::shared_ptr<const MapLayout>& {
    if (!kept || kept->first != m) {
      // Two different layouts exist only when there is a last stop, so it has a value here.
      if (s_held != e_held && m == *last_stop) {
        kept.emplace(m, s_held);
      } else {
        MapLayoutRequest at = options;
        std::tie(at.year, at.month) = month_of_index(m);
        kept.emplace(m, lay_out_month(trail, prepared, at));
      }
    }
    return kept->second;
  };
  // Past the last story stop with no stop after it: the legacy part.
  auto in_legacy = [&](std::int32_t x) { return last_stop && x >= *last_stop && !plan_any_in(stops, *last_stop, x); };

  std::optional<FilmTime> hold_time;
  // A film that starts past the last stop has the hold behind it and gets a zero hold, which still
  // marks the legacy part as held.
  if (legacy_ahead && hold) hold_time = *last_stop < current ? FilmTime{0} : hold->card_time;
  plan.has_legacy_hold = hold_time.has_value();
  plan.legacy_start_month = last_stop ? *last_stop : stops.empty() ? month_number(options.year, 1) : stops.front();
  // A hold that takes time costs one extra tick; a missing or zero hold adds nothing.
  const FilmTime hold_plus = !hold_time || hold_time->count() == 0 ? FilmTime{0} : *hold_time + kPlanTick;

  // The closing view is that of December in the last year; when the film ends in that very month,
  // the end's layout is used again.
  const std::int32_t final_month = month_number(e_layout.max_year, 12);
  const Framing final_framing =
      framing_of_layout(final_month == end_month ? e_layout : layout_at_month(*prepared, options, final_month));
  const float view_zoom = camera.zoom;
  const tk::Vector offset = plan_stage_offset(camera, placement);
  // The world point in the middle of the view, from solving the pan formula used for the flight
  // target below. With a world 1000 wide, zoom 2, pan 100 and no offset it is 500 - 100 / 2 = 450.
  std::optional<tk::Point> centre;
  if (camera.stage)
    centre = tk::Point{camera.stage->world.width * 0.5f - (camera.pan.x - offset.x) / camera.zoom,
                       camera.stage->world.height * 0.5f - (camera.pan.y - offset.y) / camera.zoom};
  const std::int32_t story_start = film_start_month(e_layout, whole);

  StorySwitches unit = sw;
  // The pace fit is reset so that the recorded times are not already squeezed by it.
  unit.pace = FilmFit{};
  PlanLegacyRun legacy_run;
  // A fixed instant stands in for the present; the film times are differences from it.
  legacy_run.base = Instant{} + std::chrono::hours(1);
  const LegacySegmentContext segment_ctx{&e_layout, story_start, end_month, speed, FilmFit{}, hold, std::nullopt, true};

  auto legacy_tick_check = [&](Instant t, std::int32_t month) {
    const RouteRun& run = *legacy_run.run;
    const FilmTime played = film_time(run, t);
    // A frame is noted only while the legacy run still has something to play after it.
    if (run_end(run) > played) plan.legacy_ticks.push_back({month, run_windows_after(run, played)});
  };

  std::int32_t cur = current;
  std::int32_t prev = current;
  std::int32_t step_start = current;
  std::int64_t ticks = 0;
  bool first = stepped;
  // Frames since the last stop; together with ticks and step_start it starts over when a step
  // closes.
  std::vector<std::int32_t> pending;
  while (cur < end_month) {
    const FrameStep r = next_frame_month(whole, s_layout, cur, story_start, end_month, speed, 1.0f, 1, hold, first);
    first = true;
    ++ticks;
    // No progress and no stop would repeat forever. A stop in the same month is let through, as
    // the starting month can itself be one.
    if (r.month <= cur && !r.at_stop) break;
    prev = cur;
    cur = r.month;
    pending.push_back(cur);
    const float z = legacy_on && legacy_ahead && prev >= *last_stop ? final_framing.zoom : view_zoom;
    StorySwitches frame_sw = unit;
    frame_sw.zoom = z;

    // The frame that leaves the last story stop behind, such as 100 to 101 with the last stop at
    // 100, lays down the legacy segments before any legacy frame is scheduled.
    if (legacy_on && legacy_ahead && prev <= *last_stop && *last_stop < cur) {
      RouteRun& run = legacy_run.get();
      const Instant t = legacy_run.at();
      // Held by value, because layout_of(cur) replaces the kept entry that a reference would point
      // into.
      const std::shared_ptr<const MapLayout> before = layout_of(prev);
      build_legacy_segments(run, t, *before, *layout_of(cur), cur, frame_sw, segment_ctx);
      legacy_tick_check(t, cur);
    }

    if (r.at_stop) {
      // Each stop gets a run of its own starting at film time 0, so its totals hold nothing from
      // other stops.
      const Instant now = legacy_run.base;
      RouteRun f;
      f.origin = now;
      f.hold_until = now;
      if (cur != prev) {
        const std::int32_t one[] = {cur};
        schedule_route_run(f, now, *layout_of(cur), one, std::numeric_limits<std::int32_t>::min(), frame_sw);
      } else {
        // The frame did not move, so the range is opened one month earlier to take in the stop's
        // own month.
        schedule_route_run_for_range(f, now, *layout_of(prev), cur - 1, cur, prev, frame_sw);
      }
      // Each source overrides the one before: the placeholder, then the first marker, then the
      // busiest person's totals.
      FilmTime x = kPlanPlaceholder, y{0}, zf{0};
      if (!f.markers.empty()) {
        x = f.markers.front().beat;
        y = f.markers.front().pause;
      }
      std::vector<StopTiming> timings = person_time_totals(f.legs, true);
      if (const std::optional<StopTiming> busiest = busiest_person_totals(timings)) {
        x = busiest->arrival;
        y = busiest->dwell;
        zf = busiest->fade;
      }
      // At the last stop before a timed hold the second set of totals wins only if its arrival and
      // dwell together are longer; a tie keeps the first choice. The per-person list is replaced
      // even when x and y stay.
      if (hold_time && hold_time->count() > 0 && last_stop && cur == *last_stop) {
        std::vector<StopTiming> all = person_time_totals(f.legs, false);
        if (const std::optional<StopTiming> b = busiest_person_totals(all); b && b->arrival + b->dwell > x + y) {
          x = b->arrival;
          y = b->dwell;
          zf = b->fade;
        }
        if (!all.empty()) timings = std::move(all);
      }
      // Keeps the list from being empty, so a stop without routes still carries its times.
      if (timings.empty()) timings.push_back({"#" + std::to_string(cur), x, y, zf});
      plan.step_timings.push_back(std::move(timings));

      // The camera flight to the followed person.
      FilmTime a{0};
      // The focus person's first story leg is preferred; failing that, the first story leg of
      // anyone.
      const RouteLeg* followed = nullptr;
      for (const RouteLeg& l : f.legs)
        if (l.story && focus && l.person == *focus) {
          followed = &l;
          break;
        }
      if (!followed)
        for (const RouteLeg& l : f.legs)
          if (l.story) {
            followed = &l;
            break;
          }
      std::optional<tk::Point> from;
      if (followed) {
        const RouteLeg* first_moving = nullptr;
        const RouteLeg* last_moving = nullptr;
        // Legs without travel time are passed over, so the flight goes to the first real departure
        // and the centre ends at the last real arrival.
        for (const RouteLeg& l : f.legs)
          if (l.person == followed->person && l.travel.count() != 0) {
            if (!first_moving) first_moving = &l;
            last_moving = &l;
          }
        if (first_moving) {
          from = tk::Point{first_moving->from_x, first_moving->from_y};
          const tk::Point to{last_moving->to_x, last_moving->to_y};
          // The distance is measured on screen, and 24 or less costs no flight: at zoom 2, a
          // centre 12 world units away gives exactly 24 and is skipped.
          if (centre && camera.stage && view_zoom * std::hypot(centre->x - from->x, centre->y - from->y) > 24) {
            const CameraPose target{offset.x + (camera.stage->world.width * 0.5f - from->x) * z,
                                    offset.y + (camera.stage->world.height * 0.5f - from->y) * z, z};
            a = estimate_camera_flight(camera.stage, *centre, z, placement != 0, target);
          }
          // Moved even when the flight was skipped, so the next stop measures from where this one
          // ended.
          centre = to;
        }
      }
      plan.step_flights.push_back(a);

      // The zoom-out to the whole story where the legacy part begins.
      FilmTime b{0};
      // Charged only on the stop that enters the legacy part, and only if no timed hold card comes
      // with it.
      if ((followed || centre) && legacy_on && descendants > 0 && (!hold || hold->card_time.count() == 0) &&
          legacy_ahead && in_legacy(cur) && !in_legacy(prev)) {
        const tk::Point p = from ? *from : *centre;
        b = estimate_camera_flight(camera.stage, p, z, placement != 0,
                                   {final_framing.pan_x, final_framing.pan_y, final_framing.zoom});
      }
      plan.step_zoom_outs.push_back(b);

      StoryStep step;
      step.month = cur;
      // The zoom-out runs alongside the arrival, so only its part beyond x lengthens the approach,
      // and that part comes out of the dwell.
      const FilmTime excess = film_time_after(b, x);
      step.times.dwell = film_time_after(y, excess);
      step.times.approach = a + x + excess;
      step.times.fade = zf;
      step.times.stops = 1;
      // Inside the held legacy part the frames count towards the beat instead of the roll: a hold
      // of 2000 ms and 3 ticks give 2000 + 120 + 360 = 2480 ms.
      if (hold_time && in_legacy(step_start) && cur != prev) {
        step.times.roll = FilmTime{0};
        step.times.beat = hold_plus + kPlanTick * ticks;
        plan.legacy_hold_mark = std::pair{cur, step.times.beat};
      } else {
        // The tick that lands on the stop is not rolling time, so 5 ticks give 480 ms and a single
        // one gives 0.
        step.times.roll = ticks < 2 ? FilmTime{0} : kPlanTick * (ticks - 1);
        step.times.beat = kPlanStepBeat;
      }
      plan.steps.push_back(step);
      plan.step_frames.push_back(std::move(pending));
      // A moved-from vector has no promised content, so it is emptied before the next step fills
      // it.
      pending.clear();
      step_start = cur;
      ticks = 0;
    } else if (!plan_any_in(stops, cur, std::numeric_limits<std::int32_t>::max()) &&
               !(hold_time && step_start >= *last_stop && plan_any_in(stops, *last_stop, step_start))) {
      StorySwitches legacy_sw = frame_sw;
      legacy_sw.pacing = !whole && legacy_ahead && in_legacy(prev) ? PacingSlot::run_map() : PacingSlot::no_map();
      // The run is fetched first because at() reads it, and the time is taken before the count
      // goes up, so the first frame lies at the run's origin.
      RouteRun& run = legacy_run.get();
      const Instant t = legacy_run.at();
      ++legacy_run.frames;
      schedule_route_run_for_range(run, t, e_layout, prev, cur, prev, legacy_sw);
      legacy_tick_check(t, cur);
    }
    if (!r.more) break;
  }

  plan.tail_frames = std::move(pending);
  // If the film ended right on a stop, no ticks remain and the tail keeps its zero times.
  if (ticks != 0) {
    if (hold_time && in_legacy(step_start)) {
      plan.tail.roll = FilmTime{0};
      plan.tail.beat = hold_plus + kPlanTick * (ticks + 1);
      plan.legacy_hold_mark = std::pair{std::numeric_limits<std::int32_t>::max(), plan.tail.beat};
    } else {
      // Roll and beat together make up the tail's ticks: 4 ticks give 360 + 120 = 480 ms.
      plan.tail.roll = kPlanTick * (ticks - 1);
      plan.tail.beat = kPlanTick;
    }
  }
  for (const StoryStep& s : plan.steps) plan.step_months.push_back(s.month);
  return plan;
}

StoryPlan build_story_plan_from_input(const StoryPlanInput& input) {
  // Without geometry the plan is empty: no steps, no tail and no hold.
  if (!input.geometry) return {};
  return build_story_plan(*input.geometry, input.options, input.focus, input.end_month, input.switches,
                          input.legacy_mode, input.hold, input.descendants, input.stepped, input.camera,
                          input.placement, input.prepared);
}

}  // namespace corvane::ui
