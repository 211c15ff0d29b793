/*
 * Keeps two clocks on the MapPlayback record: a main clock that counts up for the progress bar,
 * and a film clock held as a deadline or as a time left. update_film_clocks runs per tick: it
 * settles the budget first, then starts the clocks unless the opening card or a pending plan holds
 * them. Pausing and rebasing put the film clock back into its time-left form, which the next
 * running tick turns into a deadline again.
 */
#include "gui/views/map/playback/clocks.hpp"

#include <algorithm>
#include <utility>
#include <variant>

namespace corvane::ui {

namespace {

FilmTime clocks_since(Instant now, Instant then) {
  return now > then ? std::chrono::duration_cast<FilmTime>(now - then) : FilmTime{0};
}

// The whole film's length: n seconds, or the automatic express length.
std::optional<FilmTime> clocks_total(const MapFilmSettings& film) {
  if (const auto* s = std::get_if<film::Seconds>(&film.film_length)) return std::chrono::seconds(s->v0);
  if (std::holds_alternative<film::Auto>(film.film_length)) return film.auto_length;
  return std::nullopt;
}

// The budget is the time still to play, so the bar goes on from what it shows: from 0.4 with a 30
// s budget, 15 s on the main clock give 0.4 + 0.6 * 0.5 = 0.7.
void clocks_set_budget(MapPlayback& p, FilmTime budget) {
  p.film_budget = budget;
  p.progress_from = p.progress_shown;
  reset_main_clock(p);
}

}  // namespace

FilmTime main_clock(const MapPlayback& p, Instant now) {
  return p.clock_accumulated + (p.clock_started ? clocks_since(now, *p.clock_started) : FilmTime{0});
}

void reset_main_clock(MapPlayback& p) {
  p.clock_accumulated = FilmTime{0};
  p.clock_started.reset();
}

// A deadline already past leaves a time of 0. A second call changes nothing, as both optionals
// were emptied by the first.
void pause_map_playback_clocks(MapPlayback& p, Instant now) {
  if (p.clock_started) p.clock_accumulated += clocks_since(now, *std::exchange(p.clock_started, std::nullopt));
  if (p.film_deadline) p.film_time_left = clocks_since(*std::exchange(p.film_deadline, std::nullopt), now);
}

std::optional<FilmTime> film_elapsed(const MapPlayback& p, Instant now) {
  const std::optional<FilmTime> total = clocks_total(p.film);
  if (!total) return std::nullopt;
  std::optional<FilmTime> left;
  if (p.film_deadline) left = clocks_since(*p.film_deadline, now);
  else left = p.film_time_left;
  if (!left) return std::nullopt;
  return film_time_after(*total, *left);
}

void update_film_clocks(MapPlayback& p, Instant now) {
  if (!p.playing) return;
  // An automatic length counts only once it is known, because the branch below dereferences the
  // total.
  const bool express = p.film.express && !p.film.whole_story &&
                       !std::holds_alternative<film::Unlimited>(p.film.film_length) &&
                       (!std::holds_alternative<film::Auto>(p.film.film_length) || p.film.auto_length);
  if (express) {
    if (!p.film_budget)
      clocks_set_budget(p, film_time_after(*clocks_total(p.film), film_elapsed(p, now).value_or(FilmTime{0})));
  } else if (!p.film_budget) {
    if (p.film_deadline) {
      clocks_set_budget(p, clocks_since(*p.film_deadline, now));
    } else if (p.film_time_left) {
      clocks_set_budget(p, *p.film_time_left);
    } else if (p.film.progress_bar && p.life_story && !p.length_job_pending && !p.length_job_failed) {
      p.length_job_wanted = true;
    }
  }
  if (p.hold_card && p.hold_card->kind == HoldCardKind::Opening) return;
  if (film_waits_for_plan(p)) return;
  if (!p.clock_started) p.clock_started = now;
  // The exchange empties the time left as the deadline is set, so only one of the two remains.
  if (!p.film_deadline && p.film_time_left) p.film_deadline = now + *std::exchange(p.film_time_left, std::nullopt);
}

// The film clock is left in its paused form: a month at 20 s of a 60 s budget leaves 40 s.
FilmTime rebase_film_clock(MapPlayback& p, const FilmTimeMap& map, std::int32_t month, FilmTime budget) {
  const FilmTime t = time_at_month(map, month);
  p.film_deadline.reset();
  p.film_time_left = film_time_after(budget, t);
  return t;
}

// A budget of zero counts as fully played, which also avoids dividing by it.
float map_progress_fraction(MapPlayback& p, Instant now) {
  float shown = std::max(p.progress_shown, 0.0f);
  if (p.film_budget) {
    const double budget = std::chrono::duration<double>(*p.film_budget).count();
    const double ratio = budget <= 0 ? 1.0 : std::chrono::duration<double>(main_clock(p, now)).count() / budget;
    const float f = std::clamp(p.progress_from + (1 - p.progress_from) * static_cast<float>(ratio), 0.0f, 1.0f);
    shown = std::max(p.progress_shown, f);
  }
  p.progress_shown = shown;
  return shown;
}

// The shown progress is kept, so the next budget continues the bar from there instead of from 0.
void reset_map_playback(MapPlayback& p) {
  p.film_plan.reset();
  p.film_budget.reset();
  p.film_deadline.reset();
  p.film_time_left.reset();
  reset_main_clock(p);
  p.film_fit = FilmFit{};
  p.length_job_wanted = false;
  p.length_job_pending = false;
  p.length_job_failed = false;
  p.plan_wanted = false;
  p.plan_pending = false;
}

// With counts 3, 5, 4, two generations give 8 and three or more give 12; a shorter list is summed
// as far as it goes.
std::uint64_t film_descendants(const MapFilmSettings& film, std::uint8_t generations) {
  const std::size_t n = generations > 2 ? film.generation_counts.size()
                                        : std::min<std::size_t>(generations, film.generation_counts.size());
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i < n; ++i) sum += film.generation_counts[i];
  return sum;
}

std::optional<LegacyHold> film_legacy_hold(const MapFilmSettings& film, std::uint8_t generations) {
  const auto* timed = std::get_if<legacy::Seconds>(&film.legacy_length);
  if (!timed || film.whole_story) return std::nullopt;
  if (film_descendants(film, generations) == 0) return std::nullopt;
  return LegacyHold::of(timed->v0, film.legacy_card);
}

}  // namespace corvane::ui
