/*
 * Carries state between the map tab and its film record, so the film handlers work on their own
 * copy. The record is made on first use and seeded from the tab; after that, settings, layout
 * requests and plan keys are derived afresh from the tab on each call. A handler's camera work
 * sits between a pull and a push: the pull remembers the pose it took, and the push compares
 * against it to decide whether the tab's pan, zoom and drawing cache are touched.
 */
#include "gui/views/map/playback/film.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "gui/jobs/era_bands.hpp"
#include "gui/views/map/order.hpp"

namespace corvane::ui {

MapFilmSettings film_settings_of_view(const MapViewState& v, const MapFilterState& f, const MapFilmSettings& kept) {
  // Starting from the kept settings lets fields the tab has no switch for, such as the automatic
  // length, survive the copy.
  MapFilmSettings s = kept;
  s.film_length = v.film_length;
  s.express = v.express;
  s.whole_story = v.whole_story;
  s.legacy_length = v.legacy;
  s.legacy_card = v.legacy_card;
  s.progress_bar = v.progress_bar;
  s.captions = v.captions;
  s.caption_notes = v.caption_notes;
  s.key_stops = v.key_stops;
  s.show_ages = v.ages;
  s.trails = v.trails;
  s.read_along = v.read_along;
  s.labels = v.labels;
  s.dot_labels = v.dot_labels;
  s.reading_tempo = std::clamp<std::uint16_t>(v.reading_tempo, 50, 250);
  s.road_tempo = std::clamp<std::uint16_t>(v.road_tempo, 50, 600);
  s.title_card = v.title_card;
  s.riddle_hint = v.riddle_hint;
  s.follow_target = v.follow_target;
  s.journey_generations = f.journey_generations;
  return s;
}

MapLayoutRequest film_layout_request(const MapScreen& map) {
  MapLayoutRequest r;
  for (EventBucket b : map.filters.hidden_buckets) r.hidden_groups.insert(static_cast<std::uint8_t>(b));
  r.year = map.filters.year;
  r.month = map.filters.month;
  r.journey_generations = map.filters.journey_generations;
  r.show_deceased = map.filters.deceased;
  r.points_at_places = map.filters.points == MapPoints::Places;
  r.life_story = map.life_story;
  return r;
}

std::int32_t film_current_month(const MapScreen& map) { return month_number(map.filters.year, map.filters.month); }

std::pair<std::uint64_t, std::uint64_t> film_geometry_stamp(const MapScreen& map) {
  const MapGeometry* g = map.geometry_job.result ? map.geometry_job.result->get() : nullptr;
  // Without a finished geometry the first half is 0; the place revision tells apart two states of
  // a geometry that stays at the same address.
  return {reinterpret_cast<std::uintptr_t>(g), map.geometry_place_revision};
}

FilmPlanKey film_plan_key(const MapScreen& map, const MapFilm& film) {
  FilmPlanKey k;
  k.selection = map.selection.get();
  k.geometry = map.geometry_job.result ? map.geometry_job.result->get() : nullptr;
  k.request = film_layout_request(map);
  k.focus = map.person;
  k.film = film_settings_of_view(map.view, map.filters, film.playback.film);
  return k;
}

MapFilm& film_of(MapScreen& map) {
  if (!map.film) {
    auto film = std::make_shared<MapFilm>();
    for (const EraBand& band : installed_era_pack_list()) film->eras.emplace_back(band.from, band.to);
    // Seeded only here: later calls return the record as it is, even if the tab's values have
    // changed since.
    film->playback.life_story = map.life_story;
    film->playback.playing = map.playback_running;
    map.film = std::move(film);
  }
  return *map.film;
}

void pull_film_camera(MapFilm& film, const MapScreen& map) {
  MapCamera& c = film.camera;
  c.stage = map.stage;
  c.min_zoom = map.min_zoom;
  // During a flight the film camera's own pan and zoom stand, and the tab's are not read.
  if (!c.flight) {
    c.pan = map.pan;
    c.zoom = map.zoom > 0 ? map.zoom : 1.0f;
  }
  // Taken after a zoom of 0 became 1, so an untouched camera still compares equal in the push and
  // the tab keeps its 0.
  film.pulled = CameraPose{c.pan.x, c.pan.y, c.zoom};
}

void push_film_camera(MapScreen& map, MapFilm& film) {
  const MapCamera& c = film.camera;
  // Both flags are written before the early return, because they can change while the camera
  // stands still.
  map.camera_flying = c.flight.has_value();
  map.playback_running = film.playback.playing;
  // A camera the film left alone stays as the tab has it (a zoom of 0
  // waits for the canvas's stage).
  if (film.pulled && *film.pulled == CameraPose{c.pan.x, c.pan.y, c.zoom}) return;
  map.pan = c.pan;
  map.zoom = c.zoom;
  map.cache.clear();
}

bool film_moving(const MapFilm& film) {
  const MapPlayback& p = film.playback;
  return film.camera.flight || p.run || p.playing || film.era_changed_at || p.hold_card;
}

}  // namespace corvane::ui
