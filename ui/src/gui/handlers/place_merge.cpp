/*
 * Lets the user compare place records that may be the same place, and then merges them or keeps
 * them apart. The working data is a PlaceComparison in the workspace's overlay slot, which the
 * edit messages change in place. A decision first takes the comparison out of the slot, then
 * writes, then goes through after_place_decision_written, which brings the review back if the
 * comparison came from it. The review's decision count travels with the comparison, because the
 * slot holds just one overlay at a time.
 */
#include "gui/handlers/place_merge.hpp"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <utility>

#include "gui/app/app.hpp"
#include "gui/app/place_comparison.hpp"
#include "gui/app/place_review.hpp"
#include "gui/app/status.hpp"
#include "gui/app/workspace.hpp"
#include "gui/background/place_review_jobs.hpp"
#include "gui/handlers/map.hpp"
#include "gui/handlers/place_review.hpp"
#include "gui/handlers/place_writes.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "places/gazetteer.hpp"
#include "places/merge.hpp"
#include "places/place_note_edits.hpp"
#include "places/place_notes_scan.hpp"
#include "places/place_walk.hpp"
#include "text.hpp"

namespace corvane::ui {

namespace {

// The pointer belongs to the overlay and must not be used once the slot is reset or filled anew.
// It is null when no vault is open or the slot holds something else.
PlaceGroupReviewState* open_comparison(App& app) {
  if (!app.vault_open()) return nullptr;
  VaultWorkspace* ws = app.workspace();
  if (!ws || !ws->overlay) return nullptr;
  auto* group = std::get_if<PlaceGroupReviewOverlay>(&*ws->overlay);
  return group ? group->state.get() : nullptr;
}

// An id that is no person of the tree gives none, so that reference adds nothing to the shared
// surnames.
std::optional<std::string> citing_surname(const FamilyTree& tree, const std::string& id) {
  auto found = tree.persons.find(id);
  if (found == tree.persons.end()) return std::nullopt;
  return found->second.name.surname_or_maiden();
}

// Linked references per record id, over every person and family of the vault.
std::map<std::string, std::uint64_t> count_linked_facts(const FamilyTree& tree, const std::set<std::string>& ids) {
  // A record that nothing links to gets no entry at all rather than a zero.
  std::map<std::string, std::uint64_t> facts;
  auto count = [&](const std::optional<PlaceRef>& ref) {
    // References that carry no record id are not counted.
    if (ref && ref->id && ids.contains(ref->id->value)) ++facts[ref->id->value];
  };
  walk_place_refs_in_id_order(
      tree, [&](const Person&, PlaceRefSlot, const PlaceRef& ref) { count(std::optional<PlaceRef>(ref)); },
      [&](const Family&, PlaceRefSlot, const Event& event) { count(event.place); });
  return facts;
}

// A chosen search hit changes what a record holds, so the best record to keep is worked out again.
// With A kept and {B, C} absorbed, a new best C gives {A, B} absorbed and C kept. A choice the
// user made by hand is not overridden.
void choose_kept_again(PlaceComparison& c) {
  if (c.kept_by_user) return;
  const std::vector<PlaceNote> applied = records_with_chosen_hits(c.records, c.chosen);
  std::optional<std::string> best = choose_kept_place_note(applied);
  if (!best || *best == c.kept) return;
  c.absorbed.insert(c.kept);
  c.absorbed.erase(*best);
  c.kept = *best;
}

struct TakenComparison {
  PlaceComparison comparison;
  bool from_review = false;
  std::uint64_t review_decisions = 0;
};

std::optional<TakenComparison> take_place_comparison(App& app) {
  PlaceGroupReviewState* state = open_comparison(app);
  if (!state) return std::nullopt;
  // Everything needed is moved or copied out before the reset, which may destroy the state behind
  // the pointer.
  TakenComparison taken{std::move(state->comparison), state->from_review, state->review_decisions};
  app.workspace()->overlay.reset();
  return taken;
}

std::string joined_ids(const std::vector<std::string>& ids) {
  std::string out;
  for (const std::string& id : ids) {
    if (!out.empty()) out += ", ";
    out += id;
  }
  return out;
}

// Both decisions: the root (or the migration question), then the
// comparison out of the slot; `decide` writes and counts.
template <class Decide>
tk::Task decide_place_comparison(App& app, Decide decide) {
  // This comes before the comparison is taken, so a pending migration question leaves the
  // comparison open.
  RootOrTask root = vault_root_unless_migration_pending(app);
  if (auto* task = std::get_if<tk::Task>(&root)) return std::move(*task);
  std::optional<TakenComparison> taken = take_place_comparison(app);
  if (!taken) return {};
  // `decide` raises this only after a successful write. A review count of 3 thus becomes 4 after a
  // merge and stays 3 when the write is refused or fails.
  std::uint64_t decisions = 0;
  tk::Task task;
  decide(*taken, decisions, task);
  return after_place_decision_written(app, taken->from_review, taken->review_decisions + decisions, std::move(task));
}

tk::Task merge_places_with_snapshot(App& app) {
  return decide_place_comparison(app, [&](const TakenComparison& taken, std::uint64_t& decisions, tk::Task& task) {
  const PlaceComparison& c = taken.comparison;
  // Without a valid id for the kept record nothing is written and no decision is counted.
  if (parse_place_id(c.kept)) {
    // The chosen hits go into the records first, so the plan merges what the user saw in the
    // comparison.
    const std::vector<PlaceNote> working = records_with_chosen_hits(c.records, c.chosen);
    std::vector<std::string> absorb;
    for (const std::string& id : c.absorbed)
      if (parse_place_id(id)) absorb.push_back(id);
    PlaceMergePlan plan = plan_place_merge(*app.workspace()->tree, working, c.kept, absorb);
    if (!plan.absorbed_ids.empty()) {
      // Joined here because the plan is moved into the write below, while the status text still
      // needs the ids.
      const std::string dropped = joined_ids(plan.absorbed_ids);
      std::optional<std::string> message;
      // A direct merge names its own snapshot. One from the review passes no message; its count
      // goes back to the review, or labels the snapshot if the review does not reopen.
      if (!taken.from_review)
        message = lookup_text_with_args("places_merge.snapshot", {{"dropped", dropped}, {"keep", c.kept}});
      PlaceWriteOutcome outcome = apply_place_writes(app, place_writes::Merge{{std::move(plan)}}, message);
      if (auto* failed = std::get_if<place_write_outcome::Failed>(&outcome)) {
        task = std::move(failed->task);
      } else if (std::holds_alternative<place_write_outcome::Written>(outcome)) {
        app.set_status(StatusLine::ordinary(lookup_text_with_args(
            "places_merge.done", {{"name", c.name}, {"dropped", dropped}, {"keep", c.kept}})));
        open_place_editor_by_id(app, c.kept);
        decisions = 1;
      }
    }
  }
  });
}

tk::Task keep_places_separate(App& app) {
  return decide_place_comparison(app, [&](const TakenComparison& taken, std::uint64_t& decisions, tk::Task& task) {
  const PlaceComparison& c = taken.comparison;
  // Only records with a chosen hit are written. With none chosen, keeping the records apart
  // changes nothing and counts no decision.
  if (!c.chosen.empty()) {
    std::vector<PlaceNote> changed;
    for (const PlaceNote& record : c.records)
      if (auto hit = c.chosen.find(record.id); hit != c.chosen.end()) changed.push_back(apply_chosen_hit(hit->second, record));
    PlaceWriteOutcome outcome = apply_place_writes(app, place_writes::Notes{std::move(changed)}, std::nullopt);
    if (auto* failed = std::get_if<place_write_outcome::Failed>(&outcome)) {
      task = std::move(failed->task);
    } else if (std::holds_alternative<place_write_outcome::Written>(outcome)) {
      app.set_status(StatusLine::ordinary(lookup_text("places_merge.separate_saved")));
      decisions = 1;
    }
  }
  });
}

}  // namespace

tk::Task open_place_comparison(App& app, const std::string& name, const std::vector<std::string>& ids) {
  if (place_writes_refused(app)) return {};
  VaultWorkspace& ws = *app.workspace();
  const std::vector<PlaceNote> notes = read_place_notes(ws.vault_root);
  PlaceComparison c;
  c.name = name;
  for (const std::string& id : ids) {
    // The records follow the order of `ids`, and an id without a note is passed over.
    auto note = std::find_if(notes.begin(), notes.end(), [&](const PlaceNote& n) { return n.id == id; });
    if (note != notes.end()) c.records.push_back(*note);
  }
  // Fewer than two found records leave the slot as it was, so a review that is open there stays
  // open.
  if (c.records.size() < 2) return {};
  const FamilyTree& tree = *ws.tree;
  std::map<std::string, std::set<std::string>> surnames;
  std::set<std::string> record_ids;
  for (const PlaceNote& record : c.records) {
    record_ids.insert(record.id);
    std::vector<PlaceReference> refs = find_place_references(tree, *ws.place_index, record.id);
    sort_place_references_by_person(tree, refs);
    // Holders are sets of record ids under the lower-case surname. "Berg" citing A and "BERG"
    // citing B give "berg" {A, B}, a shared surname; two people named Berg who both cite A give
    // just {A}, which is not shared.
    for (const PlaceReference& ref : refs)
      if (auto surname = citing_surname(tree, ref.person_id)) surnames[text::to_lower(*surname)].insert(record.id);
    c.references[record.id] = std::move(refs);
  }
  for (const auto& [surname, holders] : surnames)
    if (holders.size() >= 2) c.shared_surnames.insert(surname);
  c.facts = count_linked_facts(tree, record_ids);
  c.kept = choose_kept_place_note(c.records).value_or(std::string());
  for (const PlaceNote& record : c.records)
    if (record.id != c.kept) c.absorbed.insert(record.id);
  // The state starts as a direct comparison; compare_review_group marks it afterwards when the
  // review opened it.
  auto state = std::make_shared<PlaceGroupReviewState>();
  state->comparison = std::move(c);
  ws.overlay = PlaceGroupReviewOverlay{std::move(state)};
  return {};
}

tk::Task after_place_decision_written(App& app, bool from_review, std::uint64_t decisions, tk::Task task) {
  if (!from_review) return task;
  tk::Task reopened;
  // An overlay that has been put up in the meantime is not replaced by the review.
  if (app.vault_open() && !app.workspace()->overlay) reopened = open_place_review(app);
  // The slot is asked again because open_place_review can decline to open.
  if (PlaceReviewState* review = open_place_review_state(app)) {
    // The reopened review is a new state, so the decisions made before the comparison are carried
    // over as a number.
    review->earlier_decisions = decisions;
    if (decisions != 0) review->notice = lookup_text("places_review.said_after_compare");
  } else {
    // With no review to take the count back, the snapshot gets its label now.
    label_review_snapshot(app, decisions);
  }
  std::vector<tk::Task> both;
  both.push_back(std::move(reopened));
  both.push_back(std::move(task));
  return tk::Task::batch(std::move(both));
}

std::optional<tk::Task> close_place_comparison(App& app) {
  PlaceGroupReviewState* state = open_comparison(app);
  if (!state) return std::nullopt;
  // Both values are copied out before the reset ends the state. Closing adds no decision, so the
  // review gets back the count it handed over.
  const bool from_review = state->from_review;
  const std::uint64_t decisions = state->review_decisions;
  app.workspace()->overlay.reset();
  return after_place_decision_written(app, from_review, decisions, {});
}

std::optional<tk::Task> place_merge_arm(App& app, const Message& message) {
  if (const auto* m = message.get_if<m::OpenComparePlaces>()) return open_place_comparison(app, m->name, m->records);
  if (message.get_if<m::CompareMerge>()) return merge_places_with_snapshot(app);
  if (message.get_if<m::CompareKeepSeparate>()) return keep_places_separate(app);
  const bool compare = message.get_if<m::CompareKeep>() || message.get_if<m::CompareAbsorb>() ||
                       message.get_if<m::CompareFetch>() || message.get_if<m::CompareCandidates>() ||
                       message.get_if<m::CompareUse>();
  if (!compare) return std::nullopt;
  PlaceGroupReviewState* state = open_comparison(app);
  // The message is still consumed: a search answer, for one, can arrive after its comparison was
  // closed.
  if (!state) return tk::Task{};
  PlaceComparison& c = state->comparison;
  if (const auto* m = message.get_if<m::CompareKeep>()) {
    // With A kept and {B} absorbed, keeping B gives {A} absorbed and B kept. Keeping A again
    // leaves the sets alone but still fixes the choice against choose_kept_again.
    c.absorbed.erase(m->v0);
    if (m->v0 != c.kept) c.absorbed.insert(c.kept);
    c.kept = m->v0;
    c.kept_by_user = true;
  } else if (const auto* m = message.get_if<m::CompareAbsorb>()) {
    // The kept record cannot be absorbed into itself.
    if (m->v0 != c.kept) {
      if (m->v1) {
        c.absorbed.insert(m->v0);
      } else {
        c.absorbed.erase(m->v0);
      }
    }
  } else if (const auto* m = message.get_if<m::CompareFetch>()) {
    // One search runs at a time; a further request is dropped until the answer clears `fetching`.
    if (c.fetching) return tk::Task{};
    auto record = std::find_if(c.records.begin(), c.records.end(), [&](const PlaceNote& r) { return r.id == m->v0; });
    if (record == c.records.end()) return tk::Task{};
    c.fetching = m->v0;
    return spawn_web_place_search(record->name, record->region.value_or(""), record->country.value_or(""),
                                  current_language(),
                                  [id = m->v0](std::shared_ptr<const std::vector<PlaceCandidate>> hits) {
                                    return Message(m::CompareCandidates{id, std::move(hits)});
                                  });
  } else if (const auto* m = message.get_if<m::CompareCandidates>()) {
    // Only the answer to the running search clears the mark. A null result is stored as an empty
    // list, which differs from having no entry, the sign of a record not yet searched.
    if (c.fetching == m->v0) c.fetching.reset();
    c.candidates[m->v0] = m->v1 ? *m->v1 : std::vector<PlaceCandidate>();
  } else if (const auto* m = message.get_if<m::CompareUse>()) {
    auto list = c.candidates.find(m->record);
    // The hit number is checked against the list as it is now, which a later search may have
    // replaced.
    if (list == c.candidates.end() || m->hit >= list->second.size()) return tk::Task{};
    const PlaceCandidate& hit = list->second[m->hit];
    // The hit's values are copied, so a later search for the same record does not alter the
    // choice.
    c.chosen[m->record] = ChosenHit{hit.label, hit.region, hit.country, hit.lat, hit.lon};
    choose_kept_again(c);
  }
  return tk::Task{};
}

}  // namespace corvane::ui
