/*
 * Runs the map film: it moves the shown month on tick by tick, holds the cards, plays, pauses and
 * seeks, and takes the answers of the jobs that plan and measure the film. Messages enter at
 * map_playback_arm, which passes them to the handlers. State is split between the tab's view and
 * filters and the film's playback, so play, seek, tick and frame handlers load the film with
 * take_film and write back with give_film. Elapsed time is counted from stored instants, and a
 * resume shifts those instants by the length of the pause. A relayout can replace map.layout, so
 * the layout is read again after one.
 */
#include "gui/handlers/map_playback.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <variant>

#include "gui/app/messages/views.hpp"
#include "gui/handlers/express.hpp"
#include "gui/handlers/map_options.hpp"
#include "gui/handlers/map_screen.hpp"
#include "gui/handlers/sound_cues.hpp"
#include "gui/jobs/deliver.hpp"
#include "gui/views/map/layout/held.hpp"
#include "gui/views/map/order.hpp"
#include "gui/views/map/playback/direct.hpp"
#include "gui/views/map/playback/fit.hpp"
#include "gui/views/map/playback/length.hpp"
#include "gui/views/map/playback/start.hpp"
#include "gui/views/map/reading.hpp"
#include "gui/views/map/render/caption.hpp"
#include "gui/views/map/tempo/lineage.hpp"
#include "gui/views/map/tempo/schedule.hpp"
#include "gui/views/map/segment.hpp"
#include "model/family_walks.hpp"

