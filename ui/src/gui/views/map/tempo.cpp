/*
 * Tells how far a route run has come on its own film clock: film_time turns an instant into film
 * time, the leg helpers add up a leg's milestones, and run_done and run_finished compare the two.
 */
#include "gui/views/map/tempo.hpp"

#include <algorithm>

namespace corvane::ui {

RouteRun& RouteRun::get_or_start(std::optional<RouteRun>& slot, Instant t) {
  if (!slot) {
    slot.emplace();
    slot->origin = t;
    slot->hold_until = t;
  }
  return *slot;
}

FilmTime leg_arrival(const RouteLeg& leg) { return std::max(leg.start + leg.travel, leg.not_before); }
FilmTime leg_done_at(const RouteLeg& leg) { return leg_arrival(leg) + leg.arrival_beat; }
FilmTime leg_end(const RouteLeg& leg) { return leg_done_at(leg) + leg.dwell; }

FilmTime film_time(const RouteRun& run, Instant now) {
  Instant t = now;
  // The pause caps the time before the hold raises it, so with origin 0 s, a pause at 2 s and a
  // hold until 3 s the film stands at 3 s.
  if (run.paused_at && *run.paused_at < t) t = *run.paused_at;
  t = std::max(t, run.hold_until);
  if (t <= run.origin) return FilmTime{0};
  return std::chrono::duration_cast<FilmTime>(t - run.origin);
}

bool run_done(const RouteRun& run, Instant now) {
  const FilmTime f = film_time(run, now);
  if (f < run.min_end) return false;
  for (const RouteLeg& leg : run.legs)
    if (leg.story && !leg.mapped && leg_end(leg) > f) return false;
  for (const RouteMarker& m : run.markers)
    if (m.in_story && !m.mapped && m.at + m.beat + m.pause > f) return false;
  return true;
}

bool run_finished(const RouteRun& run, Instant now) {
  if (!run_done(run, now)) return false;
  const FilmTime f = film_time(run, now);
  for (const RouteLeg& leg : run.legs)
    if (leg_done_at(leg) > f) return false;
  for (const RouteMarker& m : run.markers)
    if (m.at + m.beat > f) return false;
  for (const RouteFlash& fl : run.flashes)
    if (fl.at + RouteFlash::duration > f) return false;
  // A legacy run map keeps the run unfinished until its start + length, even with nothing left to
  // draw.
  if (run.run_map && run.run_map->legacy) return f >= run.run_map->start + run.run_map->length;
  return true;
}

}  // namespace corvane::ui
