#pragma once
// The one writer of the window's place decisions: every change of place
// notes the window makes (review answers and their undo, merges, keeping
// records apart, new place notes, removals) is one request here. The
// request is applied to the graph and the place index, then written as
// one transaction with the person notes whose links moved and the index's
// notes: every note ends wholly old or wholly new, and a failure puts the
// vault back and reloads it.
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include "edit/note_writes.hpp"
#include "notes/note_parsers.hpp"
#include "places/merge.hpp"
#include "places/person_place_refs.hpp"
#include "places/place_references.hpp"
#include "tk/task.hpp"

namespace corvane {
class PassLock;
struct PlaceDecisionWriteResult;
}

namespace corvane::ui {

struct App;
struct StatusLine;

namespace place_writes {
// New place notes (ids not given yet) and the references to link to them.
struct Materialize {
  std::vector<PlaceNote> notes;
  std::vector<PlaceRefLink> links;
};
struct Merge {
  std::vector<PlaceMergePlan> plans;
};
// Notes written as they are.
struct Notes {
  std::vector<PlaceNote> notes;
};
struct Remove {
  std::vector<std::string> ids;
};
// Notes as they were before an earlier write, and the references with the
// place ids they had then (an empty id unlinks); `exact` holds the notes'
// bytes from that write (Written::before), put back as they were.
struct Restore {
  std::vector<PlaceNote> notes;
  std::vector<PlaceRefLink> links;
  std::vector<NoteWriteJournal::Kept> exact;
};
}  // namespace place_writes

using PlaceWrites =
    std::variant<place_writes::Materialize, place_writes::Merge, place_writes::Notes, place_writes::Remove,
                 place_writes::Restore>;

namespace place_write_outcome {
struct Refused {};
// The failure is on the status line; the caller returns the task (the reload).
struct Failed {
  tk::Task task;
};
struct Written {
  std::vector<std::string> new_ids;  // Materialize: the new notes' ids, in order
  // The place notes the write changed, as they were: an exact undo's bytes.
  std::vector<NoteWriteJournal::Kept> before;
};
}  // namespace place_write_outcome

using PlaceWriteOutcome =
    std::variant<place_write_outcome::Refused, place_write_outcome::Failed, place_write_outcome::Written>;

// The busy guards every place decision checks, in order: an import
// running, no vault open (nothing shown), a geocoding run active; true
// when one stops it (its reason is on the status line).
bool place_writes_refused(App& app);

// The citing person's sort key of a place reference: surname (else maiden
// name) trimmed, given name as stored, the id; an owner that is no person
// sorts with empty names.
std::tuple<std::string, std::string, std::string> place_reference_person_key(const FamilyTree& tree,
                                                                             const std::string& id);
// The references sorted stably by that key.
void sort_place_references_by_person(const FamilyTree& tree, std::vector<PlaceReference>& refs);

// The persons whose notes hold the sites: a person's id, both partners of
// a union; a union that is not found adds nothing.
void collect_site_owners(const FamilyTree& tree, const std::vector<PlaceRefSite>& sites, std::set<std::string>& owners);

PlaceWriteOutcome apply_place_writes(App& app, PlaceWrites request, std::optional<std::string> commit_message);
// The status line of a failed write: the note that failed and why, then
// "Nothing was changed." or the notes the put-back could not restore.
StatusLine place_write_failure_line(const PlaceDecisionWriteResult& result);

// The index's notes written after a change of the index alone (geocoding,
// an import of places): removes only notes of `left_keys`. A failure stays
// on the status line; the index keeps its state in memory. `held` is the
// pass lock the caller took before the index changed in memory
// (take_pass_lock_or_refuse), so no pass of another process can begin
// between the change and its write.
void persist_place_index(App& app, const PassLock& held, const std::set<std::string>& left_keys = {});

}  // namespace corvane::ui
