#include "gui/state/kept_family_numbers.hpp"

#include "gui/app/app.hpp"
#include "gui/state/graph_changes.hpp"

namespace corvane::ui {

void patch_kept_family_numbers(App& app) {
  VaultWorkspace* workspace = app.workspace();
  if (workspace == nullptr) return;
  VaultWorkspace& ws = *workspace;
  KeptFamilyNumbers& kept = kept_family_numbers(ws.people_rows_memo);
  const GraphChangeLog& log = graph_change_log(ws.people_rows_memo);
  const FamilyTree& tree = *ws.tree;
  // The log holds every change since the index was current when it is whole
  // up to now and began no later. A log begun since (at the index's own
  // revision, as nothing changed in between) starts a fresh account.
  const bool log_current = log.valid && log.upto == ws.data_revision;
  if (kept.index && kept.revision != ws.data_revision) {
    if (log_current && kept.revision >= log.base) {
      if (kept.log_base != log.base) {
        kept.counted.clear();
        kept.log_base = log.base;
      }
      for (const auto& [id, first] : log.families) {
        const auto counted = kept.counted.find(id);
        const bool was = counted != kept.counted.end() ? counted->second : first.has_value();
        const bool now = tree.families.contains(id);
        if (was && !now) kept.index->remove(id);
        if (!was && now) kept.index->add(id);
        kept.counted.insert_or_assign(id, now);
      }
    } else {
      kept.index.reset();
    }
  }
  if (kept.index) kept.revision = ws.data_revision;
}

const FamilyNumberIndex& current_family_numbers(App& app) {
  patch_kept_family_numbers(app);
  VaultWorkspace& ws = *app.workspace();
  KeptFamilyNumbers& kept = kept_family_numbers(ws.people_rows_memo);
  if (!kept.index) {
    const GraphChangeLog& log = graph_change_log(ws.people_rows_memo);
    const FamilyTree& tree = *ws.tree;
    kept.index.emplace(tree);
    kept.counted.clear();
    kept.log_base = log.base;
    if (log.valid && log.upto == ws.data_revision)
      for (const auto& [id, first] : log.families) kept.counted.emplace(id, tree.families.contains(id));
  }
  kept.revision = ws.data_revision;
  return *kept.index;
}

}  // namespace corvane::ui
