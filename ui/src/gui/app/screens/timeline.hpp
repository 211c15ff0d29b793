#pragma once
// The timeline screen: its focus person, the hidden event groups and the
// bands switch it was opened with, its layout (computed at once when it
// opens or a group is toggled, by its job after a change of the vault),
// and its pan and scale.
#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "gui/app/job_token.hpp"
#include "gui/app/map_options.hpp"
#include "gui/views/timeline/records.hpp"
#include "tk/canvas.hpp"
#include "tk/geometry.hpp"

namespace corvane::ui {

struct TimelineScreen {
  std::optional<std::string> person;
  std::set<EventBucket> hidden;
  bool bands = false;
  JobSlot<TimelineLayout> job;
  tk::Vector pan{0, 0};
  float scale = 1;
  // The person panned or zoomed: the canvas no longer fits the years to
  // its width.
  bool user_moved = false;
  tk::canvas::Cache cache;
  // After a change of the vault: laid out again by the job, the old
  // layout shown meanwhile.
  void rebuild() {
    job.mark_dirty();
    cache.clear();
  }
};

}  // namespace corvane::ui
