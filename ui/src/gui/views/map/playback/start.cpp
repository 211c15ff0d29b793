#include "gui/views/map/playback/start.hpp"

#include <variant>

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
  const bool express = p.film.express && !p.film.whole_story && !unlimited;
  auto restart_clock = [&] {
    p.film_budget.reset();
    reset_main_clock(p);
  };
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
    if (!restart && !has_clock && express_map) {
      rebase_film_clock(p, *express_map, month, budget);
    } else if (restart || !has_clock) {
      p.film_deadline.reset();
      p.film_time_left = budget;
    }
  } else {
    const FilmTime n = std::chrono::seconds(std::get<film::Seconds>(length).v0);
    if (restart || !p.film_plan) {
      // Without a layout or a geometry there is nothing to plan: the film
      // runs at its unscaled tempo and the clocks are left alone.
      if (!input) return;
      p.film_plan = std::make_shared<const StoryPlan>(compute_film_plan(*input));
      restart_clock();
      p.film_deadline.reset();
      p.film_time_left = n;
    } else if (!p.film_deadline && !p.film_time_left) {
      p.film_time_left = n;
    }
  }
  update_film_clocks(p, now);
}

}  // namespace corvane::ui
