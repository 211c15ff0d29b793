#pragma once
// The research health screen; its figures come from its own background job.
#include "gui/app/job_token.hpp"
#include "gui/app/messages/records.hpp"
#include "gui/app/messages/types.hpp"

namespace corvane::ui {

struct ResearchHealthScreen {
  // The last report (none until the first run delivers it).
  JobSlot<Shared<Health>> job;
  void rebuild() { job.mark_dirty(); }
};

}  // namespace corvane::ui
