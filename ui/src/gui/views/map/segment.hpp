#pragma once
// The jump into the legacy part as an animation: the route sections and
// events that are new in the layout after the step (against the one
// before) become legs, flashes and markers of the route run, on a time map
// planned for the step.
#include <cstdint>
#include <optional>

#include "gui/views/map/layout.hpp"
#include "gui/views/map/tempo.hpp"

namespace corvane::ui {

struct LegacySegmentContext {
  const MapLayout* layout = nullptr;  // the story's layout the time map counts frames on
  std::int32_t film_start = 0;
  std::int32_t end = 0;
  std::int32_t months_per_frame = 1;
  FilmFit fit;
  std::optional<LegacyHold> hold;
  std::optional<FilmTime> time_left;  // to the film deadline
  // The film planner keeps the planned map's own deadline whatever its kind.
  bool planner_deadline = false;
};

void build_legacy_segments(RouteRun& run, Instant now, const MapLayout& before, const MapLayout& after,
                           std::int32_t m, const StorySwitches& sw, const LegacySegmentContext& ctx);

}  // namespace corvane::ui
