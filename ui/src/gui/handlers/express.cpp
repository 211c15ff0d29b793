#include "gui/handlers/express.hpp"

#include <chrono>
#include <variant>

#include "gui/handlers/map_playback.hpp"
#include "gui/views/map/legacy/plan.hpp"
#include "gui/views/map/order.hpp"
#include "gui/views/map/playback/fit.hpp"
#include "gui/views/map/tempo/schedule.hpp"

namespace corvane::ui {

std::int32_t express_target_month(const MapLayout& layout, const MapFilmSettings& film) {
  const std::int32_t last = month_number(layout.max_year, 12);
  if (std::holds_alternative<legacy::Off>(film.legacy_length)) return last;
  const std::optional<std::int32_t> k = last_stop_below_bound(layout);
  return k && *k < last ? *k : last;
}

bool map_express_step(App& app, MapScreen& map, MapFilm& film, Instant now, std::int32_t cur) {
  MapPlayback& p = film.playback;
  if (!map.layout) return false;
  const std::uint8_t generations = p.film.journey_generations;
  const std::int32_t target = express_target_month(*map.layout, p.film);
  if (cur >= target && !express_runs_at_end_month(p, generations, cur, target, now)) {
    if (p.run && p.run->express_map && !p.run->run_map && cur == target && run_finished(*p.run, now)) {
      p.run.reset();
      map.cache.clear();
    }
    return false;
  }
  const bool whole = p.film.whole_story;
  const std::int32_t start = film_start_month(*map.layout, whole);
  const std::optional<FilmTimeMap> time_map = film_express_time_map(map, film);
  if (!time_map) return false;
  std::optional<FilmTime> budget;
  if (const auto* s = std::get_if<film::Seconds>(&p.film.film_length)) budget = std::chrono::seconds(s->v0);
  else budget = p.film.auto_length;
  if (!budget) return false;
  const bool first_stop = start_is_stop(whole, *map.layout, cur, start, p.stepped);
  const bool changed = p.run && p.run->express_map && !(*p.run->express_map == *time_map);
  std::optional<FilmTime> pos = film_elapsed(p, now);
  if (!pos || (cur > start && !p.stepped)) {
    pos = rebase_film_clock(p, *time_map, cur, *budget);
    resume_film_clocks(p, now);
    if (p.run) map.cache.clear();
    p.run.reset();
  } else if (changed) {
    p.run.reset();
    map.cache.clear();
  }
  const std::int32_t m = std::clamp(month_at_time(*time_map, *pos), cur, target);
  p.stepped = true;
  if (p.run && m == cur && !first_stop) {
    direct_film_camera(app, map, film, now);
    return true;
  }
  const auto [year, month] = month_of_index(m);
  note_film_era_change(film, map.filters.year, year, now);
  if (year != map.filters.year || month != map.filters.month) film.month_started = now;
  map.filters.year = year;
  map.filters.month = month;
  if (p.run) {
    direct_film_camera(app, map, film, now);
    return true;
  }
  // The whole rest of the story is scheduled at once, laid out at the target.
  const std::int32_t shown = film_current_month(map);
  set_film_month(map, target);
  relayout_film_map(map, film);
  set_film_month(map, shown);
  if (map.layout) {
    StorySwitches sw = story_switches_from_view(p.film, p.film_fit, film.camera.zoom, map.layout->root_key_stops);
    const std::uint16_t tempo = std::holds_alternative<film::Auto>(p.film.film_length) ? p.film.road_tempo : 100;
    sw.pacing = PacingSlot::fresh(*time_map, tempo);
    const Instant t0 = now.time_since_epoch() >= *pos ? now - *pos : now;
    RouteRun& run = RouteRun::get_or_start(p.run, t0);
    schedule_route_run_for_range(run, t0, *map.layout, first_stop ? cur - 1 : cur, target, cur, sw);
    map.cache.clear();
  }
  direct_film_camera(app, map, film, now);
  return true;
}

}  // namespace corvane::ui
