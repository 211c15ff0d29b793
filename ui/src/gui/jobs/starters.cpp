#include "gui/jobs/starters.hpp"

#include <algorithm>
#include <memory>
#include <utility>

#include "gui/app/app.hpp"

namespace corvane::ui {

bool JobPass::offers_module(std::uint8_t code) const {
  return std::find(analysis_modules.begin(), analysis_modules.end(), code) != analysis_modules.end();
}

const AnalysisEntry* JobPass::analysis(std::string_view id) const {
  auto it = std::find_if(analyses.begin(), analyses.end(), [&](const AnalysisEntry& e) { return e.id == id; });
  return it == analyses.end() ? nullptr : &*it;
}

void register_job_starters(JobStarters& starters) {
  // One line per job kind, in the order the pass tries them, e.g.
  //   starters.list.push_back(duplicate_scan_starter());
  (void)starters;
}

tk::Task run_job_starters(App& app, const JobStarters& starters) {
  if (!app.vault_open() || starters.list.empty()) return {};
  JobPass pass;
  if (app.profile) {
    pass.analysis_modules = app.profile->analysis_modules();
    pass.analyses = app.profile->analyses();
  }
  const Revision revision = app.workspace()->data_revision;
  std::vector<tk::Task> started;
  for (const JobStarter& starter : starters.list) {
    if (!starter.on_view || !starter.on_view(app, pass)) continue;
    const std::vector<SlotHandle> slots = starter.slots(app);
    for (std::size_t i = 0; i < slots.size(); ++i) {
      JobSlotState* slot = slots[i].state;
      if (slot == nullptr || !slot->is_due(slots[i].has_result)) continue;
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
  // Every change of the graph empties the cell (take_graph_revisions and the
  // reloads), so one copy serves all jobs until the next change; jobs that
  // still hold an older copy keep it unchanged.
  if (!ws->shared_snapshot) ws->shared_snapshot = std::make_shared<const FamilyTree>(ws->tree);
  return ws->shared_snapshot;
}

}  // namespace corvane::ui
