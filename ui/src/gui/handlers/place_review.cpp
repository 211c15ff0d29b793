/*
 * Runs the place review: it has a queue of open questions built in the background, shows it and
 * turns messages and keys into actions on it. The state sits in the workspace's overlay slot, so
 * code looks it up again after calls that may have emptied or refilled the slot.
 * start_review_build numbers each build and apply_review_build accepts only the latest, storing
 * the positions that are sure and building again until they change nothing. record_place_decision
 * adds a decision to the history only once it has been written.
 */
#include "gui/handlers/place_review.hpp"

#include <algorithm>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "gui/app/app.hpp"
#include "gui/app/status.hpp"
#include "gui/app/workspace.hpp"
#include "gui/app/place_comparison.hpp"
#include "gui/background/place_review_jobs.hpp"
#include "gui/handlers/place_merge.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "places/gazetteer.hpp"
#include "places/place_notes_scan.hpp"
#include "text.hpp"

namespace corvane::ui {

namespace {

namespace pr = place_review;


std::map<std::string, PlaceNote> read_place_note_map(const std::filesystem::path& root) {
  std::map<std::string, PlaceNote> notes;
  for (PlaceNote& note : read_place_notes(root)) {
    // A note without an id cannot be looked up and is left out; of two notes with the same id the
    // later one wins.
    if (note.id.empty()) continue;
    // The id is copied first, because the note is moved from in the same call that uses it as the
    // key.
    std::string id = note.id;
    notes.insert_or_assign(std::move(id), std::move(note));
  }
  return notes;
}


tk::Task apply_review_build(App& app, std::uint64_t asked, std::shared_ptr<const Review> queue) {
  PlaceReviewState* state = open_place_review_state(app);
  // Drops a result when the review was closed or a newer build was started since.
  if (!state || asked != state->request || !queue) return {};
  if (!queue->sure.empty()) {
    const std::filesystem::path root = app.workspace()->vault_root;
    if (!!place_writes_refused(app)) {
      // The building mark is cleared on this early exit, or the review would go on waiting for a
      // result. The state is looked up again because the check above was given the whole App.
      if (PlaceReviewState* still = open_place_review_state(app)) still->building = false;
      return {};
    }
    // A position the index refuses (a manual one) changes nothing; a build
    // whose every position is refused is shown as it is, or it would be
    // built again for ever.
    const Gazetteer& index = *app.workspace()->place_index;
    bool changes = false;
    for (const auto& [id, coord] : queue->sure) {
      auto entry = index.entries.find(id);
      // A position counts as a change if the index has no entry for the id or holds a different
      // coordinate. A manual coordinate, an invalid one or one already stored does not count, and
      // that is what ends the rebuilding.
      const bool manual = entry != index.entries.end() && entry->second.coord &&
                          entry->second.coord->source == CoordSource::Manual;
      if (!manual && coord_is_valid(coord.lat, coord.lon) &&
          (entry == index.entries.end() || entry->second.coord != std::optional<PlaceCoord>(coord)))
        changes = true;
    }
    // Taken before the index takes the positions: a pass of another process
    // begun since the look above would refuse their write only after it.
    if (changes) {
      std::optional<PassLock> held = take_pass_lock_or_refuse(app);
      // Without the lock nothing is stored and this queue is not shown; only the building mark is
      // taken off.
      if (!held) {
        if (PlaceReviewState* still = open_place_review_state(app)) still->building = false;
        return {};
      }
      Gazetteer& places = app.places_mut();
      for (const auto& [id, coord] : queue->sure) places.store_geocoded_coord(id, coord);
      // Views that depend on positions are brought up to date along with the index, before it is
      // saved under the lock.
      app.refresh_quality_audit();
      app.recompute_query_panes();
      persist_place_index(app, *held);
      // The lock covers the change and its saving, and is let go before the rest is rebuilt.
      held.reset();
      app.rebuild_place_state();
      if (PlaceReviewState* still = open_place_review_state(app)) still->place_notes = read_place_note_map(root);
      // The queue at hand was built from the old positions, so it is dropped and a new one is
      // asked for.
      return start_review_build(app);
    }
  }
  // Only the first result chooses the step: groups of the same place, else groups within another,
  // else the cards set at opening. Later builds leave the user where they are.
  if (state->first_build) {
    state->first_build = false;
    if (!queue->same.empty()) {
      state->step = ReviewStep::Same;
    } else if (!queue->within.empty()) {
      state->step = ReviewStep::Within;
    }
  }
  // Copied, because the queue is shared and read-only while the review keeps one of its own.
  state->review = *queue;
  state->building = false;
  // The loop runs over a copy, since unskip_place is given the state that owns the list. Skipped
  // places that the new queue no longer offers are taken off it.
  const std::vector<std::string> skipped = state->skipped;
  for (const std::string& id : skipped) {
    const bool offered = std::any_of(state->review.cards.begin(), state->review.cards.end(),
                                     [&](const Card& card) { return card.place.id == id; });
    if (!offered) unskip_place(*state, id);
  }
  // Comes last, so the card is chosen from the new queue and the adjusted skipped list.
  load_current_card(app);
  return {};
}

tk::Task fetch_online(App& app) {
  PlaceReviewState* state = open_place_review_state(app);
  if (!state) return {};
  const Card* card = current_card(*state);
  if (!card) return {};
  auto note = state->place_notes.find(card->place.id);
  if (note == state->place_notes.end()) return {};
  // Set only once a card and its note are found; the returns above would otherwise leave a search
  // marked as running that was never started.
  state->fetching = true;
  return spawn_web_place_search(
      note->second.name, note->second.region.value_or(""), note->second.country.value_or(""), current_language(),
      [id = card->place.id](std::shared_ptr<const std::vector<PlaceCandidate>> hits) {
        return place_review_message(pr::Online{id, std::move(hits)});
      });
}

void take_online_hits(App& app, const pr::Online& online) {
  PlaceReviewState* state = open_place_review_state(app);
  if (!state) return;
  const Card* card = current_card(*state);
  // An answer for a card the user has left is ignored. load_current_card has already cleared
  // `fetching`, and a search begun for the new card keeps its mark.
  if (!card || card->place.id != online.v0) return;
  state->fetching = false;
  // A null result and an empty list are treated alike: the user is told that nothing was found.
  const bool none = !online.v1 || online.v1->empty();
  if (none) {
    state->notice = lookup_text("places_review.said_nothing_online");
    state->online_hits.clear();
  } else {
    state->notice.reset();
    state->online_hits = *online.v1;
  }
  state->picked = 0;
}

// The key's answer as the action it stands for.
std::optional<PlaceReviewMsg> key_action(const pr::Key& key) {
  // The raw value is cast without a check; one that matches no case falls out of the switch and
  // gives no action.
  switch (static_cast<pr::ReviewAnswer>(key.v0)) {
    case pr::ReviewAnswer::Accept:
      return PlaceReviewMsg{pr::Accept{}};
    case pr::ReviewAnswer::Pick:
      // Keys 1 to 9 become offers 0 to 8, so key 3 picks offer 2. Whether that many offers exist
      // is tested when the pick is carried out.
      if (key.v1 < 1 || key.v1 > 9) return std::nullopt;
      return PlaceReviewMsg{pr::Pick{static_cast<std::size_t>(key.v1 - 1)}};
    case pr::ReviewAnswer::Online:
      return PlaceReviewMsg{pr::FetchOnline{}};
    case pr::ReviewAnswer::SameAs:
      return PlaceReviewMsg{pr::SameAsToggle{}};
    case pr::ReviewAnswer::Skip:
      return PlaceReviewMsg{pr::Skip{}};
    case pr::ReviewAnswer::OffMap:
      return PlaceReviewMsg{pr::OffMap{}};
    case pr::ReviewAnswer::Undo:
      return PlaceReviewMsg{pr::Undo{}};
  }
  return std::nullopt;
}

// Declared ahead because run_review_key calls it and it calls run_review_key. key_action does not
// produce a Key, so this goes only one level deep.
tk::Task run_review_action(App& app, const PlaceReviewMsg& msg);

// The group handed to a comparison that carries the review's count back.
tk::Task compare_review_group(App& app, const std::string& first) {
  PlaceReviewState* state = open_place_review_state(app);
  if (!state || state->building) return {};
  // A group is identified by the place id of its first record; if a newer queue no longer has it,
  // nothing opens.
  auto group = std::find_if(state->review.same.begin(), state->review.same.end(), [&](const SameGroup& g) {
    return !g.records.empty() && g.records.front().place.id == first;
  });
  if (group == state->review.same.end()) return {};
  // Name, ids and count are copied before the comparison opens, because it takes the review's slot
  // and the group may go with it.
  const std::string name = group->name;
  std::vector<std::string> ids;
  for (const SameRecord& record : group->records) ids.push_back(record.place.id);
  const std::uint64_t decisions = count_review_decisions(*state);
  tk::Task task = open_place_comparison(app, name, ids);
  VaultWorkspace* ws = app.workspace();
  // Opening can be declined, in which case the slot does not hold a comparison and there is
  // nothing to mark.
  if (ws && ws->overlay)
    if (auto* comparison = std::get_if<PlaceGroupReviewOverlay>(&*ws->overlay)) {
      comparison->state->from_review = true;
      comparison->state->review_decisions = decisions;
    }
  return task;
}

tk::Task run_review_key(App& app, const pr::Key& key) {
  PlaceReviewState* state = open_place_review_state(app);
  // Keys answer cards only. They are ignored during a build, while the same-as filter is open for
  // typing and while the restore question waits for its answer.
  if (!state || state->step != ReviewStep::Cards || state->building || state->same_as_filter ||
      state->restore_asking)
    return {};
  auto action = key_action(key);
  if (!action) return {};
  return run_review_action(app, *action);
}

tk::Task run_review_action(App& app, const PlaceReviewMsg& msg) {
  // The first branches hand over to functions that find the state themselves. The last one serves
  // small edits of the open review and looks the state up once for all of them.
  return std::visit(
      [&](const auto& a) -> tk::Task {
        using A = std::decay_t<decltype(a)>;
        if constexpr (std::is_same_v<A, pr::Open>) {
          return open_place_review(app);
        } else if constexpr (std::is_same_v<A, pr::Built>) {
          return apply_review_build(app, a.v0, a.v1);
        } else if constexpr (std::is_same_v<A, pr::Key>) {
          return run_review_key(app, a);
        } else if constexpr (std::is_same_v<A, pr::Accept>) {
          return accept_offer(app);
        } else if constexpr (std::is_same_v<A, pr::Skip>) {
          return skip_place(app);
        } else if constexpr (std::is_same_v<A, pr::Unskip>) {
          return unskip_to_queue(app, a.v0);
        } else if constexpr (std::is_same_v<A, pr::OffMap>) {
          return keep_off_map(app);
        } else if constexpr (std::is_same_v<A, pr::OnMap>) {
          return put_back_on_map(app, a.v0);
        } else if constexpr (std::is_same_v<A, pr::SameAs>) {
          return declare_same_place(app, a.v0);
        } else if constexpr (std::is_same_v<A, pr::WithinGroup>) {
          return place_within_group(app, a.v0);
        } else if constexpr (std::is_same_v<A, pr::Undo>) {
          return undo_last_decision(app);
        } else if constexpr (std::is_same_v<A, pr::RestoreAll>) {
          return restore_all_decisions(app);
        } else if constexpr (std::is_same_v<A, pr::FetchOnline>) {
          return fetch_online(app);
        } else if constexpr (std::is_same_v<A, pr::Online>) {
          take_online_hits(app, a);
          return {};
        } else if constexpr (std::is_same_v<A, pr::MergeGroup> || std::is_same_v<A, pr::MergeChains>) {
          if constexpr (std::is_same_v<A, pr::MergeGroup>) {
            return merge_review_groups(app, a.v0);
          } else {
            // No group named stands for all chains together, where the other branch names one
            // group.
            return merge_review_groups(app, std::nullopt);
          }
        } else if constexpr (std::is_same_v<A, pr::Compare>) {
          return compare_review_group(app, a.v0);
        } else {
          PlaceReviewState* state = open_place_review_state(app);
          if (!state) return {};
          if constexpr (std::is_same_v<A, pr::BuildFailed>) {
            // The failure of an older build must not end the wait for the one now running.
            if (a.v0 == state->request) state->building = false;
          } else if constexpr (std::is_same_v<A, pr::Step>) {
            state->step = a.v0;
            // A change of step closes the filter and both questions, so none of them reappears on
            // another step.
            state->same_as_filter.reset();
            state->restore_asking = false;
            state->merge_all_asking = false;
          } else if constexpr (std::is_same_v<A, pr::Pick>) {
            // An offer number past the end leaves the earlier pick in place.
            if (a.v0 < review_offers(*state).size()) state->picked = a.v0;
          } else if constexpr (std::is_same_v<A, pr::SameAsToggle>) {
            if (state->same_as_filter) {
              state->same_as_filter.reset();
              return {};
            }
            // An empty string means that the filter is open with nothing typed; an optional
            // without a value means that it is closed.
            state->same_as_filter = std::string();
            // Built at each opening from the notes held now, so the list does not lag behind
            // earlier decisions.
            state->same_as_index =
                std::make_shared<const std::vector<SameAsEntry>>(build_same_as_index(state->place_notes));
            return tk::Task::focus("review_same_as_input");
          } else if constexpr (std::is_same_v<A, pr::SameAsFilter>) {
            // Text that arrives after the filter was closed does not open it again.
            if (state->same_as_filter) state->same_as_filter = a.v0;
          } else if constexpr (std::is_same_v<A, pr::RestoreAsk>) {
            // The question is asked only when the history holds a written change, as otherwise
            // there is nothing to restore. It and the merge question switch each other off.
            state->restore_asking =
                std::any_of(state->history.begin(), state->history.end(), [](const ReviewHistoryEntry& e) {
                  return std::holds_alternative<review_history::Changed>(e);
                });
            state->merge_all_asking = false;
          } else if constexpr (std::is_same_v<A, pr::MergeChainsAsk>) {
            state->merge_all_asking = std::any_of(state->review.same.begin(), state->review.same.end(),
                                                  [](const SameGroup& g) { return g.chain; });
            state->restore_asking = false;
          } else if constexpr (std::is_same_v<A, pr::Cancel>) {
            state->restore_asking = false;
            state->merge_all_asking = false;
            state->same_as_filter.reset();
          }
          return {};
        }
      },
      msg.action);
}

}  // namespace

// The overlay owns the state, so the pointer holds only until the slot changes. Null means that no
// vault is open or that the review is not in front.
PlaceReviewState* open_place_review_state(App& app) {
  if (!app.vault_open()) return nullptr;
  VaultWorkspace* ws = app.workspace();
  if (!ws || !ws->overlay) return nullptr;
  auto* review = std::get_if<PlaceReviewOverlay>(&*ws->overlay);
  return review ? review->state.get() : nullptr;
}

tk::Task open_place_review(App& app) {
  RootOrTask root = vault_root_unless_migration_pending(app);
  if (auto* task = std::get_if<tk::Task>(&root)) return std::move(*task);
  // Both checks come before the slot is touched, so a refused opening leaves the present overlay
  // alone.
  if (!!place_writes_refused(app)) return {};
  auto state = std::make_shared<PlaceReviewState>();
  state->place_notes = read_place_note_map(std::get<std::filesystem::path>(root));
  state->first_build = true;
  state->step = ReviewStep::Cards;
  app.workspace()->overlay = PlaceReviewOverlay{std::move(state)};
  std::vector<tk::Task> tasks;
  tasks.push_back(tk::Task::unfocus());
  // Must follow the filling of the slot, because start_review_build finds its state there.
  tasks.push_back(start_review_build(app));
  return tk::Task::batch(std::move(tasks));
}

tk::Task start_review_build(App& app) {
  PlaceReviewState* state = open_place_review_state(app);
  if (!state) return {};
  // If build 4 is still running when 5 is asked for, the result numbered 4 no longer matches and
  // is dropped.
  state->request += 1;
  state->building = true;
  // The job gets a snapshot of the model and its own copy of the index, so later changes to the
  // workspace's index do not reach it.
  return spawn_review_build(app.vault_model_shared_snapshot(),
                            std::make_shared<const Gazetteer>(*app.workspace()->place_index), state->request);
}

void load_current_card(App& app) {
  PlaceReviewState* state = open_place_review_state(app);
  if (!state) return;
  // What belongs to the previous card is cleared before the new one is looked for, so nothing of
  // it remains when no card is left.
  state->picked = 0;
  state->online_hits.clear();
  state->fetching = false;
  state->same_as_filter.reset();
  state->people.clear();
  const Card* card = current_card(*state);
  if (!card) return;
  const VaultWorkspace& ws = *app.workspace();
  state->people = find_place_references(*ws.tree, *ws.place_index, card->place.id);
  sort_place_references_by_person(*ws.tree, state->people);
}

void label_review_snapshot(App& app, std::uint64_t decisions) {
  // Zero decisions, or autocommit switched off, leave a pending message as it is.
  if (decisions != 0 && app.autocommit) app.pending_commit_message = review_snapshot_label(decisions);
}

std::pair<bool, tk::Task> record_place_decision(App& app, PlaceWrites request, ReviewHistoryEntry entry,
                                                std::string notice) {
  const PlaceReviewState* before = open_place_review_state(app);
  // Counted before the write, so that a failed one is labelled with the earlier decisions and not
  // with this one.
  const std::uint64_t count = before ? count_review_decisions(*before) : 0;
  PlaceWriteOutcome outcome = apply_place_writes(app, std::move(request), std::nullopt);
  // A refusal changes nothing in the review, and false tells the caller that the decision was not
  // made.
  if (std::holds_alternative<place_write_outcome::Refused>(outcome)) return {false, {}};
  if (auto* failed = std::get_if<place_write_outcome::Failed>(&outcome)) {
    label_review_snapshot(app, count);
    return {false, std::move(failed->task)};
  }
  // Looked up again after the write. If the review is gone by then, the decision still counts as
  // written, but there is no history to add it to.
  if (PlaceReviewState* state = open_place_review_state(app)) {
    // The write reports what stood there before, and a Changed entry keeps it. It is filled in
    // here because it is known only after the write.
    if (auto* changed = std::get_if<review_history::Changed>(&entry))
      changed->exact = std::move(std::get<place_write_outcome::Written>(outcome).before);
    state->history.push_back(std::move(entry));
    state->notice = std::move(notice);
    state->restore_asking = false;
  }
  return {true, {}};
}

HandlerOutcome handle_place_review_message(App& app, Message message) {
  const auto* review = message.get_if<m::PlaceReview>();
  if (!review) return HandlerOutcome::pass(std::move(message));
  // A message without an action is consumed, since no other handler could use it.
  if (!review->v0) return HandlerOutcome::consumed();
  return HandlerOutcome::consumed(run_review_action(app, *review->v0));
}

}  // namespace corvane::ui
