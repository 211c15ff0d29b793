#pragma once
// The map film's playback state and its clocks: the main clock that the
// progress bar counts on, the film clock (a deadline while running, a time
// left while paused) and the film budget the bar fills. Pure operations on
// the record; the caller passes the App clock's `now`.
#include <cstdint>
#include <memory>
#include <optional>

#include "gui/app/clock.hpp"
#include "gui/app/screens/map_playback.hpp"
#include "gui/views/map/legacy.hpp"
#include "gui/views/map/tempo.hpp"

namespace corvane::ui {

enum class HoldCardKind : std::uint8_t { Opening, Legacy, End };
struct HoldCard {
  Instant start{};
  HoldCardKind kind = HoldCardKind::Opening;
  std::optional<Instant> paused_at;
};

struct MapPlayback {
  MapFilmSettings film;
  bool playing = false;
  bool life_story = false;
  std::shared_ptr<const StoryPlan> film_plan;
  // The film-length job: wanted, running, and failed (no new request until
  // a restart, a seek or a film option resets it).
  bool length_job_wanted = false;
  bool length_job_pending = false;
  bool length_job_failed = false;
  std::optional<FilmTime> film_length;
  // The plan of a film of fixed seconds comes from a background run:
  // wanted (the next pass starts one), pending (a run is out). While either
  // is set the film waits: its clocks stay stopped and its months stand.
  bool plan_wanted = false;
  bool plan_pending = false;
  // Main clock.
  FilmTime clock_accumulated{0};
  std::optional<Instant> clock_started;
  std::optional<FilmTime> film_budget;
  float progress_from = 0;
  float progress_shown = 0;
  // Film clock: at most one of the two is set.
  std::optional<Instant> film_deadline;
  std::optional<FilmTime> film_time_left;
  std::optional<HoldCard> hold_card;
  FilmFit film_fit;
  std::optional<RouteRun> run;
  bool stepped = false;
  // The express time map could not give the captions their reading time.
  bool captions_cut = false;
};

// The main clock's reading.
FilmTime main_clock(const MapPlayback& p, Instant now);
// Resets the main clock to 0, stopped.
void reset_main_clock(MapPlayback& p);
// Freezes both clocks.
void pause_map_playback_clocks(MapPlayback& p, Instant now);
// The film time already played; none for an unlimited film or an
// automatic one whose length is unknown.
std::optional<FilmTime> film_elapsed(const MapPlayback& p, Instant now);
// The film waits for the plan of its background run.
inline bool film_waits_for_plan(const MapPlayback& p) { return p.plan_wanted || p.plan_pending; }
// The per-tick upkeep: the budget, the length job request, the clocks
// (which stay stopped while the film waits for its plan).
void update_film_clocks(MapPlayback& p, Instant now);
// Puts the film clock at `month` of the time map with the rest of the
// budget; returns the month's film time.
FilmTime rebase_film_clock(MapPlayback& p, const FilmTimeMap& map, std::int32_t month, FilmTime budget);
// The progress bar's fraction, which never decreases (stored back).
float map_progress_fraction(MapPlayback& p, Instant now);
// The film-option reset: no plan, budget, deadline or time left, the main
// clock 0 and stopped, the fit reset, the length and plan requests cleared.
void reset_map_playback(MapPlayback& p);

// The descendants the legacy part shows: the first `generations` counts,
// all of them above 2.
std::uint64_t film_descendants(const MapFilmSettings& film, std::uint8_t generations);
// The legacy hold of the settings: a timed legacy part with descendants,
// scope Person.
std::optional<LegacyHold> film_legacy_hold(const MapFilmSettings& film, std::uint8_t generations);

}  // namespace corvane::ui
