#pragma once
// One analysis of the product's list, computed by its own background job.
#include <string>

#include "gui/app/job_token.hpp"
#include "gui/app/messages/records.hpp"
#include "gui/app/messages/types.hpp"

namespace corvane::ui {

struct AnalysisScreen {
  std::string id;  // the analysis's identifier, part of the tab's key
  // The last report of that analysis (none until its run delivers it).
  JobSlot<Shared<AnalysisReport>> job;
  void rebuild() { job.mark_dirty(); }
};

}  // namespace corvane::ui
