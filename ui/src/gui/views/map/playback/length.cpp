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

// Every stop of the plan with its roll, then the tail.
std::optional<FilmTime> length_stops_and_tail(const StoryPlan& plan) {
  FilmTime sum{0};
  for (const StoryStep& step : plan.steps) {
    const std::optional<FilmTime> piece = story_film_length(StoryTiming{{}, step.times, false});
    if (!piece || sum > FilmTime::max() - *piece) return std::nullopt;
    sum += *piece;
  }
  const std::optional<FilmTime> tail = length_tail(plan, std::numeric_limits<std::int32_t>::min());
  if (!tail || sum > FilmTime::max() - *tail) return std::nullopt;
  return sum + *tail;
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
    length = *in.express_map;
    if (const std::optional<LegacyHold> hold = film_legacy_hold(film, film.journey_generations))
      length += hold->tail_time();
    legacy_from = length_legacy_from(film, layout);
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
        legacy_from ? length_tail(plan, *legacy_from) : length_stops_and_tail(plan);
    if (!played) return std::nullopt;
    length += *played;
  }
  if (in.title_card) length += kFilmTitleCardTime;
  return length;
}

}  // namespace corvane::ui
