#pragma once
// Starting and pausing the map film as a whole: pausing freezes the
// clocks; starting arms the film clock for the chosen length (an express
// film on its time map, a film of fixed seconds with its plan computed at
// once, an unlimited film without a plan).
#include <cstdint>
#include <optional>

#include "gui/views/map/cinema.hpp"
#include "gui/views/map/playback/clocks.hpp"

namespace corvane::ui {

// `input`: the plan input of the view (none without a layout or a
// geometry); `express_map`: the express film's time map when one was built;
// `month`: the current month index.
void set_map_playback_running(MapPlayback& p, Instant now, bool running, bool restart,
                              const std::optional<StoryPlanInput>& input, const std::optional<FilmTimeMap>& express_map,
                              std::int32_t month);

}  // namespace corvane::ui
