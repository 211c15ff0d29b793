#pragma once
// The timing of the map film from a month onward, read from its film plan:
// how long the rest of the film runs (roll, dwell, approach, fade, beat)
// and the windows the pace fitting may shorten. The whole film's length is
// what the progress bar fills.
#include <cstdint>
#include <optional>
#include <vector>

#include "gui/app/screens/map_playback.hpp"
#include "gui/views/map/tempo.hpp"
#include "gui/views/map/tempo/plan.hpp"

namespace corvane::ui {

struct StoryTiming {
  std::vector<FadeWindow> windows;
  StoryTimes times;
  // A sum of durations left the range: the timing is an error value.
  bool overflowed = false;
  bool operator==(const StoryTiming&) const = default;
};

// Everything the film still plays after `after_month`: the tail, the
// heaviest pending legacy frame, the stops in (replay_from, after_month]
// played again as one when `replay`, and every later stop, one by one
// (group_months < 2) or in groups. `totals_only`: no windows are built.
StoryTiming compute_story_plan(const StoryPlan& plan, std::int32_t after_month, bool replay, std::int32_t replay_from,
                               std::int32_t group_months, bool totals_only);
// roll + dwell + approach + beat; none when a sum overflowed.
std::optional<FilmTime> story_film_length(const StoryTiming& timing);
// The tail and the heaviest legacy frame after `after_month`.
StoryTiming tail_timing(const StoryPlan& plan, std::int32_t after_month, bool totals_only);
// Steps first ≤ i < end played as one stop (end ≤ the number of steps).
StoryTiming range_timing(const StoryPlan& plan, std::size_t first, std::size_t end, bool totals_only);
// a followed by b.
StoryTiming append_timing(StoryTiming a, const StoryTiming& b);

// The scheduling switches of the film's settings, pacing slot NoMap: the
// read-along reading tempo only for an unlimited film or a timed express
// story with key stops; the speed only for an unlimited film.
StorySwitches story_switches_from_view(const MapFilmSettings& film, const FilmFit& pace, float zoom,
                                       std::size_t key_stop_count);
// The view's state the film plan is made from; none without a layout or a
// geometry. `options` carries the current month.
std::optional<StoryPlanInput> map_playback_plan_input(const MapFilmSettings& film, const MapLayoutRequest& options,
                                                      const std::optional<std::string>& focus,
                                                      const std::shared_ptr<const MapGeometry>& geometry,
                                                      const MapLayout* layout, const MapCamera& camera,
                                                      const FilmFit& pace, bool stepped);
// The plan of a film, built at once (the GUI thread's form of the job).
StoryPlan compute_film_plan(StoryPlanInput input);
// The background job: the whole film's length; none when a sum overflows.
std::optional<FilmTime> film_length_job(StoryPlanInput input);

}  // namespace corvane::ui
