#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gui/app/app.hpp"
#include "gui/app/messages/views.hpp"
#include "gui/background/spawn.hpp"
#include "gui/jobs/map_plan_starter.hpp"
#include "gui/views/map/cinema.hpp"
#include "gui/views/map/layout/held.hpp"
#include "gui/views/map/playback/film.hpp"

namespace corvane::ui {

namespace {

MapScreen* plan_main_map(App& app) {
  VaultWorkspace* ws = app.workspace();
  return ws ? ws->main_tab.as<MapScreen>() : nullptr;
}

// The film whose length request the pass may take: the main tab's map
// with its progress bar on, waiting for no run.
MapFilm* plan_requesting_film(App& app) {
  MapScreen* map = plan_main_map(app);
  MapFilm* film = map ? film_if(*map) : nullptr;
  if (!film || !map->view.progress_bar || !film->playback.length_job_wanted) return nullptr;
  if (film->playback.length_job_pending || film->length_job.running || film->length_job.retired) return nullptr;
  return film;
}

// The film whose plan request the pass may take (the film waits for it,
// progress bar or not), waiting for no run.
MapFilm* plan_wanting_film(App& app) {
  MapScreen* map = plan_main_map(app);
  MapFilm* film = map ? film_if(*map) : nullptr;
  if (!film || !film->playback.plan_wanted || film->playback.plan_pending) return nullptr;
  if (film->plan_job.running || film->plan_job.retired) return nullptr;
  return film;
}

// The film whose length line waits for a measure the pass may start, with
// none of its runs out.
MapFilm* plan_measuring_film(App& app) {
  MapScreen* map = plan_main_map(app);
  MapFilm* film = map ? film_if(*map) : nullptr;
  if (!film || !film->measure_request || film->measure_job.running || film->measure_job.retired) return nullptr;
  return film;
}

// The measure of the length line: from ▶ to the end card.
tk::Task film_measure_run(MapFilm& film, JobToken token) {
  FilmLengthJob job = std::move(*film.measure_request);
  film.measure_request.reset();
  film.measure_asked = film.measure_for;
  return spawn_job([job = std::move(job)]() { return film_length_to_end_card(job); },
                   [token](std::optional<FilmTime> length) -> Message {
                     if (!length) return m::StoryPlanFailed{token};
                     return m::StoryPlanReady{token, *length};
                   },
                   [token](std::string) { return m::StoryPlanFailed{token}; });
}

std::optional<StoryPlanInput> plan_input_of(const MapScreen& map, const MapFilm& film) {
  const MapPlayback& p = film.playback;
  const std::shared_ptr<const MapGeometry> geometry = map.geometry_job.result ? *map.geometry_job.result : nullptr;
  std::optional<StoryPlanInput> input = map_playback_plan_input(p.film, film_layout_request(map), map.person, geometry,
                                                                map.layout.get(), film.camera, p.film_fit, p.stepped);
  // The film's prepared layout goes with it: the plan need not prepare the
  // geometry again.
  if (input && film.layout_trail) input->prepared = film.layout_trail->prepared;
  return input;
}

// The plan run of a film of fixed seconds: the whole plan comes back.
tk::Task film_plan_run(MapScreen& map, MapFilm& film, JobToken token) {
  MapPlayback& p = film.playback;
  std::optional<StoryPlanInput> input = plan_input_of(map, film);
  if (!input) {
    film.plan_job.running = false;  // the request stays for the next pass
    return tk::Task{};
  }
  p.plan_wanted = false;
  p.plan_pending = true;
  film.plan_key = film_plan_key(map, film);
  return spawn_job(
      [input = std::move(*input)]() mutable {
        return std::make_shared<const StoryPlan>(compute_film_plan(std::move(input)));
      },
      [token](std::shared_ptr<const StoryPlan> plan) -> Message { return m::FilmPlanReady{token, std::move(plan)}; },
      [token](std::string) { return m::FilmPlanFailed{token}; });
}

}  // namespace

bool begin_playback_plan_request(MapFilm& film, const JobToken& token) {
  MapPlayback& p = film.playback;
  const bool wanted = std::exchange(p.length_job_wanted, false);
  if (!wanted || p.length_job_pending || !film.length_job.waits_for(token)) return false;
  p.length_job_pending = true;
  return true;
}

JobStarter map_plan_starter() {
  return JobStarter{
      .name = "map film length",
      .on_view = [](const App& app, const JobPass&) {
        const VaultWorkspace* ws = app.workspace();
        return ws && ws->main_tab.as<MapScreen>() != nullptr;
      },
      // The run follows a request, not the slot's staleness: the pass
      // starts it itself (the slot handle is never due).
      .slots =
          [](App& app) {
            std::vector<SlotHandle> slots;
            if (MapFilm* film = plan_requesting_film(app)) slots.push_back(SlotHandle{&film->length_job, false});
            if (MapFilm* film = plan_wanting_film(app)) slots.push_back(SlotHandle{&film->plan_job, false});
            if (MapFilm* film = plan_measuring_film(app)) slots.push_back(SlotHandle{&film->measure_job, false});
            return slots;
          },
      .job =
          [](App& app, const JobPass&, std::size_t, JobToken token) {
            MapScreen& map = *plan_main_map(app);
            MapFilm& film = *film_if(map);
            // The pass began the slot already: hand the run to the film's
            // waiting state, or give the slot back when there is nothing to
            // plan (the request then stays for the next pass).
            if (film.plan_job.waits_for(token)) return film_plan_run(map, film, token);
            if (film.measure_job.waits_for(token)) return film_measure_run(film, token);
            std::optional<StoryPlanInput> input = plan_input_of(map, film);
            if (!input || !begin_playback_plan_request(film, token)) {
              film.length_job.running = false;
              return tk::Task{};
            }
            return spawn_job([input = std::move(*input)]() mutable { return film_length_job(std::move(input)); },
                             [token](std::optional<FilmTime> length) -> Message {
                               if (!length) return m::StoryPlanFailed{token};
                               return m::StoryPlanReady{token, *length};
                             },
                             [token](std::string) { return m::StoryPlanFailed{token}; });
          },
      .start = {},
  };
}

}  // namespace corvane::ui
