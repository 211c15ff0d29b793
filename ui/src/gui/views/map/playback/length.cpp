#include "gui/views/map/playback/length.hpp"

#include <algorithm>
#include <limits>
#include <tuple>
#include <variant>

#include "gui/views/map/cinema.hpp"
#include "gui/views/map/framing.hpp"
#include "gui/views/map/legacy/plan.hpp"
#include "gui/views/map/order.hpp"
#include "gui/views/map/playback/clocks.hpp"
#include "gui/views/map/playback/frames.hpp"
#include "gui/views/map/layout/held.hpp"
#include "gui/views/map/tempo/schedule.hpp"

namespace corvane::ui {

namespace {

bool length_express(const MapFilmSettings& film) {
  return film.express && !film.whole_story && !std::holds_alternative<film::Unlimited>(film.film_length);
}

// An express film whose legacy length is Auto runs its time map to the
// last story stop; the legacy part after it is drawn frame by frame, as a
// film that is not express draws it: the month it starts from.
std::optional<std::int32_t> length_legacy_from(const MapFilmSettings& film, const MapLayout& layout) {
  if (film_legacy_hold(film, film.journey_generations) || !std::holds_alternative<legacy::Auto>(film.legacy_length))
    return std::nullopt;
  const std::optional<std::int32_t> k = last_stop_below_bound(layout);
  if (k && *k < month_number(layout.max_year, 12)) return k;
  return std::nullopt;
}

constexpr FilmTime kLengthFrame = std::chrono::milliseconds(120);

// The frames after the last stop as the film plays them, from the first
// one (which comes as the stop before ends): one a frame tick, then the
// legacy hold when it falls there, which the end card follows; without a
// hold the film waits until what each frame scheduled has been drawn. The
// plan's own tail timing adds the heaviest of those drawings after the
// last frame, as the pace fitting wants it; the end card does not wait
// that long, the drawings run while the frames go on.
std::optional<FilmTime> length_tail(const StoryPlan& plan, std::int32_t after) {
  const auto first = std::upper_bound(plan.tail_frames.begin(), plan.tail_frames.end(), after);
  const std::size_t frames = static_cast<std::size_t>(plan.tail_frames.end() - first);
  if (plan.legacy_hold_mark && plan.legacy_hold_mark->first == std::numeric_limits<std::int32_t>::max())
    return plan.tail.beat > kLengthFrame ? plan.tail.beat - kLengthFrame : FilmTime{0};
  const FilmTime last = frames > 1 ? kLengthFrame * static_cast<std::int64_t>(frames - 1) : FilmTime{0};
  FilmTime drawn = last;
  for (const LegacyTick& tick : plan.legacy_ticks) {
    if (tick.month <= after) continue;
    const auto at = std::lower_bound(first, plan.tail_frames.end(), tick.month);
    FilmTime end = kLengthFrame * static_cast<std::int64_t>(at - first);
    for (const FadeWindow& w : tick.windows) {
      if (w.first.count() < 0 || end > FilmTime::max() - w.first) return std::nullopt;
      end += w.first;
    }
    drawn = std::max(drawn, end);
  }
  // The end card comes with the first tick after the drawing, half a frame
  // late on average.
  if (drawn > last) drawn += kLengthFrame / 2;
  return drawn;
}

// The frames of the stops as the film plays them, a frame a tick: a tick
// steps on only once the run before is done, and a tick that finds it
// finished drawing drops it and steps no further, so such a run costs the
// film a tick (also between stops, where the frames of the others' events
// are drawing).
struct LengthFrames {
  std::shared_ptr<const PreparedLayout> prepared;
  LayoutTrail trail;
  MapLayoutRequest options;
  StorySwitches switches;
  std::optional<RouteRun> run;
  Instant base = Instant{} + std::chrono::hours(1);
  FilmTime t{0};
  std::int32_t cur = 0;

