#pragma once
// The ticket of a view's background job and the slot that issues it. The
// token names the slot (by its process-unique key), the slot's generation at
// the start and the data revision the job computed from; a result whose
// token no longer matches its slot is stale and is dropped on arrival.
#include <cstdint>
#include <optional>
#include <utility>

#include "gui/app/messages/define.hpp"
#include "gui/app/messages/types.hpp"
#include "gui/app/revision.hpp"

namespace corvane::ui {

CV_REC_N(JobToken, (Index, slot), (Index, generation), (Revision, tree))

// A fresh slot key from the process-wide counter (the first is 1), so a
// token can only ever match the slot that issued it, even when several
// slots (one per open tab, one per query pane) take the same message kind.
std::uint64_t next_job_slot_key();

// The bookkeeping of one slot, whatever its result type: the job starters
// work on this part alone.
struct JobSlotState {
  std::uint64_t generation = 0;
  // While set, the slot waits for the job holding `token`.
  bool running = false;
  // The kept result no longer fits (the graph, a filter or an option
  // changed); the next pass starts the job again.
  bool stale = false;
  // The last run did not complete; informs the view only.
  bool failed = false;
  JobToken token{};
  std::uint64_t key = next_job_slot_key();

  // The slot rule: a job may start when none runs and the result is missing
  // or stale.
  bool is_due(bool has_result) const { return !running && (stale || !has_result); }

  // Starts a run computed from `revision`; the kept result and the failed
  // flag stay until the run answers.
  JobToken begin(Revision revision) {
    ++generation;
    running = true;
    token = JobToken{key, generation, revision};
    stale = false;
    return token;
  }

  bool waits_for(const JobToken& t) const { return running && token == t; }

  void mark_stale() { stale = true; }

  // A run that did not complete: the slot goes idle and keeps its result.
  // False (and nothing changes) for a token it does not wait for.
  bool fail(const JobToken& t) {
    if (!waits_for(t)) return false;
    running = false;
    failed = true;
    return true;
  }
};

// A job slot with its last result, kept while a new run is in progress so
// the view can go on showing it.
template <class Result>
struct JobSlot : JobSlotState {
  std::optional<Result> result;

  bool is_due() const { return JobSlotState::is_due(result.has_value()); }

  // A result coming back. Only the run the slot waits for is taken; one
  // computed from an older graph leaves the slot idle and stale instead of
  // replacing what is kept. True when the value was stored.
  bool accept(const JobToken& t, Result value, Revision current) {
    if (!waits_for(t)) return false;
    running = false;
    if (t.tree != current) {
      stale = true;
      return false;
    }
    result = std::move(value);
    failed = false;
    return true;
  }

  // Forgets the result; a run still going finds the slot idle and its
  // answer is dropped.
  void reset() {
    ++generation;
    running = false;
    stale = false;
    failed = false;
    result.reset();
  }

  // A result made at once on the GUI thread; a run still going becomes stale
  // as after a reset.
  void store_now(Result value) {
    ++generation;
    running = false;
    stale = false;
    failed = false;
    result = std::move(value);
  }
};

}  // namespace corvane::ui
