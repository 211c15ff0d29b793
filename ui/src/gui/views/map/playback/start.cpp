/*
 * Arms, resumes and pauses the clocks of the map film and builds the time map an express film runs
 * on. The shared state is in MapPlayback: film_deadline and film_time_left hold the film clock,
 * film_plan the plan of a film of fixed seconds, auto_length the measured length of an automatic
 * one. A planned film starts in two steps, a request through plan_wanted and later take_film_plan
 * with the result. An automatic express film needs build_express_time_map to have recorded
 * auto_length first; until then it starts without a film clock.
 */
#include "gui/views/map/playback/start.hpp"

#include <utility>
#include <variant>

#include "gui/views/map/legacy/plan.hpp"
#include "gui/views/map/order.hpp"
#include "gui/views/map/playback/frames.hpp"
#include "gui/views/map/reading.hpp"
#include "gui/views/map/render/caption.hpp"

namespace corvane::ui {

void set_map_playback_running(MapPlayback& p, Instant now, bool running, bool restart,
                              const std::optional<StoryPlanInput>& input, const std::optional<FilmTimeMap>& express_map,
                              std::int32_t month) {
  if (!running) {
    pause_map_playback_clocks(p, now);
    return;
  }
  const FilmLength& length = p.film.film_length;
  const bool unlimited = std::holds_alternative<film::Unlimited>(length);
  const bool automatic = std::holds_alternative<film::Auto>(length);
  // whole_story overrides express: such a film of fixed seconds takes the plan branch below.
  const bool express = p.film.express && !p.film.whole_story && !unlimited;
  auto restart_clock = [&] {
    p.film_budget.reset();
    reset_main_clock(p);
  };
  // An automatic film has a clock of its own just when it is express and already measured;
  // otherwise it runs like an unlimited one, with any earlier fit, plan and clock cleared. The
  // test also guarantees that auto_length holds a value where the next branch dereferences it.
  if (unlimited || (automatic && (!p.film.auto_length || !express))) {
    p.film_fit = FilmFit{};
    p.film_plan.reset();
    p.film_deadline.reset();
    p.film_time_left.reset();
    if (restart) restart_clock();
  } else if (express) {
    const FilmTime budget = automatic ? *p.film.auto_length : FilmTime{std::chrono::seconds(std::get<film::Seconds>(length).v0)};
    p.film_fit = FilmFit{};
    p.film_plan.reset();
    if (restart) restart_clock();
    const bool has_clock = p.film_deadline || p.film_time_left;
    // Three cases: a resume without a clock takes its time from the current month on the map; a
    // restart, or a missing map, sets the whole budget; a clock that already exists is kept, so a
    // plain resume goes on from where it was paused.
    if (!restart && !has_clock && express_map) {
      rebase_film_clock(p, *express_map, month, budget);
    } else if (restart || !has_clock) {
      p.film_deadline.reset();
      p.film_time_left = budget;
    }
  } else {
    const FilmTime n = std::chrono::seconds(std::get<film::Seconds>(length).v0);
    if (film_waits_for_plan(p) && !restart) {
      // Resumed before the plan came: it still comes, and the clocks wait.
    } else if (restart || !p.film_plan) {
      // Without a layout or a geometry there is nothing to plan: the film
      // runs at its unscaled tempo and the clocks are left alone.
      if (!input) return;
      // Planning the whole film takes too long for the GUI thread: the
      // plan comes from a background run, and the film clock starts when
      // it arrives (take_film_plan).
      p.film_plan.reset();
      p.plan_wanted = true;
      restart_clock();
      p.film_deadline.reset();
      p.film_time_left = n;
    } else if (!p.film_deadline && !p.film_time_left) {
      // The plan is there but no clock was set, so the film gets its whole length.
      p.film_time_left = n;
    }
  }
  update_film_clocks(p, now);
}

void take_film_plan(MapPlayback& p, Instant now, std::shared_ptr<const StoryPlan> plan) {
  // Cleared before the early return below, or a film switched to another kind during the run would
  // go on waiting.
  p.plan_wanted = false;
  p.plan_pending = false;
  const auto* seconds = std::get_if<film::Seconds>(&p.film.film_length);
  if (!seconds || (p.film.express && !p.film.whole_story)) return;
  // A null plan is stored as it is. The clock gets the whole length either way, so the time spent
  // waiting is not taken from the film.
  p.film_plan = std::move(plan);
  p.film_budget.reset();
  reset_main_clock(p);
  p.film_deadline.reset();
  p.film_time_left = FilmTime{std::chrono::seconds(seconds->v0)};
  update_film_clocks(p, now);
}

std::optional<FilmTimeMap> build_express_time_map(MapPlayback& p, const MapLayout& story,
                                                  const std::optional<FramingBox>& whole, float camera_zoom,
                                                  float frame_w, float frame_h, std::uint8_t generations,
                                                  bool key_stops,
                                                  std::function<FilmTime(const LaidOutEvent&)> card_reading_time) {
  const FilmLength& length = p.film.film_length;
  if (std::holds_alternative<film::Unlimited>(length)) {
    p.captions_cut = false;
    return std::nullopt;
  }
  const bool automatic = std::holds_alternative<film::Auto>(length);
  const std::int32_t end = month_number(story.max_year, 12);
  const std::int32_t start = film_start_month(story, p.film.whole_story);
  const std::optional<LegacyHold> hold = film_legacy_hold(p.film, generations);
  ExpressSwitches sw;
  sw.zoom = express_measure_zoom(whole, frame_w, frame_h, camera_zoom);
  // The road tempo shapes automatic films; with fixed seconds the budget sets the pace, so the
  // neutral 100 is passed.
  sw.road_tempo = automatic ? p.film.road_tempo : 100;
  sw.captions = p.film.captions;
  sw.trails = p.film.trails;
  sw.key_stops = key_stops && story.root_key_stops != 0;
  sw.card_reading_time = std::move(card_reading_time);
  const bool legacy_off = std::holds_alternative<legacy::Off>(p.film.legacy_length);
  if (!automatic) {
    auto [map, cut] = fit_express_time_map(story, legacy_off, start, end,
                                           express_budget(std::get<film::Seconds>(length).v0, hold), sw);
    p.captions_cut = cut;
    return map;
  }
  // Without a budget nothing has to be squeezed, so captions_cut is false whatever the fit
  // reports.
  auto [map, cut] = fit_express_time_map(story, legacy_off, start, end, std::nullopt, sw);
  (void)cut;
  p.captions_cut = false;
  const FilmTime fresh = map.start + map.length + (hold ? hold->tail_time() : FilmTime{0});
  const std::optional<FilmTime> old = std::exchange(p.film.auto_length, fresh);
  // A changed length shifts the running clock by the difference instead of restarting it. From 60
  // s to 75 s the deadline moves 15 s later; from 60 s to 40 s with 12 s left, the rest becomes
  // max(12 - 20, 0) = 0. The first measurement and an unchanged length leave the clocks alone.
  if (old && *old != fresh) {
    const FilmTime delta = fresh - *old;
    if (p.film_deadline) {
      const Instant moved = *p.film_deadline + delta;
      // A shortened film keeps its old deadline if the moved one would lie before the clock's
      // epoch.
      if (delta.count() >= 0 || moved.time_since_epoch().count() >= 0) p.film_deadline = moved;
    }
    if (p.film_time_left) p.film_time_left = std::max(*p.film_time_left + delta, FilmTime{0});
    p.film_budget.reset();
    reset_main_clock(p);
  }
  return map;
}

std::optional<FilmTimeMap> express_film_time_map(MapPlayback& p, const MapLayout& story,
                                                 const std::optional<FramingBox>& whole, float camera_zoom,
                                                 float frame_w, float frame_h) {
  const bool notes = p.film.caption_notes;
  const bool ages = p.film.show_ages;
  const std::uint8_t hint = p.film.title_card == TitleCard::Riddle ? static_cast<std::uint8_t>(p.film.riddle_hint)
                                                                   : kMapCaptionOrdinary;
  const std::uint16_t tempo = p.film.reading_tempo;
  // The settings are captured by value but the layout by reference, so this function must not
  // outlive `story`. It times the caption's body alone, up to the end of the last word.
  auto reading = [&story, notes, ages, hint, tempo](const LaidOutEvent& e) {
    const std::string label = event_caption_label(hint, e, story.routes);
    return reading_schedule(map_caption_date(e, story, label, notes, ages, hint).body, tempo).end;
  };
  return build_express_time_map(p, story, whole, camera_zoom, frame_w, frame_h, p.film.journey_generations,
                                p.film.key_stops, reading);
}

}  // namespace corvane::ui
