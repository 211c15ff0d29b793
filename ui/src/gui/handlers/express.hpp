#pragma once
// The express step of the map tick: an express film moves along its time
// map to its target month (the last story stop before a legacy part, else
// the story's end), scheduling the whole rest of the story at once on a
// fresh run, and waits there until its express budget is used.
#include <cstdint>

#include "gui/app/app.hpp"
#include "gui/views/map/playback/film.hpp"

namespace corvane::ui {

// True when the tick ends here; false when it goes on with the run
// decisions (the budget is used, or no time map or budget is known).
bool map_express_step(App& app, MapScreen& map, MapFilm& film, Instant now, std::int32_t cur);

// The month an express film runs to.
std::int32_t express_target_month(const MapLayout& layout, const MapFilmSettings& film);

}  // namespace corvane::ui
