// The same-place groups of the review merged from the review itself: only
// unambiguous groups, all chosen groups as one decision, then a rebuild.
#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "gui/app/app.hpp"
#include "gui/app/workspace.hpp"
#include "gui/handlers/place_review.hpp"
#include "i18n/text_args.hpp"
#include "places/merge.hpp"
#include "places/place_note_edits.hpp"

namespace corvane::ui {

// Collects one plan per usable group before writing anything, then sends all plans in a single
// Merge. With `only` set, at most the groups led by that record take part; without it, every group
// that passes the checks does.
tk::Task merge_review_groups(App& app, const std::optional<std::string>& only) {
  RootOrTask root = vault_root_unless_migration_pending(app);
  if (auto* task = std::get_if<tk::Task>(&root)) return std::move(*task);
  PlaceReviewState* state = open_place_review_state(app);
  if (!state || state->building) return {};
  const FamilyTree& tree = *app.workspace()->tree;

  std::vector<PlaceMergePlan> plans;
  review_history::Changed undo;
  for (const SameGroup& group : state->review.same) {
    if (!group.chain || group.records.size() < 2) continue;
    if (only && group.records.front().place.id != *only) continue;
    std::vector<PlaceNote> notes;
    bool whole = true;
    for (const SameRecord& record : group.records) {
      auto note = state->place_notes.find(record.place.id);
      // One record without a note or with an unparsable id rules out its whole group, so no group
      // is merged in part.
      if (note == state->place_notes.end() || !parse_place_id(record.place.id)) {
        whole = false;
        break;
      }
      notes.push_back(note->second);
    }
    if (!whole) continue;
    std::vector<std::string> absorbed;
    // The first record survives and the rest are absorbed: records A, B, C keep A and absorb B and
    // C.
    for (std::size_t i = 1; i < group.records.size(); ++i) absorbed.push_back(group.records[i].place.id);
    PlaceMergePlan plan = plan_place_merge(tree, notes, group.records.front().place.id, absorbed);
    if (plan.absorbed_ids.empty()) continue;
    review_history::Changed part = review_merge_undo(plan, tree, notes);
    // The parts of all groups are joined into one entry, so a single undo reverses the whole
    // batch.
    std::move(part.notes.begin(), part.notes.end(), std::back_inserter(undo.notes));
    std::move(part.links.begin(), part.links.end(), std::back_inserter(undo.links));
    plans.push_back(std::move(plan));
  }
  if (plans.empty()) return {};

  std::string notice = lookup_plural_text("places_review.said_merged", plans.size());
  // Notes and ids are copied out here because the plans are moved into the write, and the review's
  // lists are updated only after it.
  std::vector<PlaceNote> kept;
  std::vector<std::string> absorbed;
  for (const PlaceMergePlan& plan : plans) {
    kept.push_back(plan.note);
    absorbed.insert(absorbed.end(), plan.absorbed_ids.begin(), plan.absorbed_ids.end());
  }
  auto [recorded, task] =
      record_place_decision(app, place_writes::Merge{std::move(plans)}, std::move(undo), std::move(notice));
  if (!recorded) return std::move(task);
  if ((state = open_place_review_state(app))) {
    state->merge_all_asking = false;
    for (const std::string& id : absorbed) state->place_notes.erase(id);
    std::set<std::string> kept_ids;
    for (const PlaceNote& note : kept) kept_ids.insert(note.id);
    // Merged groups go at once, known by their first record, so they aren't offered again while
    // the new build is under way.
    std::erase_if(state->review.same, [&](const SameGroup& group) {
      return !group.records.empty() && kept_ids.contains(group.records.front().place.id);
    });
    for (PlaceNote& note : kept) {
      std::string id = note.id;
      state->place_notes.insert_or_assign(std::move(id), std::move(note));
    }
  }
  return start_review_build(app);
}

}  // namespace corvane::ui
