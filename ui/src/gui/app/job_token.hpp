#pragma once
// The ticket of a view's background job and the slot that issues it. The
// token names the slot (by its process-unique key), the slot's generation at
// the start and the data revision the job computed from; a result whose
// token no longer matches its slot is stale and is dropped on arrival.
#include <chrono>
#include <cstdint>
#include <optional>
#include <utility>

#include "gui/app/clock.hpp"
#include "gui/app/messages/define.hpp"
#include "gui/app/messages/types.hpp"
#include "gui/app/revision.hpp"

namespace corvane::ui {

CV_REC_N(JobToken, (Index, slot), (Index, generation), (Revision, tree))

// A fresh slot key from the process-wide counter (the first is 1), so a
// token can only ever match the slot that issued it, even when several
// slots (one per open tab, one per query pane) take the same message kind.
std::uint64_t next_job_slot_key();

// How long a slot without a result waits after a failed run before it is
// due again: 2 s, doubled per further failure, at most 60 s. A job that
// throws on every run would otherwise run again after every message (mouse
// moves included), each run logging a warning.
std::chrono::milliseconds job_retry_delay(std::uint32_t failures);

// The bookkeeping of one slot, whatever its result type: the job starters
// work on this part alone.
struct JobSlotState {
  std::uint64_t generation = 0;
  // While set, the slot waits for the job holding `token`.
  bool running = false;
  // The kept result no longer fits (the graph, a filter or an option
  // changed); the next pass starts the job again.
  bool dirty = false;
  // The last run did not complete; informs the view only.
  bool failed = false;
  JobToken token{};
  // A run that reset() or store_now() turned away while it was still on its
  // way. Jobs cannot be stopped, so no new run begins until its message has
  // come back (and been dropped): one run per slot in flight, however often
  // the inputs change.
  std::optional<JobToken> retired;
  // Failed runs in a row, and the moment a slot without a result may run
  // again after the last of them.
  std::uint32_t failures = 0;
  std::optional<Instant> retry_at;
  std::uint64_t key = next_job_slot_key();

  // The slot rule: a job may start when none of this slot's runs is in
  // flight, the result is missing or dirty, and no retry delay holds it.
  bool is_due(bool has_result, Instant now) const {
    if (running || retired) return false;
    if (!dirty && has_result) return false;
    return !retry_at || now >= *retry_at;
  }

  // Starts a run computed from `revision`; the kept result and the failed
  // flag stay until the run answers.
  JobToken begin(Revision revision) {
    ++generation;
    running = true;
    token = JobToken{key, generation, revision};
    dirty = false;
    return token;
  }

  bool waits_for(const JobToken& t) const { return running && token == t; }

  // The answer of the turned-away run: consumed, the slot may run again.
  bool settle_retired(const JobToken& t) {
    if (!retired || *retired != t) return false;
    retired.reset();
    return true;
  }

  // The inputs changed: due again at once, whatever delay a failure set.
  void mark_dirty() {
    dirty = true;
    retry_at.reset();
  }

 protected:
  void retire_running() {
    if (running) retired = token;
    running = false;
  }
  void succeeded() {
    failed = false;
    failures = 0;
    retry_at.reset();
  }
};

// A job slot with its last result, kept while a new run is in progress so
// the view can go on showing it.
template <class Result>
struct JobSlot : JobSlotState {
  std::optional<Result> result;

  bool is_due(Instant now) const { return JobSlotState::is_due(result.has_value(), now); }

  // A result coming back. Only the run the slot waits for is taken; one
  // computed from an older graph leaves the slot idle and dirty instead of
  // replacing what is kept. True when the value was stored.
  bool accept(const JobToken& t, Result value, Revision current) {
    if (settle_retired(t)) return false;
    if (!waits_for(t)) return false;
    running = false;
    if (t.tree != current) {
      mark_dirty();
      return false;
    }
    result = std::move(value);
    succeeded();
    return true;
  }

  // A run that did not complete: the slot goes idle and keeps its result.
  // Without a result it waits job_retry_delay before it is due again.
  // False (and nothing changes) for a token it does not wait for.
  bool fail(const JobToken& t, Instant now) {
    if (settle_retired(t)) return false;
    if (!waits_for(t)) return false;
    running = false;
    failed = true;
    ++failures;
    if (!result) retry_at = now + job_retry_delay(failures);
    return true;
  }

  // Forgets the result; a run still going is turned away (see `retired`).
  void reset() {
    ++generation;
    retire_running();
    dirty = false;
    succeeded();
    result.reset();
  }

  // A result made at once on the GUI thread; a run still going is turned
  // away as by reset().
  void store_now(Result value) {
    ++generation;
    retire_running();
    dirty = false;
    succeeded();
    result = std::move(value);
  }
};

}  // namespace corvane::ui
