#pragma once
// The timeline's layout after a change of the vault, off the GUI thread:
// the screen keeps its layout until the new one arrives.
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "gui/app/derived_records.hpp"
#include "gui/app/job_token.hpp"
#include "gui/app/map_options.hpp"
#include "gui/jobs/starters.hpp"
#include "gui/views/timeline/records.hpp"
#include "model/records.hpp"

namespace corvane::ui {

struct TimelineJobInput {
  std::vector<EraBand> bands;
  std::optional<std::string> focus;
  std::set<EventBucket> hidden;
  SharedTree tree;
  std::shared_ptr<const SharedEventIndex> linked;
};

// compute_timeline_layout over the input; ends in TimelineLayoutReady, or
// TimelineLayoutFailed when it throws.
tk::Task spawn_timeline_layout_job(TimelineJobInput input, JobToken token);

// The starter: the main tab's timeline screen, when its slot is due.
JobStarter timeline_layout_starter();

}  // namespace corvane::ui
