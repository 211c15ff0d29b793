#pragma once
// The statistics screen; its figures come from its own background job.
#include "gui/app/job_token.hpp"
#include "gui/app/messages/records.hpp"
#include "gui/app/messages/types.hpp"

namespace corvane::ui {

struct StatsScreen {
  // The last figures (none until the first run delivers them).
  JobSlot<Shared<Stats>> job;
  void rebuild() { job.mark_dirty(); }
};

}  // namespace corvane::ui
