/*
 * Holds the table of starters and the pass that runs it. A pass asks the profile once, skips
 * starters whose view is off, then either lets a starter decide for itself through `start` or
 * begins a job on each due slot. The resulting tasks are returned as one.
 */
#include "gui/jobs/starters.hpp"

#include <algorithm>
#include <memory>
#include <utility>

#include "gui/app/app.hpp"
#include "gui/jobs/map_geometry_starter.hpp"
#include "gui/jobs/map_plan_starter.hpp"
#include "gui/jobs/relief_tiles.hpp"
#include "gui/jobs/screen_jobs.hpp"
#include "gui/jobs/timeline_job.hpp"

namespace corvane::ui {

bool JobPass::offers_module(std::uint8_t code) const {
  return std::find(analysis_modules.begin(), analysis_modules.end(), code) != analysis_modules.end();
}

// The pointer refers into this pass's own list, so it must not be kept beyond the pass. Among
// entries with equal ids the first wins.
const AnalysisEntry* JobPass::analysis(std::string_view id) const {
  auto it = std::find_if(analyses.begin(), analyses.end(), [&](const AnalysisEntry& e) { return e.id == id; });
  return it == analyses.end() ? nullptr : &*it;
}

void register_job_starters(JobStarters& starters) {
  // One line per job kind, in the order the pass tries them.
  starters.list.push_back(duplicate_scan_starter());
  starters.list.push_back(quality_audit_starter());
  starters.list.push_back(statistics_starter());
  starters.list.push_back(year_snapshot_starter());
  starters.list.push_back(research_health_starter());
  starters.list.push_back(saved_query_starter());
  starters.list.push_back(analysis_starter());
  starters.list.push_back(timeline_layout_starter());
  starters.list.push_back(map_geometry_starter());
  starters.list.push_back(map_plan_starter());
  // After the map's playback plan.
  starters.list.push_back(relief_tiles_starter());
}

tk::Task run_job_starters(App& app, const JobStarters& starters) {
  if (!app.vault_open() || starters.list.empty()) return {};
  JobPass pass;
  if (app.profile) {
    pass.analysis_modules = app.profile->analysis_modules();
    pass.analyses = app.profile->analyses();
    pass.date_parser = app.profile->date_parser_fn();
  }
  // Dereferenced untested: the vault_open() check above has to guarantee a workspace.
  const Revision revision = app.workspace()->data_revision;
  // One reading for the whole pass, so every slot is judged at the same instant.
  const Instant now = app.clock->now();
  std::vector<tk::Task> started;
  for (const JobStarter& starter : starters.list) {
    if (!starter.on_view || !starter.on_view(app, pass)) continue;
    // `start` takes precedence: when it is set, `slots` and `job` are not called and may stay
    // empty.
    if (starter.start) {
      if (tk::Task task = starter.start(app, pass); !task.is_none()) started.push_back(std::move(task));
      continue;
    }
    // The handles point into live screen or workspace state, so starting a job must not move or
    // destroy the slots still to be visited.
    const std::vector<SlotHandle> slots = starter.slots(app);
    for (std::size_t i = 0; i < slots.size(); ++i) {
      JobSlotState* slot = slots[i].state;
      if (slot == nullptr || !slot->is_due(slots[i].has_result, now)) continue;
      // The slot begins before the job is built, because the job's messages must carry the token
      // that the slot now waits for.
      const JobToken token = slot->begin(revision);
      tk::Task task = starter.job(app, pass, i, token);
      if (!task.is_none()) started.push_back(std::move(task));
    }
  }
  if (started.empty()) return {};
  if (started.size() == 1) return std::move(started.front());
  return tk::Task::batch(std::move(started));
}

tk::Task App::start_background_work() {
  // Built on the first call and reused afterwards; a table that is already set is run as it
  // stands.
  if (!job_starters) {
    auto table = std::make_shared<JobStarters>();
    register_job_starters(*table);
    job_starters = std::move(table);
  }
  // The table is held for the pass, so a starter may not pull it from under it.
  const std::shared_ptr<const JobStarters> table = job_starters;
  return run_job_starters(*this, *table);
}

SharedTree App::vault_model_shared_snapshot() {
  VaultWorkspace* ws = workspace();
  if (ws == nullptr) return nullptr;
  // The graph itself is shared: tree_mut() copies it before a change while
  // any job still holds it, so no copy is made per start.
  return ws->tree;
}

}  // namespace corvane::ui
