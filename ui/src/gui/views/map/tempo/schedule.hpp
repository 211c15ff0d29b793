#pragma once
// Adding the travels of new stop months to a route run: a leg for every
// route segment that arrives in one of them, a marker for every new stop
// month and a flash for every event of another person. Nothing is ever
// removed; calling twice with the same months adds nothing the second time.
#include <cstdint>
#include <span>

#include "gui/views/map/layout.hpp"
#include "gui/views/map/legacy/plan.hpp"
#include "gui/views/map/tempo.hpp"
#include "gui/views/map/tempo/timing.hpp"

namespace corvane::ui {

// `months`: ascending candidate stop months; events at or before
// `already_shown` neither flash nor get a beat. `measure` gives the
// captions' lengths and reading times (none: no caption is measured).
void schedule_route_run(RouteRun& run, Instant now, const MapLayout& layout, std::span<const std::int32_t> months,
                        std::int32_t already_shown, const StorySwitches& sw, const CaptionMeasure* measure = nullptr);

// The months m of the layout's event months (`appearance_moments`) with
// lo < m ≤ hi, scheduled (also when none qualify).
void schedule_route_run_for_range(RouteRun& run, Instant now, const MapLayout& layout, std::int32_t lo,
                                  std::int32_t hi, std::int32_t already_shown, const StorySwitches& sw,
                                  const CaptionMeasure* measure = nullptr);

}  // namespace corvane::ui
