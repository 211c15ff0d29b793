#pragma once
// The one write of a place decision: the changed place notes, the person
// notes whose place links changed and the index's notes of the entries the
// decision changed or removed (no other note is read or rewritten), as one
// transaction. Every note it touches ends wholly old or wholly new: the
// first failure, or a note changed on disk since it was loaded, puts every
// note written so far back as it was. A success is committed to the
// history when a message is given; notes that could not be put back are
// committed at once under their own message, so one revert brings the old
// state back. The caller has already changed the graph and the index.
#include <cstddef>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "edit/note_writes.hpp"
#include "model/records.hpp"
#include "notes/note_parsers.hpp"
#include "vault/git.hpp"
#include "vault/write_registry.hpp"

namespace corvane {

class Gazetteer;
class PassLock;

struct PlaceDecisionBatch {
  std::vector<PlaceNote> notes;    // place notes to write, in order
  std::set<std::string> owners;    // persons whose notes are written, in id order
  std::set<std::string> left_keys;  // index keys that left the index (merged away, removed)
  // Notes put back byte for byte (an undo: comments and key order return);
  // a note of `notes` at one of these paths is not rendered over it.
  std::vector<NoteWriteJournal::Kept> exact;
};

struct PlaceDecisionCommit {
  std::optional<std::string> message;  // the success's commit; none: no commit
  // The message of the commit that keeps the notes a put-back missed,
  // given their count.
  std::function<std::string(std::size_t)> interrupted;
};

struct PlaceDecisionWriteResult {
  bool written = false;
  // The first note that failed or changed on disk, and why ("IO error: ...").
  std::string failed_note;
  std::string error;
  // Vault-relative notes that keep their new text after the put-back.
  std::vector<std::string> not_restored;
  // Persons whose notes were written, in id order.
  std::vector<std::string> written_persons;
  // Every note the write changed, as it was before: what an exact undo
  // puts back.
  std::vector<NoteWriteJournal::Kept> before;
  // The commit that failed (git being absent is no failure); logged.
  std::optional<GitError> commit_error;
};

// `tree` holds the persons as they are to be written, with the stamps of
// their notes as loaded; `index` is the place index after the decision.
// `held`: the vault's pass lock, taken by the caller before the decision
// changed the graph (else the write takes it, and may be refused).
PlaceDecisionWriteResult write_place_decisions(VaultWriteSession& session, const FamilyTree& tree,
                                               const Gazetteer& index, const PlaceDecisionBatch& batch,
                                               const PlaceDecisionCommit& commit, const PassLock* held = nullptr);

// Hands the history commit's result on; a failure other than git being
// absent is logged as a warning first.
GitResult<bool> log_failed_place_commit(GitResult<bool> result);

}  // namespace corvane
