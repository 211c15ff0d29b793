#pragma once
// The disk half of deleting a person: the relatives' and research notes
// that lose the person are rewritten, the person's own note is removed and
// the change is committed. The note writes are one unit: when any fails,
// the notes already rewritten get their earlier text back and the person's
// note stays; a kill between two of them is undone at the next open (the
// pass journal).
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "edit/note_writes.hpp"
#include "gui/app/messages/types.hpp"
#include "model/records.hpp"
#include "notes/titles.hpp"
#include "vault/write_registry.hpp"

namespace corvane {
struct DeletionPlan;
}

namespace corvane::ui {

// One person note as it will be written: the record, its title, its
// relation lists and where it lies, with what the graph knew of its file.
using PersonNoteWrite = PreparedPersonNote;

// One research note as it will be written.
struct ResearchNoteWrite {
  ResearchNote note;
  std::string rel_path;
  LoadedNoteState loaded;
};

// The notes of one state of the graph (before or after the deletion).
struct DeletionRendering {
  std::vector<PersonNoteWrite> persons;
  std::vector<ResearchNoteWrite> research;
  // Person id -> note title, as the links in the notes name persons.
  TitleMap titles;
};

// The persons of `changed` that `tree` holds, rendered from the tree's own
// records (ids it does not hold are skipped).
std::vector<PersonNoteWrite> collect_person_note_writes(const std::vector<Person>& changed, const FamilyTree& tree,
                                                        const TitleMap& titles, const SourceLinkNames& links);
// The same for research notes.
std::vector<ResearchNoteWrite> collect_research_note_writes(const std::vector<ResearchNote>& changed,
                                                            const FamilyTree& tree);
// Both lists and the title map for the notes the plan changes, from `tree`.
DeletionRendering render_deletion_notes(const DeletionPlan& plan, const FamilyTree& tree,
                                        const SourceLinkNames& links);

struct PersonDeletionInput {
  VaultWriteSession session;
  std::filesystem::path vault_root;
  DeletionRendering after;
  DeletionRendering before;
  SourceLinkNames source_links;
  std::string person_note_path;
  std::string person_id;
};

// A deletion that landed, and the commit that did not complete, if any.
struct DeletionLanded {
  std::optional<std::string> history_error;
};

// Runs the writes, the rollback on failure and the commit ("Delete <id>"):
// the deletion landed (a failed commit does not undo it), or the summary
// of the failures. The write session ends before it returns (also when it
// throws).
Res<DeletionLanded> person_deletion_job(PersonDeletionInput input);

}  // namespace corvane::ui
