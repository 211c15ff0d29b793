#pragma once
// Outside edits applied note by note: a watcher batch of changed person,
// source and research notes patched into the open vault's graph where that
// cannot change a family, and a full reload asked for where it could.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gui/app/tree_event_batch.hpp"
#include "model/records.hpp"
#include "notes/relation_snapshot.hpp"
#include "tk/task.hpp"

namespace corvane::ui {

struct App;

// Applies the changed notes of a watcher batch (at most 64 events) to the
// open vault, in batch order, and returns one task per event: empty, or the
// full reload's for an event that asked for one (a batch asks at most once).
std::vector<tk::Task> refresh_changed_notes(App& app, const std::vector<TreeEvent>& events);

// --- Parts of the refresh, open to tests ------------------------------------

// Note title -> person id from the tree's note titles; a title that two
// persons share goes to the smaller id.
PersonTitleTable person_title_table(const FamilyTree& tree);

// The relations the graph holds for the person, normalised; empty for an
// unknown id.
RelationSnapshot graph_relation_snapshot(const FamilyTree& tree, const std::string& id);

// Whether the person note at `rel_path` (file stem `stem`) may not be
// patched in: its relations differ from the graph's, or some person's
// unresolved parent or spouse link names `stem`. A note that cannot be read
// again counts as unchanged in its relations. Reads the note; changes
// nothing.
bool person_note_needs_full_reload(const FamilyTree& tree, const std::filesystem::path& root,
                                   const std::string& id, std::string_view rel_path, std::string_view stem);

struct NoteRecordRef {
  NoteKind kind = NoteKind::Person;
  std::string id;
  bool operator==(const NoteRecordRef&) const = default;
};

// The record whose note lay at the vault-relative `rel_path`: a recorded
// note path first, else by the kind folder's rule; none when it was no
// record's.
std::optional<NoteRecordRef> find_removed_note_record(const FamilyTree& tree, std::string_view rel_path);

// The markdown files of vault folders, each listed once and kept in path
// order: one batch's moved-note searches share it.
class NoteFolderListings {
 public:
  const std::vector<std::filesystem::path>& files(const std::filesystem::path& folder);

 private:
  std::map<std::filesystem::path, std::vector<std::filesystem::path>> listed_;
};

// The vault-relative path ("/"-joined) of the first file, in path order,
// that bears one of the record's expected names and holds that record; none
// when no file does. Persons are looked for in the whole vault, sources in
// Sources/, research notes in Research/.
std::optional<std::string> find_moved_note(const FamilyTree& tree, const std::filesystem::path& root,
                                           const NoteRecordRef& record, NoteFolderListings& listings);

}  // namespace corvane::ui
