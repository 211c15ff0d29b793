#pragma once
// Starting and pausing the map film as a whole: pausing freezes the
// clocks; starting arms the film clock for the chosen length (an express
// film on its time map, a film of fixed seconds waiting for the plan of a
// background run, an unlimited film without a plan).
#include <cstdint>
#include <memory>
#include <optional>

#include "gui/views/map/cinema.hpp"
#include "gui/views/map/express.hpp"
#include "gui/views/map/playback/clocks.hpp"

namespace corvane::ui {

// `input`: the plan input of the view (none without a layout or a
// geometry); `express_map`: the express film's time map when one was built;
// `month`: the current month index.
void set_map_playback_running(MapPlayback& p, Instant now, bool running, bool restart,
                              const std::optional<StoryPlanInput>& input, const std::optional<FilmTimeMap>& express_map,
                              std::int32_t month);

// The plan the film of fixed seconds waited for: it becomes the film's,
// and the film clock starts now with the whole length (or when the
// opening card ends). `plan` none: the run failed; the film then plays at
// its unscaled tempo. A film of another kind only stops waiting.
void take_film_plan(MapPlayback& p, Instant now, std::shared_ptr<const StoryPlan> plan);

// The express film's time map (none for an unlimited film): travel
// measured on `story` (the framing schedule's layout of the whole story, or
// the current layout without one) at the zoom that frames `whole` in the
// frame (the camera's zoom without it), over the film's budget,
// or, for an automatic film, its natural length, which is recorded with the
// clock adjustments a changed length asks for. Sets `captions_cut`.
std::optional<FilmTimeMap> build_express_time_map(MapPlayback& p, const MapLayout& story,
                                                  const std::optional<FramingBox>& whole, float camera_zoom,
                                                  float frame_w, float frame_h, std::uint8_t generations,
                                                  bool key_stops,
                                                  std::function<FilmTime(const LaidOutEvent&)> card_reading_time);

// The same as the tab builds it: each caption card's reading time from the
// film's caption switches, riddle hint and reading tempo.
std::optional<FilmTimeMap> express_film_time_map(MapPlayback& p, const MapLayout& story,
                                                 const std::optional<FramingBox>& whole, float camera_zoom,
                                                 float frame_w, float frame_h);

}  // namespace corvane::ui
