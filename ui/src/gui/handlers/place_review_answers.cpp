// The answers of the place review: each one that changes notes is written
// at once through record_place_decision, and only a recorded decision
// changes the review's own lists.
#include <algorithm>
#include <utility>
#include <variant>
#include <vector>

#include "gui/app/app.hpp"
#include "gui/app/status.hpp"
#include "gui/app/workspace.hpp"
#include "gui/handlers/place_review.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "places/merge.hpp"
#include "places/place_note_edits.hpp"

namespace corvane::ui {

namespace {

// The answers that write take the vault root first: none means the task
// to return (the migration question, or nothing).
std::optional<tk::Task> answer_needs_root(App& app) {
  // Turns the result round for the callers: a value means stop and return that task, nullopt means
  // the root is there. The root itself is dropped, because the answers hand only the app to the
  // writer.
  RootOrTask root = vault_root_unless_migration_pending(app);
  if (auto* task = std::get_if<tk::Task>(&root)) return std::move(*task);
  return std::nullopt;
}

// Holds copies, not pointers into the review: the answers still need the id, the use count and the
// old note after the write, when the card has been taken off the lists and the stored note
// replaced.
struct CurrentPlace {
  std::string id;
  std::uint64_t uses = 0;
  PlaceNote note;
};

// Gives nothing when no review is open, no card is current, or the card's place has no note in
// place_notes; the answers built on it then return without writing.
std::optional<CurrentPlace> current_place_note(App& app) {
  PlaceReviewState* state = open_place_review_state(app);
  if (!state) return std::nullopt;
  const Card* card = current_card(*state);
  if (!card) return std::nullopt;
  auto note = state->place_notes.find(card->place.id);
  if (note == state->place_notes.end()) return std::nullopt;
  return CurrentPlace{card->place.id, card->place.uses, note->second};
}

// An empty name removes the field, so no blank "within" is ever stored from here.
void set_review_note_within(PlaceNote& note, const std::string& within) {
  if (within.empty()) {
    note.custom_fields.erase("within");
  } else {
    note.custom_fields.insert_or_assign("within", YamlValue::string(within));
  }
}

// Placing a note also clears "within" and "on_map", so a place kept off the map earlier shows
// again. A caller that wants a parent must call set_review_note_within after this, or the parent
// is erased.
void set_review_note_coordinates(PlaceNote& note, double lat, double lon, CoordSource source) {
  note.lat = lat;
  note.lon = lon;
  note.source = source;
  note.custom_fields.erase("within");
  note.custom_fields.erase("on_map");
}

// Only the exception is stored: on_map is written as false or not at all, and a missing field
// means the place belongs on the map.
void set_review_note_off_map(PlaceNote& note, bool off_map) {
  if (off_map) {
    note.custom_fields.insert_or_assign("on_map", YamlValue::boolean(false));
  } else {
    note.custom_fields.erase("on_map");
  }
}

std::string quoted_name_notice(std::string_view key, const std::string& name) {
  return lookup_text_with_args(key, {{"name", name}});
}

// The result tells the callers how much to refresh. Skip touched no note, so reloading the card is
// enough, while Written changed notes and calls for a new build. Failed covers a refused write
// too, in which case the task that comes with it is empty.
enum class TakenBack { Nothing, Skip, Written, Failed };

// Takes back the newest history entry. The entry leaves the history only once the restoring write
// has succeeded, so after a failure the same decision can be undone again.
std::pair<TakenBack, tk::Task> take_back_last(App& app) {
  PlaceReviewState* state = open_place_review_state(app);
  if (!state || state->building || state->history.empty()) return {TakenBack::Nothing, {}};
  ReviewHistoryEntry& last = state->history.back();
  if (const auto* skipped = std::get_if<review_history::Skipped>(&last)) {
    // Copied because skipped points into the history, and unskip_place is given the whole state to
    // change.
    const std::string id = skipped->id;
    unskip_place(*state, id);
    return {TakenBack::Skip, {}};
  }
  const auto& changed = std::get<review_history::Changed>(last);
  // Counted before the write, while the state pointer is known to be good; the failure branch
  // needs the number for the snapshot label.
  const std::uint64_t count = count_review_decisions(*state);
  PlaceWriteOutcome outcome =
      apply_place_writes(app, place_writes::Restore{changed.notes, changed.links, changed.exact}, std::nullopt);
  if (std::holds_alternative<place_write_outcome::Refused>(outcome)) return {TakenBack::Failed, {}};
  if (auto* failed = std::get_if<place_write_outcome::Failed>(&outcome)) {
    label_review_snapshot(app, count);
    return {TakenBack::Failed, std::move(failed->task)};
  }
  // Fetched again because the write works on the whole app, and the review may no longer be open.
  // The notes are restored on disk by then, so the result is Written either way.
  state = open_place_review_state(app);
  if (!state) return {TakenBack::Written, {}};
  const review_history::Changed taken = std::get<review_history::Changed>(std::move(state->history.back()));
  state->history.pop_back();
  // After a merge this brings back the absorbed notes as well as the earlier text of the kept one,
  // since the entry holds both.
  for (const PlaceNote& note : taken.notes) state->place_notes.insert_or_assign(note.id, note);
  return {TakenBack::Written, {}};
}

}  // namespace

review_history::Changed review_merge_undo(const PlaceMergePlan& plan, const FamilyTree& tree,
                                         std::span<const PlaceNote> notes) {
  PlaceMergeUndo undo = snapshot_place_merge(plan, tree, notes);
  review_history::Changed entry;
  entry.notes = std::move(undo.notes);
  // Each reference is aimed back at the place it named before the merge. If a person's slot cited
  // B and B went into A, the link stored here is that owner and slot with B as an existing target.
  for (MergedPlaceRef& ref : undo.refs)
    entry.links.push_back(PlaceRefLink{ref.owner, ref.slot, PlaceRefTarget{PlaceRefTarget::Kind::Existing, ref.old_id, 0}});
  return entry;
}

// Works on a copy of the note, so a write that isn't recorded leaves the review as it was. The
// place is then dropped from the present lists without a new build.
tk::Task accept_offer(App& app) {
  if (auto task = answer_needs_root(app)) return std::move(*task);
  std::optional<CurrentPlace> current = current_place_note(app);
  if (!current) return {};
  PlaceReviewState* state = open_place_review_state(app);
  const std::vector<ReviewOffer> offers = review_offers(*state);
  // Also covers an empty offer list: with picked at 0 and no offers, 0 >= 0 returns here.
  if (state->picked >= offers.size()) return {};
  const ReviewOffer& offer = offers[state->picked];
  PlaceNote changed = current->note;
  const auto [lat, lon] = review_offer_position(offer);
  if (const auto* within = std::get_if<review_offer::Within>(&offer)) {
    // Coordinates first, parent second: the first call erases "within". The other kinds of offer
    // name no parent, so for them the erased field stays away.
    set_review_note_coordinates(changed, lat, lon, CoordSource::GeoNames);
    set_review_note_within(changed, within->place.name);
  } else {
    set_review_note_coordinates(changed, lat, lon, CoordSource::Manual);
  }
  auto [recorded, task] =
      record_place_decision(app, place_writes::Notes{{changed}}, review_history::Changed{{current->note}, {}, {}},
                            quoted_name_notice("places_review.said_placed", changed.name));
  if (!recorded) return std::move(task);
  if ((state = open_place_review_state(app))) {
    state->place_notes.insert_or_assign(current->id, changed);
    forget_place(*state, current->id);
    // The tally counts uses, not places: a place cited three times raises on_map by 3.
    state->review.tally.on_map += current->uses;
    // Must follow forget_place, so that the card loaded is the next one and not the place just
    // answered.
    load_current_card(app);
  }
  return {};
}

// Needs no vault root, as nothing is written. The id goes both into the skipped list and into the
// history, which lets undo treat a skip like any other step; the notice is set here because
// record_place_decision isn't involved.
tk::Task skip_place(App& app) {
  std::optional<CurrentPlace> current = current_place_note(app);
  if (!current) return {};
  if (PlaceReviewState* state = open_place_review_state(app)) {
    state->skipped.push_back(current->id);
    state->history.emplace_back(review_history::Skipped{current->id});
    state->notice = quoted_name_notice("places_review.said_skipped", current->note.name);
  }
  load_current_card(app);
  return {};
}

tk::Task unskip_to_queue(App& app, const std::string& id) {
  if (PlaceReviewState* state = open_place_review_state(app)) unskip_place(*state, id);
  load_current_card(app);
  return {};
}

tk::Task keep_off_map(App& app) {
  if (auto task = answer_needs_root(app)) return std::move(*task);
  std::optional<CurrentPlace> current = current_place_note(app);
  if (!current) return {};
  PlaceNote changed = current->note;
  set_review_note_off_map(changed, true);
  auto [recorded, task] =
      record_place_decision(app, place_writes::Notes{{changed}}, review_history::Changed{{current->note}, {}, {}},
                            quoted_name_notice("places_review.said_off_map", changed.name));
  if (!recorded) return std::move(task);
  if (PlaceReviewState* state = open_place_review_state(app)) {
    state->place_notes.insert_or_assign(current->id, changed);
    forget_place(*state, current->id);
    load_current_card(app);
  }
  return {};
}

// Unlike keep_off_map, which only drops a place from the present lists, this ends in a new build,
// so the lists are drawn up again with the place allowed on the map.
tk::Task put_back_on_map(App& app, const std::string& id) {
  if (auto task = answer_needs_root(app)) return std::move(*task);
  PlaceReviewState* state = open_place_review_state(app);
  if (!state || state->building) return {};
  auto found = state->place_notes.find(id);
  if (found == state->place_notes.end()) return {};
  const PlaceNote before = found->second;
  PlaceNote changed = before;
  set_review_note_off_map(changed, false);
  auto [recorded, task] = record_place_decision(app, place_writes::Notes{{changed}},
                                                review_history::Changed{{before}, {}, {}},
                                                quoted_name_notice("places_review.said_on_map", changed.name));
  if (!recorded) return std::move(task);
  if ((state = open_place_review_state(app))) state->place_notes.insert_or_assign(id, changed);
  return start_review_build(app);
}

// Merges the current card's place into target: target's note survives and the current one is
// absorbed. Both ids must parse as place ids, and a plan that absorbs nothing ends the answer
// without a write.
tk::Task declare_same_place(App& app, const std::string& target) {
  if (auto task = answer_needs_root(app)) return std::move(*task);
  std::optional<CurrentPlace> current = current_place_note(app);
  if (!current) return {};
  PlaceReviewState* state = open_place_review_state(app);
  if (!is_same_as_target(*state, target)) return {};
  const PlaceNote target_note = state->place_notes.at(target);
  if (!parse_place_id(target) || !parse_place_id(current->id)) return {};
  const std::vector<PlaceNote> notes{target_note, current->note};
  const std::vector<std::string> absorbed{current->id};
  const FamilyTree& tree = *app.workspace()->tree;
  PlaceMergePlan plan = plan_place_merge(tree, notes, target, absorbed);
  if (plan.absorbed_ids.empty()) return {};
  // The undo material and the kept note are both taken from the plan before it is moved into the
  // write below.
  review_history::Changed undo = review_merge_undo(plan, tree, notes);
  PlaceNote kept = plan.note;
  auto [recorded, task] = record_place_decision(
      app, place_writes::Merge{{std::move(plan)}}, std::move(undo),
      lookup_text_with_args("places_review.said_same_as", {{"name", current->note.name}, {"target", target_note.name}}));
  if (!recorded) return std::move(task);
  if ((state = open_place_review_state(app))) {
    state->place_notes.insert_or_assign(target, std::move(kept));
    state->place_notes.erase(current->id);
  }
  return start_review_build(app);
}

// Answers a whole group at once; `first`, the id of its first record, picks the group. Every note
// found gets the parent's position and name, and all of them form one history entry, so one undo
// takes the group back.
tk::Task place_within_group(App& app, const std::string& first) {
  if (auto task = answer_needs_root(app)) return std::move(*task);
  PlaceReviewState* state = open_place_review_state(app);
  if (!state || state->building) return {};
  auto group = std::find_if(state->review.within.begin(), state->review.within.end(), [&](const WithinGroup& g) {
    return !g.records.empty() && g.records.front().id == first;
  });
  if (group == state->review.within.end()) return {};
  // Copied, since the group sits in the review's own list and the name is still needed while the
  // notes are changed and the notice is built.
  const Candidate parent = group->parent;
  std::vector<PlaceNote> before;
  std::uint64_t uses = 0;
  for (const Unplaced& record : group->records) {
    uses += record.uses;
    if (auto note = state->place_notes.find(record.id); note != state->place_notes.end()) before.push_back(note->second);
  }
  if (before.empty()) return {};
  std::vector<PlaceNote> changed = before;
  for (PlaceNote& note : changed) {
    set_review_note_coordinates(note, parent.lat, parent.lon, CoordSource::GeoNames);
    set_review_note_within(note, parent.name);
  }
  std::string notice = lookup_plural_text("places_review.said_within", changed.size(), {{"name", parent.name}});
  auto [recorded, task] = record_place_decision(app, place_writes::Notes{changed},
                                                review_history::Changed{std::move(before), {}, {}}, std::move(notice));
  if (!recorded) return std::move(task);
  if ((state = open_place_review_state(app))) {
    for (PlaceNote& note : changed) {
      forget_place(*state, note.id);
      // The key is copied out first because the note holding it is moved in the same call.
      std::string id = note.id;
      state->place_notes.insert_or_assign(std::move(id), std::move(note));
    }
    state->review.tally.on_map += uses;
    load_current_card(app);
  }
  return {};
}

tk::Task undo_last_decision(App& app) {
  if (auto task = answer_needs_root(app)) return std::move(*task);
  auto [taken, task] = take_back_last(app);
  if (taken == TakenBack::Failed) return std::move(task);
  if (taken == TakenBack::Nothing) return {};
  if (PlaceReviewState* state = open_place_review_state(app)) state->notice = lookup_text("places_review.said_undone");
  if (taken == TakenBack::Skip) {
    load_current_card(app);
    return {};
  }
  return start_review_build(app);
}

// Goes from the newest entry to the oldest, as a later decision may build on an earlier one. If A
// was placed and then merged into B, the merge is undone first, which brings A back as placed, and
// then the placing. A failure stops the loop with the entries not yet taken back still in the
// history.
tk::Task restore_all_decisions(App& app) {
  if (auto task = answer_needs_root(app)) return std::move(*task);
  for (;;) {
    auto [taken, task] = take_back_last(app);
    if (taken == TakenBack::Failed) return std::move(task);
    if (taken == TakenBack::Nothing) break;
  }
  if (PlaceReviewState* state = open_place_review_state(app)) {
    state->restore_asking = false;
    state->skipped.clear();
    state->notice = lookup_text("places_review.said_restored_all");
  }
  return start_review_build(app);
}

}  // namespace corvane::ui
