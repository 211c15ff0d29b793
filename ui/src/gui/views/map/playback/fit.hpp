#pragma once
// Where the map tick sends the film: whether the legacy card is due, how
// the film is squeezed into the time left before its deadline, how the
// legacy part of a timed express film advances by film time, and how the
// film ends.
#include <cstdint>
#include <optional>

#include "gui/app/map_options.hpp"
#include "gui/views/map/cinema.hpp"
#include "gui/views/map/layout.hpp"
#include "gui/views/map/playback/film.hpp"
#include "gui/views/map/playback/frames.hpp"

namespace corvane::ui {

// 0: no card; 1: the card is due but waits (the drawing is not ready);
// 2: start the legacy card now.
std::uint8_t legacy_card_due(const std::optional<LegacyHold>& hold, const MapLayout& layout, std::int32_t cur,
                             std::int32_t last, bool latch, bool start_stop, bool ready);
// The layout when the step from cur to m crosses into the legacy part.
const MapLayout* legacy_segment_gate(const MapLayout& layout, bool whole_story, const LegacyCard& legacy_length,
                                     std::int32_t last, std::int32_t cur, std::int32_t m);
// RunMap past the last story stop with no stop since; else NoMap.
PacingSlot::Kind story_pacing_slot(const LegacyCard& legacy_length, bool whole_story, const MapLayout& layout,
                                   std::int32_t last, std::int32_t cur);
// The legacy part of a timed express film: the month film time has reached.
FrameStep legacy_month_step(FrameStep next, const MapPlayback& p, const MapLayout& layout, std::uint8_t generations,
                            std::int32_t cur, std::int32_t last, Instant now);
// The fit of the rest of the film into the time left (stored and
// returned); (1, 1, 1, 1) without a deadline or a plan.
FilmFit fit_film_to_deadline(MapPlayback& p, Instant now, std::int32_t m, bool replay, std::int32_t replay_from);
// The approach of T with its flights scaled by x (the fixed fades kept).
FilmTime scaled_approach(const StoryTiming& t, double x);
// The clocks running again after a hold card (not under the opening one).
void resume_film_clocks(MapPlayback& p, Instant now);
// The film goes on after month m: the run still draws, or the legacy map
// has not reached its end.
bool film_still_running(const RouteRun& run, Instant now, const MapPlayback& p, std::uint8_t generations,
                        std::int32_t m, std::int32_t last, EndCard end_card);
// True when the film stopped; false when the end hold started.
bool finish_film(MapFilm& film, Instant now, EndCard end_card);
// Stops the film where it stands: not playing, no hold card, the clocks
// paused and every film clock and budget reset.
void stop_film(MapFilm& film, Instant now);
// The express part of a film of `total`: the legacy tail taken off, at
// least 1 s.
FilmTime express_budget_of(FilmTime total, const std::optional<LegacyHold>& hold);
// At the end month j of an express film's story, the express budget is
// not used up yet: the film waits there (k is the current month).
bool express_runs_at_end_month(const MapPlayback& p, std::uint8_t generations, std::int32_t k, std::int32_t j,
                               Instant now);
// Takes away a run that is not paused and has finished drawing.
bool take_finished_run(MapPlayback& p, Instant now);

}  // namespace corvane::ui