  Instant now() const { return base + t; }
  bool over() const { return t > FilmTime::max() / 2; }
  // The ticks until the one that steps.
  void settle() {
    while (run && !over()) {
      if (!run_done(*run, now())) {
        t += kLengthFrame;
        continue;
      }
      if (run_finished(*run, now())) {
        run.reset();
        t += kLengthFrame;
      }
      break;
    }
  }
  void step(std::int32_t m) {
    settle();
    MapLayoutRequest at = options;
    std::tie(at.year, at.month) = month_of_index(m);
    const MapLayout& layout = *lay_out_month(trail, prepared, at);
    const std::int32_t lo = m == cur ? cur - 1 : cur;
    const std::vector<std::int32_t>& months = story_event_months(layout);
    const auto it = std::upper_bound(months.begin(), months.end(), lo);
    if (it != months.end() && *it <= m) {
      RouteRun& r = RouteRun::get_or_start(run, now());
      schedule_route_run_for_range(r, now(), layout, lo, m, cur, switches);
    }
    cur = m;
    t += kLengthFrame;
  }
  // The tick that finds the last drawing over.
  void finish() {
    while (run && !over() && !(run_done(*run, now()) && run_finished(*run, now()))) t += kLengthFrame;
  }
};

// Every stop of the plan as it plays, then the tail: frame by frame
// without a legacy part, else the plan's tail from the tick after the
// last stop.
std::optional<FilmTime> length_stops_and_tail(const StoryPlan& plan, const StoryPlanInput& input, bool legacy) {
  LengthFrames frames;
  frames.prepared = input.prepared;
  if (!frames.prepared || !prepared_layout_serves(*frames.prepared, *input.geometry, input.options))
    frames.prepared = prepare_map_layout(input.geometry, input.options);
  frames.options = input.options;
  frames.switches = input.switches;
  frames.cur = month_number(input.options.year, input.options.month);
  for (const std::vector<std::int32_t>& step : plan.step_frames)
    for (const std::int32_t m : step) frames.step(m);
  if (!legacy) {
    for (const std::int32_t m : plan.tail_frames) frames.step(m);
    frames.finish();
    if (frames.over()) return std::nullopt;
    return frames.t;
  }
  frames.settle();
  const std::optional<FilmTime> tail = length_tail(plan, std::numeric_limits<std::int32_t>::min());
  if (!tail || frames.over() || frames.t > FilmTime::max() - *tail) return std::nullopt;
  return frames.t + *tail;
}

// The tick at or after t: the film's clock starts on a tick.
FilmTime length_on_tick(FilmTime t) {
  if (t.count() <= 0) return FilmTime{0};
  return (t + kLengthFrame - FilmTime{1}) / kLengthFrame * kLengthFrame;
}

// An express film that runs its time map to the last month ends with the
// first tick its time is used and its drawing is over: the whole story is
// scheduled at once on the map, laid out at that month, from the start.
std::optional<FilmTime> length_express_drawn(const FilmLengthInput& in, const FilmTimeMap& time_map,
                                             std::int32_t target, FilmTime from) {
  if (!in.geometry) return from;
  const MapFilmSettings& film = *in.film;
  const MapLayout& layout = *in.layout;
  const std::int32_t start = film_start_month(layout, film.whole_story);
  MapLayoutRequest at = in.options;
  std::tie(at.year, at.month) = month_of_index(target);
  const MapLayout story = compute_map_layout(*in.geometry, at);
  StorySwitches sw = story_switches_from_view(film, FilmFit{}, framing_of_layout(layout).zoom, story.root_key_stops);
  sw.pacing = PacingSlot::fresh(time_map, std::holds_alternative<film::Auto>(film.film_length) ? film.road_tempo : 100);
  const Instant base = Instant{} + std::chrono::hours(1);
  RouteRun run;
  run.origin = base;
  run.hold_until = base;
  const bool first_stop = start_is_stop(film.whole_story, layout, start, start, false);
  schedule_route_run_for_range(run, base, story, first_stop ? start - 1 : start, target, start, sw);
  // A drawing that never ends leaves the film to its time.
  for (FilmTime t = from; t < from + std::chrono::minutes(10); t += kLengthFrame)
    if (run_done(run, base + t) && run_finished(run, base + t)) return t;
  return from;
}

}  // namespace

bool film_length_plans(const FilmLengthInput& in) {
  if (!in.film || !in.layout) return false;
  if (!length_express(*in.film)) return true;
  return in.express_map && length_legacy_from(*in.film, *in.layout);
}

std::optional<FilmTime> film_length_to_end_card(const FilmLengthJob& job) {
  FilmLengthInput in;
  in.film = &job.film;
  in.title_card = job.title_card;
  in.options = job.options;
  in.focus = job.focus;
  in.geometry = job.geometry;
  in.layout = job.layout.get();
  in.express_map = job.express_map;
  return film_length_to_end_card(in);
}

std::optional<FilmTime> film_length_to_end_card(const FilmLengthInput& in) {
  if (!in.film || !in.layout) return std::nullopt;
  const MapFilmSettings& film = *in.film;
  const MapLayout& layout = *in.layout;
  const bool express = length_express(film);
  FilmTime length{0};
  std::optional<std::int32_t> legacy_from;
  if (express) {
    if (!in.express_map) return std::nullopt;
    // The film leaves its time map with the first tick after it.
    length = length_on_tick(in.express_map->start + in.express_map->length);
    const std::optional<LegacyHold> hold = film_legacy_hold(film, film.journey_generations);
    if (hold) length += hold->tail_time();
    legacy_from = length_legacy_from(film, layout);
    const std::int32_t last = month_number(layout.max_year, 12);
    const std::optional<std::int32_t> stop = last_stop_below_bound(layout);
    const bool to_last = std::holds_alternative<legacy::Off>(film.legacy_length) || !stop || *stop >= last;
    if (to_last && !hold) {
      const std::optional<FilmTime> drawn = length_express_drawn(in, *in.express_map, last, length);
      if (!drawn) return std::nullopt;
      length = *drawn;
    }
  }
  if (!express || legacy_from) {
    const std::int32_t start = film_start_month(layout, film.whole_story);
    MapLayoutRequest options = in.options;
    std::tie(options.year, options.month) = month_of_index(start);
    // The camera where the tab puts it when the map arrives: the layout framed.
    const Framing framing = framing_of_layout(layout);
    MapCamera camera;
    camera.zoom = framing.zoom;
    camera.pan = {framing.pan_x, framing.pan_y};
    const std::optional<StoryPlanInput> input =
        map_playback_plan_input(film, options, in.focus, in.geometry, &layout, camera, FilmFit{}, false);
    if (!input) return std::nullopt;
    const StoryPlan plan = compute_film_plan(*input);
    // The legacy part of an express film is the plan's tail: the time map
    // has played the stops up to its start.
    const std::optional<FilmTime> played =
        legacy_from ? length_tail(plan, *legacy_from)
                    : length_stops_and_tail(plan, *input, !std::holds_alternative<legacy::Off>(film.legacy_length));
    if (!played) return std::nullopt;
    length += *played;
  }
  // The title card ends with the first tick after its time.
  if (in.title_card) length += length_on_tick(kFilmTitleCardTime);
  return length;
}

}  // namespace corvane::ui