namespace corvane::ui {

namespace {

constexpr FilmTime kOpeningHold = std::chrono::milliseconds(2500);
constexpr FilmTime kLegacyHoldCard = std::chrono::milliseconds(1700);
constexpr FilmTime kEndHold = std::chrono::milliseconds(3000);

// Gives zero rather than a negative time when `then` is not in the past. The tick also uses it the
// other way round, with a deadline as `now`, to get the time left until it.
FilmTime playback_since(Instant now, Instant then) {
  return now > then ? std::chrono::duration_cast<FilmTime>(now - then) : FilmTime{0};
}

FilmTime hold_card_time(HoldCardKind kind) {
  switch (kind) {
    case HoldCardKind::Opening: return kOpeningHold;
    case HoldCardKind::Legacy: return kLegacyHoldCard;
    case HoldCardKind::End: return kEndHold;
  }
  // Reached only by a value outside the three kinds; such a card is held as long as an End card.
  return kEndHold;
}

// Clamps to the 32-bit range, so a month number worked out in 64 bits ends at the nearest limit
// and does not wrap.
std::int32_t playback_saturate(std::int64_t v) {
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// December of the layout's last year.
std::int32_t playback_last_month(const MapLayout& layout) {
  // Months count from January of year 0, so December of year 1800 is 1800 * 12 + 11 = 21611 and
  // December of year -1 is -1. The product is taken in 64 bits because twelve times a large 32-bit
  // year would overflow.
  return playback_saturate(static_cast<std::int64_t>(layout.max_year) * 12 + 11);
}

bool playback_unlimited(const MapPlayback& p) { return std::holds_alternative<film::Unlimited>(p.film.film_length); }

// Null in two cases: the job has no result yet, or its result holds an empty pointer. The pointer
// is borrowed from the job's result and must not be kept beyond it.
const MapGeometry* playback_geometry(const MapScreen& map) {
  return map.geometry_job.result ? map.geometry_job.result->get() : nullptr;
}

// The full reset of a seek back to the start.
void playback_full_reset(MapPlayback& p) {
  // The arrival of a film length copies progress_shown into progress_from, so a film that begins
  // again needs both at zero or it would carry on from the old progress.
  reset_map_playback(p);
  p.progress_from = 0;
  p.progress_shown = 0;
}

// Copies the shared geometry pointer out of the job, so the input can hold the geometry on its own
// account, while the layout is passed as a plain pointer.
std::optional<StoryPlanInput> playback_plan_input(const MapScreen& map, const MapFilm& film) {
  const std::shared_ptr<const MapGeometry> geometry = map.geometry_job.result ? *map.geometry_job.result : nullptr;
  const MapPlayback& p = film.playback;
  return map_playback_plan_input(p.film, film_layout_request(map), map.person, geometry, map.layout.get(),
                                 film.camera, p.film_fit, p.stepped);
}

// Starts or pauses the film as a whole with the tab's plan input and the
// express time map.
void run_film(MapScreen& map, MapFilm& film, Instant now, bool running, bool restart) {
  MapPlayback& p = film.playback;
  std::optional<FilmTimeMap> express;
  std::optional<StoryPlanInput> input;
  if (running) {
    // The time map and the plan input exclude each other: an express film that is neither
    // whole-story nor unlimited gets the time map, and a plan input is made only for a length in
    // seconds that is not such an express film. On a pause both stay empty.
    if (p.film.express && !p.film.whole_story && !playback_unlimited(p)) express = film_express_time_map(map, film);
    if (std::holds_alternative<film::Seconds>(p.film.film_length) && !(p.film.express && !p.film.whole_story))
      input = playback_plan_input(map, film);
  }
  set_map_playback_running(p, now, running, restart, input, express, film_current_month(map));
}

// The end of the film's time after its end hold (and what an End hold
// card's expiry does).
void end_after_hold(MapScreen& map, MapFilm& film, Instant now) {
  // stop_film comes first, and the run is looked at after it. A run that is paused or still has
  // something to draw is kept; only a finished one is dropped, and the cache goes with it.
  stop_film(film, now);
  MapPlayback& p = film.playback;
  if (p.run && !p.run->paused_at && run_finished(*p.run, now)) {
    p.run.reset();
    map.cache.clear();
  }
}

// The cache is cleared only when a run was there to be dropped, so calling this without one costs
// no redraw.
void drop_run(MapScreen& map, MapPlayback& p) {
  if (p.run) map.cache.clear();
  p.run.reset();
}

// The month of the tick moves to m; when the year or the month changes
// the month's start is now.
void tick_to_month(MapScreen& map, MapFilm& film, std::int32_t m, Instant now) {
  const auto [year, month] = month_of_index(m);
  // Must come before the filters change, since the era check compares the old year with the new
  // one.
  note_film_era_change(film, map.filters.year, year, now);
  // The start is kept while the month stays the same, so the time spent in a month keeps counting
  // over ticks that do not move.
  if (year != map.filters.year || month != map.filters.month) film.month_started = now;
  map.filters.year = year;
  map.filters.month = month;
}

// Steps 3 to 9 of the tick; returns at the point the tick ends.
void tick_film(App& app, MapScreen& map, MapFilm& film, Instant now) {
  MapPlayback& p = film.playback;
  // Hold card.
  if (p.playing && p.hold_card) {
    // The film stands still under a card. A Legacy card started at 10.0 s ends the tick here until
    // 11.7 s, and the first tick from then on removes it.
    if (playback_since(now, p.hold_card->start) < hold_card_time(p.hold_card->kind)) return;
    const HoldCardKind kind = p.hold_card->kind;
    p.hold_card.reset();
    if (kind == HoldCardKind::End) {
      end_after_hold(map, film, now);
      return;
    }
    // The film's clock starts when the card goes, so the card's time is not counted. The time left
    // that was put aside becomes a deadline again, counted from now. A film still waiting for its
    // plan gets neither here.
    if (!film_waits_for_plan(p)) {
      if (!p.clock_started) p.clock_started = now;
      if (!p.film_deadline && p.film_time_left)
        p.film_deadline = now + *std::exchange(p.film_time_left, std::nullopt);
    }
  }
  // A film waiting for its plan stands at its month until it arrives.
  if (!p.playing || !map.layout || film_waits_for_plan(p)) return;
  const std::uint8_t generations = p.film.journey_generations;
  const EndCard end_card = map.view.end_card;
  std::int32_t cur = film_current_month(map);
  const std::int32_t last = playback_last_month(*map.layout);
  // The speed setting counts only in an unlimited film and is taken as at least 1, as a step of 0
  // would never move the month. Other films get 1.
  const std::int32_t steps = playback_unlimited(p) ? std::max<std::int32_t>(p.film.speed, 1) : 1;
  const std::optional<LegacyHold> hold = film_legacy_hold(p.film, generations);

  // Run state.
  bool done = false, finished = false, finish = false;
  if (p.run) {
    done = run_done(*p.run, now);
    finished = run_finished(*p.run, now);
    const FilmTime el = film_time(*p.run, now);
    // The legacy drawing may end the film before the whole run is over. With the film at the last
    // month and a run map that starts at 2 s and lasts 5 s, this turns true at 7 s, except that an
    // end card set to AfterTheDrawing also needs the run to be finished.
    finish = cur >= last && p.run->run_map && hold && p.run->run_map->legacy &&
             el >= p.run->run_map->start + p.run->run_map->length &&
             (finished || end_card != EndCard::AfterTheDrawing);
  }

  // Express step.
  if (p.film.express && !p.film.whole_story && !playback_unlimited(p))
    if (map_express_step(app, map, film, now, cur)) return;

  // Run decisions.
  bool forced = true;
  // A run holds the month back: nothing moves until it is done. A finished run is dropped, and
  // before the last month the tick ends there, so the next tick takes the month step with no run.
  // A run that is done but not finished stays and the step goes on beside it, with `forced` false.
  if (p.run) {
    if (!done) return;
    if (finished) {
      drop_run(map, p);
      if (cur < last) return;
      if (!finish_film(film, now, end_card)) film_sound_cue(app, FilmCue::End);
      return;
    }
    if (!finish) {
      forced = false;
    } else {
      // finish_film answering false goes with the End cue; on true the run is taken away if it has
      // finished, and the cache is cleared only when that happened.
      if (!finish_film(film, now, end_card)) film_sound_cue(app, FilmCue::End);
      else if (take_finished_run(p, now)) map.cache.clear();
      return;
    }
  }

  // Legacy card.
  const MapLayout& layout = *map.layout;
  const std::int32_t start = film_start_month(layout, p.film.whole_story);
  {
    // The shown flag holds only while the film stands on the last stop below the bound. Any other
    // month clears it, so the card can come up again when the film returns to that stop.
    const std::optional<std::int32_t> k = last_stop_below_bound(layout);
    if (!(k && *k < last && *k == cur)) film.legacy_card_shown = false;
    const std::uint8_t answer =
        legacy_card_due(hold, layout, cur, last, film.legacy_card_shown,
                        start_is_stop(p.film.whole_story, layout, cur, start, p.stepped), forced || finished);
    // Answer 1 ends the tick without a change, so the question is asked again on the next one.
    // Answer 2 puts up the card, and the flag is set with it so that the same stop does not count
    // as not yet shown once the card has gone. With any other answer the month step follows.
    if (answer == 1) return;
    if (answer == 2) {
      film.legacy_card_shown = true;
      p.hold_card = HoldCard{now, HoldCardKind::Legacy, std::nullopt};
      film_sound_cue(app, FilmCue::Title);
      return;
    }
  }

  // Month step.
  const FilmFit fit = fit_film_to_deadline(p, now, cur, false, 0);
  const FrameStep next = next_frame_month(p.film.whole_story, layout, cur, start, last, steps, fit.roll_scale,
                                          static_cast<std::int32_t>(fit.stride), hold, p.stepped);
  const FrameStep step = legacy_month_step(next, p, layout, generations, cur, last, now);
  const std::int32_t m = step.month;
  if (step.at_stop) fit_film_to_deadline(p, now, m, true, m == cur ? cur - 1 : cur);
  tick_to_month(map, film, m, now);
  // A stop counts as a step even when the month did not change. The flag tells a later play that
  // the film has moved, so that a life story is resumed and not begun again.
  if (m > cur || step.at_stop) p.stepped = true;
  std::shared_ptr<const MapLayout> before;
  // Holds the old layout over the relayout, because the legacy segments are built from the
  // difference between the two. It also keeps the `layout` reference valid for that time;
  // everything after the relayout reads map.layout.
  if (legacy_segment_gate(layout, p.film.whole_story, p.film.legacy_length, last, cur, m)) before = map.layout;
  relayout_film_map(map, film);
  if (map.layout && before) {
    // The run is made here if none exists, and the event scheduling below then finds and extends
    // the same one.
    RouteRun& run = RouteRun::get_or_start(p.run, now);
    std::optional<FilmTime> time_left;
    // The arguments are swapped on purpose: with a deadline 4 s ahead this gives 4 s, and with one
    // already past it gives zero.
    if (p.film_deadline) time_left = playback_since(*p.film_deadline, now);
    const LegacySegmentContext ctx{map.layout.get(), film_start_month(*map.layout, p.film.whole_story), last, steps,
                                   p.film_fit, hold, time_left, false};
    build_legacy_segments(run, now, *before, *map.layout, m,
                          story_switches_from_view(p.film, p.film_fit, film.camera.zoom, map.layout->root_key_stops),
                          ctx);
  }
  before.reset();
  if (map.layout) {
    // The events taken are those after `lo` and up to and including `m`. A step from 21600 to
    // 21603 covers 21601 to 21603. At a stop where the month stays at 21600, `lo` becomes 21599,
    // as otherwise the range would be empty and the stop's own events would be left out.
    const std::int32_t lo = m == cur && step.at_stop ? cur - 1 : cur;
    const std::vector<std::int32_t>& months = story_event_months(*map.layout);
    const auto it = std::upper_bound(months.begin(), months.end(), lo);
    if (it != months.end() && *it <= m) {
      StorySwitches sw = story_switches_from_view(p.film, p.film_fit, film.camera.zoom, map.layout->root_key_stops);
      // Where the pacing slot is the run map, the switches are told so before scheduling, in place
      // of the pacing they got from the view.
      if (story_pacing_slot(p.film.legacy_length, p.film.whole_story, *map.layout, last, cur) ==
          PacingSlot::Kind::RunMap)
        sw.pacing = PacingSlot::run_map();
      RouteRun& run = RouteRun::get_or_start(p.run, now);
      schedule_route_run_for_range(run, now, *map.layout, lo, m, cur, sw);
      map.cache.clear();
    }
  }
  // The film is over only when the step has no more months and no run is still at work, so a
  // drawing begun in the last month plays out first.
  const bool running = step.more || (p.run && film_still_running(*p.run, now, p, generations, m, last, end_card));
  bool end_hold = false;
  if (!running) {
    if (finish_film(film, now, end_card)) {
      if (take_finished_run(p, now)) map.cache.clear();
    } else {
      end_hold = true;
    }
  }
  if (step.at_stop) direct_film_camera(app, map, film, now);
  // Played after the camera has been directed for the stop, and only when finish_film answered
  // false.
  if (end_hold) film_sound_cue(app, FilmCue::End);
}

}  // namespace

// --- Shared -------------------------------------------------------------------

void count_film_descendants(App& app, MapScreen& map, MapFilm& film) {
  const VaultWorkspace* ws = app.workspace();
  // The counts are made once for each selected person. Without a tree the person is not noted, so
  // a later call tries again. With nobody selected the counts are left empty.
  if (!ws || !ws->tree || film.counted_person == map.person) return;
  film.counted_person = map.person;
  std::vector<std::uint64_t>& counts = film.playback.film.generation_counts;
  counts.clear();
  if (!map.person) return;
  for (const RelativeEntry& e : reachable_relatives(*ws->tree, *map.person, false, false)) {
    // Slot 0 is the first generation, so generation 0 has no slot and is skipped. Entries of
    // generations 0, 1, 1 and 3 give the counts 2, 0, 1: the resize fills a missing generation
    // with 0.
    if (e.generation == 0) continue;
    if (counts.size() < e.generation) counts.resize(e.generation, 0);
    ++counts[e.generation - 1];
  }
}

// Looks only at the main tab. Null when no vault is open, there is no workspace or the main tab is
// not a map, so callers must check it.
MapScreen* playback_map(App& app) {
  if (!app.vault_open()) return nullptr;
  VaultWorkspace* ws = app.workspace();
  return ws ? ws->main_tab.as<MapScreen>() : nullptr;
}

// Brings the film up to date with the view before it is used: settings, life-story flag and
// camera. The old settings are passed in as well, since the new ones are worked out from them.
// What a handler then changes reaches the view only through give_film.
MapFilm& take_film(MapScreen& map) {
  MapFilm& film = film_of(map);
  MapPlayback& p = film.playback;
  p.film = film_settings_of_view(map.view, map.filters, p.film);
  p.life_story = map.life_story;
  pull_film_camera(film, map);
  return film;
}

void give_film(MapScreen& map, MapFilm& film) {
  const MapPlayback& p = film.playback;
  map.view.stands_cut = p.captions_cut;
  // The view keeps the length in seconds as a double, so 2500 ms becomes 2.5. No length stays
  // none.
  map.view.auto_length = p.film.auto_length
                             ? std::optional(std::chrono::duration<double>(*p.film.auto_length).count())
                             : std::nullopt;
  push_film_camera(map, film);
}

bool relayout_film_map(MapScreen& map, MapFilm& film) {
  // A lasting empty pointer for the reference below to bind to, so that the geometry's shared
  // pointer is not copied on each call.
  static const std::shared_ptr<const MapGeometry> no_geometry;
  const std::shared_ptr<const MapGeometry>& geometry = map.geometry_job.result ? *map.geometry_job.result : no_geometry;
  // The cache is cleared only when the relayout reports a change; the answer tells the caller the
  // same.
  if (!relayout_map_view(film_layout_request(map), geometry, map.layout, film.playback.run, film.layout_trail))
    return false;
  map.cache.clear();
  return true;
}

void note_film_era_change(MapFilm& film, std::int32_t old_year, std::int32_t new_year, Instant now) {
  if (!era_changed(film.eras, old_year, new_year)) return;
  film.era_changed_at = now;
  film.era_changed_from = old_year;
}

void set_film_month(MapScreen& map, std::int32_t month) {
  const auto [year, m] = month_of_index(month);
  map.filters.year = year;
  map.filters.month = m;
}

// None without a layout or for an unlimited film. With a framing schedule, the time map is
// measured on the schedule's story layout and whole box; otherwise it uses the tab's current
// layout and no box. Before the canvas has bounds its size is taken as zero.
std::optional<FilmTimeMap> film_express_time_map(MapScreen& map, MapFilm& film) {
  const MapLayout* layout = map.layout.get();
  MapPlayback& p = film.playback;
  if (!layout || playback_unlimited(p)) return std::nullopt;
  const MapGeometry* geometry = playback_geometry(map);
  const FramingSchedule* schedule =
      express_framing_schedule(film.framing_cache, layout->max_year, geometry, film_layout_request(map),
                               film_geometry_stamp(map), film.layout_trail ? film.layout_trail->prepared.get() : nullptr);
  const MapLayout& story = schedule ? *schedule->story_layout : *layout;
  const std::optional<FramingBox> whole = schedule ? std::optional(schedule->whole) : std::nullopt;
  const tk::Size canvas = map.last_bounds ? *map.last_bounds : tk::Size{};
  return express_film_time_map(p, story, whole, film.camera.zoom, canvas.width, canvas.height);
}

// Holds plain pointers to the layout and geometry, so build it anew for each call and do not keep
// it over a relayout.
FilmCameraInput film_camera_input(const MapScreen& map) {
  FilmCameraInput in;
  in.layout = map.layout.get();
  in.geometry = playback_geometry(map);
  in.stamp = film_geometry_stamp(map);
  in.request = film_layout_request(map);
  in.focus = map.person;
  in.canvas = map.last_bounds ? *map.last_bounds : tk::Size{};
  in.follow = map.view.follow;
  return in;
}

void direct_film_camera(App& app, MapScreen& map, MapFilm& film, Instant now) {
  if (!app.vault_open()) return;
  // Calls the overload that takes the film, the camera input and the time, not itself.
  if (direct_film_camera(film, film_camera_input(map), now)) map.cache.clear();
}

bool frame_express_camera_now(MapScreen& map, MapFilm& film, Instant now) {
  // The two answers differ: `changed` decides whether the cache is cleared, and `took` is what the
  // caller gets.
  const CameraStep step = frame_express_camera(film, film_camera_input(map), now);
  if (step.changed) map.cache.clear();
  return step.took;
}

void film_sound_cue(App& app, FilmCue cue) {
  if (cue == FilmCue::Title) app.play_sound_cue(SoundCue{cue::Title{}});
  else app.play_sound_cue(SoundCue{cue::End{}});
}

void film_frame_sound_scan(App& app, Instant now) {
  MapScreen* map = playback_map(app);
  if (!map || !map->film || !map->layout) return;
  MapPlayback& p = map->film->playback;
  if (!p.run) return;
  play_frame_sound_cues(app, *p.run, *map->layout, film_time(*p.run, now));
}

// --- Handlers -----------------------------------------------------------------

void reset_map_playback(MapScreen& map) {
  // Uses the overload for the playback alone, between a take and a give, so the view sees the
  // reset state.
  MapFilm& film = take_film(map);
  reset_map_playback(film.playback);
  map.cache.clear();
  give_film(map, film);
}

void seek_map_to_month(App& app, std::int32_t year, std::uint8_t month) {
  MapScreen* map = playback_map(app);
  if (!map) return;
  MapFilm& film = take_film(*map);
  count_film_descendants(app, *map, film);
  MapPlayback& p = film.playback;
  const Instant now = app.clock->now();
  const MapLayout* layout = map->layout.get();
  const std::int32_t start = layout ? film_start_month(*layout, p.film.whole_story) : 0;
  const std::int32_t old = film_current_month(*map);
  std::int32_t next = month_number(year, month);
  // A life story never goes before its own start. With a start at 21600, a seek to 21000 lands on
  // 21600 and then counts as a seek to the start below.
  if (layout && map->life_story) next = std::max(next, start);
  const auto [new_year, new_month] = month_of_index(next);
  note_film_era_change(film, map->filters.year, new_year, now);
  map->filters.year = new_year;
  map->filters.month = new_month;
  p.stepped = false;
  film.legacy_card_shown = false;
  film.month_paused_part.reset();
  // Only a month that is already being timed starts again; in a paused film the start stays empty.
  if (film.month_started) film.month_started = now;
  if (!layout) {
    p.film_budget.reset();
    reset_main_clock(p);
    relayout_film_map(*map, film);
    give_film(*map, film);
    return;
  }
  bool restart = false;
  // A seek to the start resets the film. While it plays without a plan, it runs again at once only
  // if it is unlimited or was waiting for its plan, which is asked before the reset. In the last
  // case below it runs again if it is playing. A seek past the start keeps the film and drops only
  // its budget and main clock.
  if (next <= start && p.playing && !p.film_plan) {
    // A film still waiting for its plan asks for it again from the start.
    const bool waited = film_waits_for_plan(p);
    playback_full_reset(p);
    restart = playback_unlimited(p) || waited;
  } else if (next > start) {
    p.film_budget.reset();
    reset_main_clock(p);
  } else {
    playback_full_reset(p);
    restart = p.playing;
  }
  // Comes before run_film, since the plan input and the time map are made from the layout of the
  // new month.
  relayout_film_map(*map, film);
  if (restart) run_film(*map, film, now, true, true);
  // The camera flies back to the person only on a jump from beyond the start to the start or
  // earlier; a seek within the film leaves it alone.
  if (old > start && start >= next && map->layout) {
    const tk::Size viewport = map->last_bounds ? *map->last_bounds : tk::Size{};
    if (fly_to_focus(film.camera, *map->layout, map->person, p.film.follow_target == FollowTarget::Centre, viewport,
                     p.film_fit.approach_scale, now))
      map->cache.clear();
  }
  give_film(*map, film);
}

void map_play_pause(App& app) {
  MapScreen* map = playback_map(app);
  if (!map) return;
  MapFilm& film = take_film(*map);
  count_film_descendants(app, *map, film);
  MapPlayback& p = film.playback;
  const MapLayout* layout = map->layout.get();
  const std::int32_t cur = film_current_month(*map);
  const std::int32_t start =
      layout ? film_start_month(*layout, p.film.whole_story) : month_number(map->filters.year, 1);
  // In the last year the film counts as over, and play begins it again. Under the End card it does
  // not, so a pause there can be resumed.
  const bool at_end = layout && map->filters.year >= layout->max_year &&
                      !(p.hold_card && p.hold_card->kind == HoldCardKind::End);
  // A film under its opening card has begun, though it has not moved yet:
  // playing it again resumes the card (a pause in it freezes it).
  bool restart = false;
  if (map->life_story) {
    if (at_end) restart = true;
    else if (layout && map->filters.year > layout->min_year) restart = false;
    else restart = !p.stepped && !(p.hold_card && p.hold_card->kind == HoldCardKind::Opening);
  }
  p.playing = !p.playing;
  const Instant now = app.clock->now();
  if (!p.playing) {
    // A pause stores where each clock stood: the card's and the run's pause instants and the part
    // of the month already spent. The run keeps an earlier pause instant if it has one.
    if (p.hold_card) p.hold_card->paused_at = now;
    if (film.month_started) film.month_paused_part = playback_since(now, *std::exchange(film.month_started, std::nullopt));
    if (p.run && !p.run->paused_at) p.run->paused_at = now;
    pause_map_playback_clocks(p, now);
  } else {
    // Moves the card's start by the length of the pause. A card started at 10 s, paused at 11 s
    // and resumed at 15 s gets the start 14 s, so it has still used 1 s.
    if (p.hold_card)
      if (const std::optional<Instant> paused = std::exchange(p.hold_card->paused_at, std::nullopt))
        p.hold_card->start += playback_since(now, *paused);
    bool title_due = false;
    if (restart) {
      // Carried over the reset, so that playing again does not forget that the length job failed.
      const bool failed = p.length_job_failed;
      playback_full_reset(p);
      p.length_job_failed = failed;
      if (map->view.opening_card) {
        p.hold_card = HoldCard{now, HoldCardKind::Opening, std::nullopt};
        title_due = true;
      }
    }
    film.held_by_user = false;
    film.camera.user_moved = false;
    const FilmTime part = std::exchange(film.month_paused_part, std::nullopt).value_or(FilmTime{0});
    // A month paused after 300 ms starts 300 ms before now, so only its rest is left to play. The
    // check keeps the start from falling before the clock's epoch.
    film.month_started = now.time_since_epoch() >= part ? now - part : now;
    if (p.run && p.run->paused_at) {
      const FilmTime d = playback_since(now, *std::exchange(p.run->paused_at, std::nullopt));
      // Both instants move by the pause, as the run would otherwise jump ahead by that time or end
      // its hold early.
      p.run->origin += d;
      p.run->hold_until += d;
    }
    ++app.map_playback_generation;
    if ((restart && cur > start) || at_end) {
      drop_run(*map, p);
      // The seek takes and gives the film itself, so the changes so far are given first and the
      // film is taken again after it.
      give_film(*map, film);
      const auto [year, month] = month_of_index(start);
      seek_map_to_month(app, year, month);
      take_film(*map);
    }
    run_film(*map, film, now, true, at_end);
    if (map->layout) frame_express_camera_now(*map, film, app.clock->now());
    if (title_due) film_sound_cue(app, FilmCue::Title);
  }
  map->cache.clear();
  give_film(*map, film);
  app.sync_map_sound();
}

void map_tick(App& app) {
  MapScreen* map = playback_map(app);
  // Runs before the tick, which may drop the run whose cues are to be played. The frame handler
  // keeps the same order.
  film_frame_sound_scan(app, app.clock->now());
  if (map) {
    MapFilm& film = take_film(*map);
    update_film_clocks(film.playback, app.clock->now());
    tick_film(app, *map, film, app.clock->now());
    give_film(*map, film);
  }
  app.sync_map_sound();
}

void map_anim_frame(App& app, Instant at) {
  MapScreen* map = playback_map(app);
  if (!map || !map->film) return;
  MapFilm& film = take_film(*map);
  // An era change is forgotten once 0.45 s have passed since it.
  if (film.era_changed_at && std::chrono::duration<float>(playback_since(at, *film.era_changed_at)).count() / 0.45f >= 1)
    film.era_changed_at.reset();
  if (advance_camera_flight(film.camera, at)) map->cache.clear();
  film_frame_sound_scan(app, at);
  if (drop_finished_run(film.playback, at)) map->cache.clear();
  direct_film_camera(app, *map, film, at);
  give_film(*map, film);
}

// The length line of an Auto film: measured again whenever a setting,
// the selection or the express time map it depends on changes. A measure
// that plans the film goes to a background run; the line keeps the last
// length until it answers.
static void measure_film_length(App& app, MapScreen& map, const std::optional<FilmTimeMap>& express_map) {
  // A length is measured only for an Auto film with a layout. Otherwise the shown length and any
  // measure waited for or requested are cleared.
  if (!std::holds_alternative<film::Auto>(map.view.film_length) || !map.layout) {
    map.view.length_to_end_card.reset();
    if (map.film) {
      map.film->measure_for.reset();
      map.film->measure_request.reset();
    }
    return;
  }
  MapFilm& film = take_film(map);
  // The legacy hold depends on the descendants the legacy part shows.
  count_film_descendants(app, map, film);
  const std::shared_ptr<const MapGeometry> geometry = map.geometry_job.result ? *map.geometry_job.result : nullptr;
  FilmLengthKey key;
  // The geometry is in the key only as an address to compare; the job below takes the shared
  // pointer, which keeps the geometry alive during the background run.
  key.plan.geometry = geometry.get();
  key.plan.request = film_layout_request(map);
  key.plan.request.year = 0;  // the film is measured from its start
  key.plan.request.month = 0;
  key.plan.focus = map.person;
  key.plan.film = film.playback.film;
  key.title_card = map.view.opening_card;
  key.express_map = express_map;
  // Already measured. Going from setting A to B and back to A before B's answer ends here: the
  // wait for B is dropped, and its late answer no longer matches.
  if (film.length_key == key) {
    film.measure_for.reset();
    film.measure_request.reset();
  } else if (film.measure_for != key) {
    FilmLengthInput in;
    in.film = &film.playback.film;
    in.title_card = map.view.opening_card;
    in.options = film_layout_request(map);
    in.focus = map.person;
    in.geometry = geometry;
    in.layout = map.layout.get();
    in.express_map = express_map;
    // A measure that needs no plan is done at once, and its key is stored with it. One that does
    // need a plan only leaves a request, unless the run already out is for this key.
    if (!film_length_plans(in)) {
      film.length_to_end_card = film_length_to_end_card(in);
      film.length_key = key;
      film.measure_for.reset();
      film.measure_request.reset();
    } else {
      film.measure_for = key;
      if (film.measure_asked == key) {
        film.measure_request.reset();  // the run out is for it
      } else {
        // The job owns a copy of the film's settings and shares the layout, unlike the input
        // above, which only points at them and cannot outlive this call.
        FilmLengthJob job;
        job.film = film.playback.film;
        job.title_card = in.title_card;
        job.options = in.options;
        job.focus = in.focus;
        job.geometry = geometry;
        job.layout = map.layout;
        job.express_map = express_map;
        film.measure_request = std::move(job);
      }
    }
  }
  if (film.length_key == key)
    map.view.length_to_end_card = film.length_to_end_card
                                      ? std::optional(std::chrono::duration<double>(*film.length_to_end_card).count())
                                      : std::nullopt;
  give_film(map, film);
}

void map_playback_upkeep(App& app) {
  MapScreen* map = playback_map(app);
  if (!map || !map->life_story || !map->layout) return;
  const MapLayout& layout = *map->layout;
  const std::int32_t current = film_current_month(*map);
  const std::int32_t limit = film_start_month(layout, map->view.whole_story);
  // The seek is given the tab's own month and raises it to the start, as this is a life story. The
  // run goes first because it belongs to a month before the start.
  if (current < limit) {
    if (map->film) map->film->playback.run.reset();
    seek_map_to_month(app, map->filters.year, map->filters.month);
  }
  std::optional<FilmTimeMap> express_map;
  if (map->view.express && !map->view.whole_story && !std::holds_alternative<film::Unlimited>(map->view.film_length)) {
    MapFilm& film = take_film(*map);
    express_map = film_express_time_map(*map, film);
    give_film(*map, film);
  }
  measure_film_length(app, *map, express_map);
}

LineageSpanAnswer map_focus_lineage_span(App& app, bool afterlife, bool without_legacy, std::uint8_t generations) {
  MapScreen* map = playback_map(app);
  VaultWorkspace* ws = app.workspace();
  // An answer with available false means that there is no map or tree to ask. With a tree but no
  // lineage root the answer is available and has no span.
  if (!map || !ws || !ws->tree) return {};
  LineageSpanAnswer answer;
  answer.available = true;
  if (!map->filters.lineage_root) return answer;
  const std::vector<RelativeEntry> lineage = reachable_relatives(*ws->tree, *map->filters.lineage_root, true, false);
  answer.span = lineage_year_span(*ws->tree, lineage, afterlife, without_legacy, generations);
  return answer;
}

namespace {

// Every map tab with a film, for a job's answer: the main tab's first.
template <class F>
void playback_each_film(App& app, F&& f) {
  VaultWorkspace* ws = app.workspace();
  if (!ws) return;
  for_each_screen_of_kind<MapScreen>(*ws, [&](MapScreen& map) {
    if (MapFilm* film = film_if(map)) f(map, *film);
  });
}

// The answer of a measure run (none: it failed). Taken only while the line
// still waits for the key it was asked for; a stale one is dropped, and the
// upkeep after this message asks again for what the tab shows now.
void take_film_length_answer(App& app, MapScreen& map, MapFilm& film, const JobToken& token,
                             std::optional<FilmTime> length) {
  // Both ways settle the job for this token, the failure too, so the job does not go on waiting
  // for it.
  const bool stored = length ? deliver_result(app, film.measure_job, token, *length)
                             : film.measure_job.fail(token, app.clock->now());
  const std::optional<FilmLengthKey> asked = std::exchange(film.measure_asked, std::nullopt);
  if (!stored || !asked || film.measure_for != asked) {
    // Without this the upkeep would find the key still waited for and never ask again. A request
    // that is already queued keeps its key.
    if (film.measure_for && !film.measure_request) film.measure_for.reset();
    return;
  }
  // A failed measure is stored too, as no length for this key, so it is not tried again until
  // something in the key changes.
  film.length_key = *asked;
  film.length_to_end_card = length;
  film.measure_for.reset();
  map.view.length_to_end_card =
      length ? std::optional(std::chrono::duration<double>(*length).count()) : std::nullopt;
}

}  // namespace

// An empty task means that the message was handled here with nothing to run; none leaves it to
// others.
std::optional<tk::Task> map_playback_arm(App& app, Message& message) {
  if (message.get_if<m::MapPlayPause>()) {
    map_play_pause(app);
    return tk::Task{};
  }
  if (message.get_if<m::SpaceKey>()) {
    // The space key is taken only while the main tab is a map, so elsewhere it stays free for
    // other use.
    if (!playback_map(app)) return std::nullopt;
    map_play_pause(app);
    return tk::Task{};
  }
  if (message.get_if<m::MapTick>()) {
    map_tick(app);
    return tk::Task{};
  }
  if (const auto* m = message.get_if<m::MapAnimFrame>()) {
    map_anim_frame(app, m->v0);
    return tk::Task{};
  }
  if (const auto* m = message.get_if<m::MapYearChanged>()) {
    // The slider's value is a month index: December of year -1 is -1.
    const auto [year, month] = month_of_index(m->v0);
    seek_map_to_month(app, year, month);
    return tk::Task{};
  }
  if (const auto* m = message.get_if<m::MapSetSpeed>()) {
    if (MapScreen* map = playback_map(app)) film_of(*map).playback.film.speed = std::max<std::uint8_t>(m->v0, 1);
    return tk::Task{};
  }
  if (message.get_if<m::MapStage>()) {
    // The stage setter is the map screen's; the first stage reframes the
    // express camera.
    MapScreen* map = playback_map(app);
    // Read before map_screen_arm, which sets the stage; afterwards the first stage could not be
    // told from a later one.
    const bool had_stage = map && map->stage;
    std::optional<tk::Task> task = map_screen_arm(app, message);
    if (map && !had_stage && map->stage && map->film) {
      MapFilm& film = take_film(*map);
      frame_express_camera_now(*map, film, app.clock->now());
      give_film(*map, film);
    }
    return task;
  }
  if (const auto* m = message.get_if<m::MapSetFollowTarget>()) {
    MapScreen* map = playback_map(app);
    // Choosing the target already set must not throw away the plan and clocks below.
    if (!map || map->view.follow_target == m->v0) return tk::Task{};
    const FollowTarget target = m->v0;
    std::optional<tk::Task> task = map_options_arm(app, message);
    map->view.follow_target = target;
    MapFilm& film = take_film(*map);
    MapPlayback& p = film.playback;
    // Plan, budget, clocks, deadline and fit were worked out with the old target, so all of them
    // go. The month stays where it is.
    p.film_plan.reset();
    p.film_budget.reset();
    reset_main_clock(p);
    p.film_deadline.reset();
    p.film_time_left.reset();
    p.film_fit = FilmFit{};
    frame_express_camera_now(*map, film, app.clock->now());
    give_film(*map, film);
    return task ? std::move(task) : tk::Task{};
  }
  if (message.get_if<m::CanvasPan>() || message.get_if<m::Zoom>()) {
    // The user's own move: the film camera leaves the camera to them.
    if (MapScreen* map = playback_map(app); map && map->film && map->layout) map->film->camera.user_moved = true;
    // Only the mark is set here; the move itself is left to the other handlers. The next play
    // clears the mark.
    return std::nullopt;
  }
  if (const auto* m = message.get_if<m::StoryPlanReady>()) {
    const Instant now = app.clock->now();
    playback_each_film(app, [&](MapScreen& map, MapFilm& film) {
      // The same message answers two jobs, and the token tells which: the measure for the length
      // line, or the length of the film that plays.
      if (film.measure_job.waits_for(m->v0)) {
        take_film_length_answer(app, map, film, m->v0, m->v1);
        return;
      }
      MapPlayback& p = film.playback;
      // Read before the delivery, which may settle the job so that it no longer waits for the
      // token.
      const bool waited = p.length_job_pending && film.length_job.waits_for(m->v0);
      const bool stored = deliver_result(app, film.length_job, m->v0, m->v1);
      if (!waited) return;
      p.length_job_pending = false;
      if (!stored) {
        p.length_job_wanted = true;  // computed from older data: ask again
        return;
      }
      p.film_length = m->v1;
      // A film that already has a budget keeps it, so a late length does not move its clock in the
      // middle of playing.
      if (p.film_budget) return;
      p.progress_from = p.progress_shown;
      p.film_budget = m->v1;
      reset_main_clock(p);
      // Under the opening card the clock stays unset; the tick starts it when the card goes.
      if (!(p.hold_card && p.hold_card->kind == HoldCardKind::Opening)) p.clock_started = now;
      if (p.film_time_left) p.film_deadline = now + *std::exchange(p.film_time_left, std::nullopt);
    });
    return tk::Task{};
  }
  if (const auto* m = message.get_if<m::FilmPlanReady>()) {
    const Instant now = app.clock->now();
    playback_each_film(app, [&](MapScreen& map, MapFilm& film) {
      MapPlayback& p = film.playback;
      const bool waited = p.plan_pending && film.plan_job.waits_for(m->v0);
      const bool stored = deliver_result(app, film.plan_job, m->v0, m->v1);
      // The slot keeps no plan: the film holds the one it plays.
      film.plan_job.result.reset();
      if (!waited) return;
      p.plan_pending = false;
      // Made from older data, or the selection, the filters or the film
      // changed meanwhile: dropped, and the film asks again.
      const FilmPlanKey now_key = film_plan_key(map, film);
      // The plan is used only if its key equals the key made from the tab now. If not, it is asked
      // for again, but only while the film still has a length in seconds and is not an express
      // film outside the whole story.
      if (!stored || !film.plan_key || *film.plan_key != now_key) {
        const MapFilmSettings& f = now_key.film;
        p.plan_wanted = std::holds_alternative<film::Seconds>(f.film_length) && !(f.express && !f.whole_story);
        return;
      }
      take_film_plan(p, now, m->v1);
    });
    return tk::Task{};
  }
  if (const auto* m = message.get_if<m::FilmPlanFailed>()) {
    const Instant now = app.clock->now();
    playback_each_film(app, [&](MapScreen&, MapFilm& film) {
      MapPlayback& p = film.playback;
      const bool waited = p.plan_pending && film.plan_job.waits_for(m->v0);
      (void)film.plan_job.fail(m->v0, now);
      // Clears the retry that failing the job may set, since the film goes on without a plan.
      film.plan_job.retry_at.reset();
      if (!waited) return;
      // No plan: the film plays at its unscaled tempo from now.
      take_film_plan(p, now, nullptr);
    });
    return tk::Task{};
  }
  if (const auto* m = message.get_if<m::StoryPlanFailed>()) {
    playback_each_film(app, [&](MapScreen& map, MapFilm& film) {
      if (film.measure_job.waits_for(m->v0)) {
        take_film_length_answer(app, map, film, m->v0, std::nullopt);
        return;
      }
      MapPlayback& p = film.playback;
      const bool waited = p.length_job_pending && film.length_job.waits_for(m->v0);
      (void)film.length_job.fail(m->v0, app.clock->now());
      if (!waited) return;
      p.length_job_pending = false;
      // Only the flag is set: the film gets no budget here, and a restart by play keeps the flag.
      p.length_job_failed = true;
    });
    return tk::Task{};
  }
  return std::nullopt;
}

}  // namespace corvane::ui
