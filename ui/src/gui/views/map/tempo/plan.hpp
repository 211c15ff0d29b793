#pragma once
// The film plan: the map film played once, silently and at unit pace, on a
// virtual clock, from the current month to the end of the story, with the
// same scheduling helpers as the live playback; the times read back from
// the runs they fill. Pure: it reads its input only, on any thread.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "gui/views/map/camera.hpp"
#include "gui/views/map/layout.hpp"
#include "gui/views/map/tempo.hpp"

namespace corvane::ui {

// A snapshot of the map view for the film plan. The geometry is shared
// read-only, so the input may go to a worker thread as it is.
struct PreparedLayout;

struct StoryPlanInput {
  MapCamera camera;
  std::shared_ptr<const MapGeometry> geometry;
  // The film's prepared layout of the geometry, shared read-only like it;
  // the plan prepares its own when none is given or it serves another
  // geometry or request.
  std::shared_ptr<const PreparedLayout> prepared;
  MapLayoutRequest options;  // its year and month are the current month
  std::optional<std::string> focus;
  std::optional<LegacyHold> hold;
  StorySwitches switches;  // pacing slot NoMap
  std::uint64_t descendants = 0;
  std::int32_t end_month = 0;
  std::uint8_t legacy_mode = 0;  // 0 off, 1 automatic, 2 timed
  std::uint8_t legacy_seconds = 0;
  bool stepped = false;
  std::uint8_t placement = 0;  // 1 clear, 2 whole, 0 centre
};

StoryPlan build_story_plan(const MapGeometry& geometry, const MapLayoutRequest& options,
                           const std::optional<std::string>& focus, std::int32_t end_month, const StorySwitches& sw,
                           std::uint8_t legacy_mode, const std::optional<LegacyHold>& hold, std::uint64_t descendants,
                           bool stepped, const MapCamera& camera, std::uint8_t placement,
                           std::shared_ptr<const PreparedLayout> prepared = nullptr);
// The plan of an input; an input without a geometry gives the empty plan.
StoryPlan build_story_plan_from_input(const StoryPlanInput& input);

}  // namespace corvane::ui
