/*
 * Decides how a film spends its remaining time and when it ends. For a film with a plan and a
 * deadline, the fit first picks a month stride and then shrinks roll, dwell and approach, in that
 * order, until the rest fits; the result is stored in the playback as well as returned. The legacy
 * functions share one anchor, the last story stop below the layout's bound, and do nothing when
 * that stop is missing or not before the last month. Ending may take two calls: one puts up the
 * end card, the next stops the film and resets its clocks.
 */
#include "gui/views/map/playback/fit.hpp"

#include <algorithm>
#include <chrono>
#include <limits>
#include <variant>

#include "gui/views/map/legacy/plan.hpp"

namespace corvane::ui {

namespace {

constexpr FilmTime kFitTick = std::chrono::milliseconds(120);
constexpr FilmTime kFitStopShare = std::chrono::milliseconds(60);

// Clamped at zero, so a deadline already passed gives no time left rather than a negative one.
FilmTime fit_since(Instant now, Instant then) {
  return now > then ? std::chrono::duration_cast<FilmTime>(now - then) : FilmTime{0};
}

double fit_seconds(FilmTime t) { return std::chrono::duration<double>(t).count(); }

// A stop month lies in (lo, hi].
bool fit_stop_between(const MapLayout& layout, std::int32_t lo, std::int32_t hi) {
  const std::vector<std::int32_t>& stops = story_stop_months(layout);
  // The binary search relies on the stop months being in ascending order. With stops 10 and 14,
  // the range (10, 13] holds none and (10, 14] holds one.
  const auto it = std::upper_bound(stops.begin(), stops.end(), lo);
  return it != stops.end() && *it <= hi;
}

bool fit_legacy_on(const LegacyCard& legacy_length) { return !std::holds_alternative<legacy::Off>(legacy_length); }

}  // namespace

std::uint8_t legacy_card_due(const std::optional<LegacyHold>& hold, const MapLayout& layout, std::int32_t cur,
                             std::int32_t last, bool latch, bool start_stop, bool ready) {
  if (!hold || hold->card_time.count() == 0 || latch || start_stop) return 0;
  const std::optional<std::int32_t> k = last_stop_below_bound(layout);
  if (!k) return 0;
  // Due only while the film stands exactly on the anchor stop; a month later it is no longer
  // offered.
  if (*k < last && *k == cur) return ready ? 2 : 1;
  return 0;
}

const MapLayout* legacy_segment_gate(const MapLayout& layout, bool whole_story, const LegacyCard& legacy_length,
                                     std::int32_t last, std::int32_t cur, std::int32_t m) {
  if (!fit_legacy_on(legacy_length) || whole_story) return nullptr;
  const std::optional<std::int32_t> k = last_stop_below_bound(layout);
  // Only the step that leaves the anchor counts. With the anchor at 100, a step from 100 to 101
  // passes, while 101 to 102 gives null because cur is already beyond it.
  if (!k || *k >= last || !(cur <= *k && *k < m)) return nullptr;
  return &layout;
}

PacingSlot::Kind story_pacing_slot(const LegacyCard& legacy_length, bool whole_story, const MapLayout& layout,
                                   std::int32_t last, std::int32_t cur) {
  if (!fit_legacy_on(legacy_length) || whole_story) return PacingSlot::Kind::NoMap;
  const std::optional<std::int32_t> k = last_stop_below_bound(layout);
  if (!k || *k >= last || cur < *k || fit_stop_between(layout, *k, cur)) return PacingSlot::Kind::NoMap;
  return PacingSlot::Kind::RunMap;
}

// Maps elapsed film time to a month in the legacy part. The incoming step is returned unchanged
// unless the film is a timed express one, stands at or past the anchor with no stop since, and
// film time has got further than that step.
FrameStep legacy_month_step(FrameStep next, const MapPlayback& p, const MapLayout& layout, std::uint8_t generations,
                            std::int32_t cur, std::int32_t last, Instant now) {
  if (!p.film.express || p.film.whole_story) return next;
  std::optional<FilmTime> budget;
  if (const auto* s = std::get_if<film::Seconds>(&p.film.film_length)) budget = std::chrono::seconds(s->v0);
  else if (std::holds_alternative<film::Auto>(p.film.film_length)) budget = p.film.auto_length;
  const std::optional<FilmTime> el = film_elapsed(p, now);
  if (!budget || !el) return next;
  const std::optional<LegacyHold> hold = film_legacy_hold(p.film, generations);
  if (!hold) return next;
  const std::optional<std::int32_t> k = last_stop_below_bound(layout);
  if (!k || *k >= last || cur < *k || fit_stop_between(layout, *k, cur)) return next;
  const std::vector<std::int32_t>& stops = story_stop_months(layout);
  // The map ends in the month before the next stop, or at the last month when no stop follows.
  std::int32_t e = last;
  for (std::int32_t s : stops)
    if (s > cur && s <= last) {
      e = s - 1;
      break;
    }
  FilmTimeMap map;
  const FilmTime steps_time = LegacyHold::step * hold->steps;
  // The steps are placed to end with the budget: 60 s with a 4 s card and 6 s of steps starts them
  // at 54 s. The 1 s floor wins on short budgets, so 8 s gives a start at 5 s and an end at 11 s,
  // past the budget.
  map.start = std::max(film_time_after(*budget, hold->card_time + steps_time), FilmTime{std::chrono::seconds(1)}) +
              hold->card_time;
  map.length = steps_time;
  map.from = std::min(*k, e);
  map.to = e;
  map.legacy = true;
  const std::int32_t m2 = month_at_time(map, *el);
  // Film time may only push the film forward, never hold back or undo the step already chosen.
  if (m2 <= next.month) return next;
  return FrameStep{m2, false, m2 < last};
}

// With windows, each flight is shortened by itself but not below its fade: a 1000 ms flight with a
// 300 ms fade gives 500 ms at x = 0.5 and 300 ms at 0.1. Without windows, only the part above the
// fade shrinks, so the same numbers give 650 ms at 0.5.
FilmTime scaled_approach(const StoryTiming& t, double x) {
  if (!t.windows.empty()) {
    FilmTime sum{0};
    for (const auto& [play, fade] : t.windows) {
      if (x >= 1) {
        sum += play;
        continue;
      }
      const double scaled = static_cast<double>(play.count()) * std::max(x, 0.0);
      // Checked before the cast, since converting a double outside the integer's range is
      // undefined; the sum then stops at the windows added so far.
      if (!(scaled < static_cast<double>(std::numeric_limits<FilmTime::rep>::max()))) break;
      sum += std::max(FilmTime{static_cast<FilmTime::rep>(scaled)}, std::min(play, fade));
    }
    return sum;
  }
  const FilmTime a = t.times.approach;
  const FilmTime q = std::min(a, t.times.fade);
  return q + FilmTime{static_cast<FilmTime::rep>(static_cast<double>((a - q).count()) * std::min(x, 1.0))};
}

// Without a deadline or plan the default fit is stored, which also clears one left from earlier.
FilmFit fit_film_to_deadline(MapPlayback& p, Instant now, std::int32_t m, bool replay, std::int32_t replay_from) {
  if (!p.film_deadline || !p.film_plan) {
    p.film_fit = FilmFit{};
    return p.film_fit;
  }
  const StoryPlan& plan = *p.film_plan;
  FilmTime left = fit_since(*p.film_deadline, now);
  const std::int64_t n = plan.step_months.empty() ? 0 : static_cast<std::int64_t>(plan.step_months.back()) - m;
  auto timing = [&](std::int64_t j, bool totals) {
    return compute_story_plan(plan, m, replay, replay_from,
                              static_cast<std::int32_t>(std::min<std::int64_t>(j, std::numeric_limits<std::int32_t>::max())),
                              totals);
  };
  // A length that overflowed counts as longer than any time left.
  auto longer_than = [](const StoryTiming& t, FilmTime limit) {
    const std::optional<FilmTime> length = story_film_length(t);
    return !length || *length > limit;
  };
  std::int64_t stride = 1;
  bool over = false;
  StoryTiming t;
  auto simple_case = [&] {
    t = timing(1, false);
    stride = 1;
    // The unstrided case gets one extra tick of time, and the length check further down sees this
    // enlarged value. It must therefore run at most once per fit.
    left += kFitTick;
    over = false;
  };
  if (plan.step_months.empty() || n <= 0 || !longer_than(timing(1, true), left)) {
    simple_case();
  } else {
    FilmTime hold{0};
    // A legacy hold still ahead of month m is set aside from the time left, then allowed for again
    // when a stride is tested.
    if (plan.legacy_hold_mark && plan.legacy_hold_mark->first > m) hold = plan.legacy_hold_mark->second;
    const FilmTime rest = film_time_after(left, hold);
    const FilmTime f1 = timing(1, true).times.fade;
    auto fits_at_stride = [&](std::int64_t j) {
      const StoryTiming tj = timing(j, true);
      const FilmTime need = tj.times.beat + kFitStopShare * tj.times.stops;
      const double l = fit_seconds(rest);
      const double f = fit_seconds(f1);
      // Beats and stop shares may use about a fifth of the rest. With 10 s left, no hold and a 1 s
      // fade, the room is min(9, 2) = 2 s, so 20 stops at 60 ms leave 0.8 s for beats. A fifth of
      // the fade is the lower bound when little time remains.
      const double room = std::max(std::min(fit_seconds(film_time_after(rest, f1)), 0.2 * l), 0.2 * f);
      return fit_seconds(need) <= fit_seconds(hold) + room;
    };
    auto fits_fixed_parts = [&](std::int64_t j) {
      const StoryTiming tj = timing(j, true);
      return tj.times.fade + tj.times.beat <= left + (j <= 1 ? kFitTick : FilmTime{0});
    };
    // One more than the months remaining, the widest stride tried; it is also the result when not
    // even that stride fits.
    const std::int64_t jmax = std::max<std::int64_t>(n, 1) + 1;
    bool simple = false;
    std::int64_t j = jmax;
    if (fits_at_stride(jmax)) {
      // If the widest stride cannot hold the fade and beats, that condition is dropped for the
      // narrower ones too, leaving the stride test alone to decide.
      const bool fixed = fits_fixed_parts(jmax);
      if (fits_at_stride(1) && (!fixed || fits_fixed_parts(1))) {
        simple = true;
      } else if (n > 1) {
        std::int64_t lo = 1, hi = jmax;
        // Bisects for the smallest fitting stride: hi always fits and lo never does. This relies
        // on a wider stride not needing more time than a narrower one.
        while (hi - lo > 1) {
          const std::int64_t mid = lo + (hi - lo) / 2;
          if (fits_at_stride(mid) && (!fixed || fits_fixed_parts(mid))) hi = mid;
          else lo = mid;
        }
        j = hi;
      }
    }
    if (simple) {
      simple_case();
    } else {
      t = timing(j, false);
      stride = j;
      over = true;
    }
  }

  FilmFit fit;
  if (longer_than(t, left)) {
    const double roll = fit_seconds(t.times.roll);
    const double dwell = fit_seconds(t.times.dwell);
    const double approach = fit_seconds(t.times.approach);
    // Beats are not scaled, so they come off first. With beat 2 s, dwell 3 s, approach 4 s and
    // roll 5 s, 10 s left gives o = 8 and a roll scale of (8 - 7) / 5 = 0.2; 7 s left gives o = 5,
    // no roll and a dwell scale of 1/3. Below o = 4 the approach shrinks as well.
    const double o = fit_seconds(left) - fit_seconds(t.times.beat);
    if (o >= dwell + approach) {
      fit.roll_scale = roll == 0 ? 1.0f : static_cast<float>(std::clamp((o - dwell - approach) / roll, 0.0, 1.0));
    } else if (o >= approach) {
      fit.roll_scale = 0;
      fit.dwell_scale = dwell == 0 ? 1.0f : static_cast<float>(std::clamp((o - approach) / dwell, 0.0, 1.0));
    } else {
      fit.roll_scale = 0;
      fit.dwell_scale = 0;
      const FilmTime r = film_time_after(left, t.times.beat);
      if (!t.windows.empty()) {
        if (scaled_approach(t, 1) <= r) {
          fit.approach_scale = 1;
        } else if (scaled_approach(t, 0) >= r) {
          fit.approach_scale = 0;
        } else {
          // Each window has its own floor, so the total is not linear in x and is bisected instead
          // of solved. lo stays on a scale that fits, and 30 halvings narrow the gap to about a
          // billionth.
          double lo = 0, hi = 1;
          for (int i = 0; i < 30; ++i) {
            const double mid = (lo + hi) / 2;
            if (scaled_approach(t, mid) <= r) lo = mid;
            else hi = mid;
          }
          fit.approach_scale = static_cast<float>(lo);
        }
      } else {
        const FilmTime a = t.times.approach;
        const FilmTime q = std::min(a, t.times.fade);
        if (a == q) fit.approach_scale = 1;
        else if (r < q) fit.approach_scale = 0;
        else fit.approach_scale = static_cast<float>(std::min(fit_seconds(r - q) / fit_seconds(a - q), 1.0));
      }
    }
  }
  // A strided film gets no roll, even when its length would have left room for one.
  if (over) fit.roll_scale = 0;
  fit.stride = static_cast<std::uint32_t>(std::clamp<std::int64_t>(stride, 1, std::numeric_limits<std::uint32_t>::max()));
  p.film_fit = fit;
  return fit;
}

void resume_film_clocks(MapPlayback& p, Instant now) {
  if (p.hold_card && p.hold_card->kind == HoldCardKind::Opening) return;
  if (!p.clock_started) p.clock_started = now;
  // The exchange empties the saved time, so a pause's remainder is turned into a deadline once; a
  // deadline already running is not moved.
  if (!p.film_deadline && p.film_time_left) p.film_deadline = now + *std::exchange(p.film_time_left, std::nullopt);
}

// A false answer needs the run done, month m at the last month and a legacy map played to its end.
// If the run is done but not yet finished, only an end card set to follow the drawing keeps the
// film going.
bool film_still_running(const RouteRun& run, Instant now, const MapPlayback& p, std::uint8_t generations,
                        std::int32_t m, std::int32_t last, EndCard end_card) {
  if (!run_done(run, now)) return true;
  if (m < last || !run.run_map || !film_legacy_hold(p.film, generations) || !run.run_map->legacy) return true;
  if (film_time(run, now) < run.run_map->start + run.run_map->length) return true;
  if (run_finished(run, now)) return false;
  return end_card == EndCard::AfterTheDrawing;
}

bool finish_film(MapFilm& film, Instant now, EndCard end_card) {
  MapPlayback& p = film.playback;
  if (end_card != EndCard::Off && !p.hold_card) {
    p.hold_card = HoldCard{now, HoldCardKind::End, std::nullopt};
    // The film keeps playing under the end card, and the next call finds the card up and goes on
    // to stop.
    p.playing = true;
    return false;
  }
  stop_film(film, now);
  return true;
}

void stop_film(MapFilm& film, Instant now) {
  MapPlayback& p = film.playback;
  p.hold_card.reset();
  p.playing = false;
  film.month_started.reset();
  film.month_paused_part.reset();
  pause_map_playback_clocks(p, now);
  // The film-length job state is cleared; a failed plan stays failed.
  const bool failed = p.length_job_failed;
  reset_map_playback(p);
  p.length_job_failed = failed;
  p.progress_from = 0;
  p.progress_shown = 0;
}

// A 60 s film with a 10 s tail leaves 50 s; an 8 s film with the same tail gets the 1 s minimum.
FilmTime express_budget_of(FilmTime total, const std::optional<LegacyHold>& hold) {
  const FilmTime budget = hold ? film_time_after(total, hold->tail_time()) : total;
  return std::max(budget, FilmTime{std::chrono::seconds(1)});
}

// False as well when the length is neither fixed seconds nor a known automatic one, or when no
// film time has elapsed yet to compare.
bool express_runs_at_end_month(const MapPlayback& p, std::uint8_t generations, std::int32_t k, std::int32_t j,
                               Instant now) {
  std::optional<FilmTime> total;
  if (const auto* s = std::get_if<film::Seconds>(&p.film.film_length)) total = std::chrono::seconds(s->v0);
  else if (std::holds_alternative<film::Auto>(p.film.film_length)) total = p.film.auto_length;
  if (!total || !p.film.express || p.film.whole_story || k != j) return false;
  const FilmTime budget = express_budget_of(*total, film_legacy_hold(p.film, generations));
  const std::optional<FilmTime> elapsed = film_elapsed(p, now);
  return elapsed && *elapsed < budget;
}

bool take_finished_run(MapPlayback& p, Instant now) {
  // A paused run stays even if it has finished, so its picture is not taken away during the pause.
  if (!p.run || p.run->paused_at || !run_finished(*p.run, now)) return false;
  p.run.reset();
  return true;
}

}  // namespace corvane::ui
