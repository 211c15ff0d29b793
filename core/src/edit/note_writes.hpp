#pragma once
// The guarded write and removal of single notes, the batch writers built on
// them, the place-note renderer and the joining of citation texts.
//
// Every note write or removal takes one process-wide lock for that note and
// the vault folder's lock across processes. A write session begun later wins
// over one begun earlier, note by note, and a note that was changed on disk
// after the caller loaded it is reported as a conflict instead of being
// overwritten or removed. Every caller states what it loaded.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "notes/links.hpp"
#include "notes/note_file.hpp"
#include "notes/note_parsers.hpp"
#include "notes/person_frontmatter.hpp"
#include "notes/source_frontmatter.hpp"
#include "model/records.hpp"
#include "result.hpp"
#include "vault/write_registry.hpp"

namespace corvane {

// What a renderer receives besides its own record.
using NoteWriterContext = NoteWriteTarget;

// Modification time and, when known, size of a note file.
struct NoteDiskStamp {
  FileTime mtime{};
  std::optional<std::uintmax_t> size;
  // Sizes count only when both sides know theirs.
  bool matches(const NoteDiskStamp& other) const;
};

// The stamp of the file at `full_path`, or nothing when there is none.
std::optional<NoteDiskStamp> note_disk_stamp(const std::filesystem::path& full_path);

// What the caller knew of a note's file when it loaded the note. Unchecked
// compares nothing: only for a caller that says why (a brand-new note).
struct LoadedNoteState {
  enum class Kind : std::uint8_t { Unchecked, Absent, Present };
  Kind kind = Kind::Unchecked;
  NoteDiskStamp stamp;

  static LoadedNoteState unchecked() { return {}; }
  static LoadedNoteState absent() { return {Kind::Absent, {}}; }
  static LoadedNoteState present(NoteDiskStamp stamp) { return {Kind::Present, stamp}; }
  // Present with the file's current stamp, Absent when there is no file.
  static LoadedNoteState of_file(const std::filesystem::path& full_path);
};

struct WrittenNote {
  std::string id;
  std::string label;
  std::string rel_path;
  bool operator==(const WrittenNote&) const = default;
};

struct NoteWriteFailure {
  std::string label;
  std::string message;
  bool operator==(const NoteWriteFailure&) const = default;
};

struct NoteWriteOutcome {
  std::vector<WrittenNote> written;
  std::vector<WrittenNote> unchanged;
  std::vector<std::string> removed;
  std::vector<std::string> already_absent;
  std::vector<std::string> skipped;
  std::vector<NoteWriteFailure> failed;
  // Notes left alone because their file changed on disk after they were loaded.
  std::vector<WrittenNote> conflicts;
  bool operator==(const NoteWriteOutcome&) const = default;
};

inline constexpr std::string_view kEmptyNotePathMessage = "empty note path (rel unresolved at submission)";
inline constexpr std::string_view kUnsafeNotePathMessage = "note path leaves the vault: {}";
inline constexpr std::string_view kNoteConflictMessage =
    "{} was changed on disk after it was loaded and was not overwritten";

// The notes one write changed, each as it was before the write first
// wrote or removed it: a session that carries one (`VaultWriteSession::
// journal`) has every note it touches kept here first, so that a write of
// many notes can end with each of them wholly old or wholly new.
class NoteWriteJournal {
 public:
  // Called after a note's old state is kept and before the note is changed
  // (tests make a step fail here); a failure is that note's failure and
  // the note is left as it is.
  std::function<Status(std::string_view rel_path)> before_change;

  // Keeps the note's bytes, or that it had none, unless kept already. A
  // note that is there but cannot be read fails: it could not be put back.
  Status remember(const std::filesystem::path& root, std::string_view rel_path);
  // Puts back every kept note that no longer holds its kept bytes, through
  // the atomic write and with the mode the note had (a note that was
  // absent is removed), the last changed first, each as the program's own
  // write. A note that still holds its bytes (its write was refused, or
  // never came) is not touched. Gives the vault-relative paths it could
  // not put back.
  std::vector<std::string> roll_back(const VaultWriteSession& session) const;
  // The kept notes' paths, in the order they were first changed.
  std::vector<std::string> notes() const;
  bool empty() const { return kept_.empty(); }

  struct Kept {
    std::string rel;
    std::optional<std::string> bytes;  // none: there was no note
    bool operator==(const Kept&) const = default;
  };
  const std::vector<Kept>& kept() const { return kept_; }

 private:
  std::vector<Kept> kept_;
  std::set<std::string> known_;
  // Each kept note's permissions, put back with its bytes.
  std::map<std::string, std::filesystem::perms> modes_;
};

using NoteRenderer = std::function<NoteWriteResult(const NoteWriterContext& context, std::string_view rel_path)>;

// `root` joined with `rel_path` when the path is safe to write or remove:
// relative, without root, drive, empty, "." or ".." components, and its
// folder (links resolved) lies inside the vault.
std::optional<std::filesystem::path> checked_note_path(const std::filesystem::path& root, std::string_view rel_path);

void write_note_guarded(const VaultWriteSession& session, std::string_view rel_path, std::string_view id,
                        std::string_view label, const NoteRenderer& renderer, NoteWriteOutcome& outcome,
                        const LoadedNoteState& loaded);

void remove_vault_note_file(const VaultWriteSession& session, std::string_view rel_path, NoteWriteOutcome& outcome,
                            const LoadedNoteState& loaded);

// The stamp `tree` recorded when it loaded the note of `id` (its person,
// source or research `*_mtimes` entry). A record without one was not read
// from a file: a brand-new note, written unchecked.
LoadedNoteState loaded_note_state(const FamilyTree& tree, NoteKind kind, const std::string& id);

// Whether the guarded write of `rel_path` would find the note changed on
// disk since `loaded` (and since this process last wrote it): what a
// change of many notes asks of each before it writes the first.
bool note_changed_on_disk(const VaultWriteSession& session, std::string_view rel_path, const LoadedNoteState& loaded);

// The modification time this process left on the note at `rel_path` with
// its last write, else the file's own; nothing when there is no file. What
// the program records as read of a note it wrote: a later guarded write
// compares the file against it.
std::optional<FileTime> note_time_left(const std::filesystem::path& root, std::string_view rel_path);

// Paths to stage for the history: written, then removed, then already absent.
std::vector<std::string> note_write_report_paths(const NoteWriteOutcome& outcome);
void merge_note_write_reports(NoteWriteOutcome& target, NoteWriteOutcome added);
// Failures, then conflicts (each worded as a failure of its note): every
// note that did not end up as the caller asked.
std::vector<NoteWriteFailure> note_write_failures(const NoteWriteOutcome& outcome);
// Failures and conflicts as one error; success when there are none.
Status note_write_report_error(NoteWriteOutcome outcome);
std::optional<std::string> summarize_write_failures(const std::vector<NoteWriteFailure>& failures);

// ---------------------------------------------------------------------------
// Batch writers.

struct PreparedPersonNote {
  Person person;
  std::string title;
  PersonRelationLists relations;
  std::string rel_path;
  LoadedNoteState loaded;
};

struct PreparedSourceNote {
  Source source;
  std::string rel_path;
  LoadedNoteState loaded;
};

NoteWriteOutcome write_note_batch_persons(const VaultWriteSession& session, const std::vector<PreparedPersonNote>& notes,
                                          const SourceLinkNames& source_names);
NoteWriteOutcome write_note_batch_sources(const VaultWriteSession& session, const std::vector<PreparedSourceNote>& notes);
// The one source note of `source_id`; nothing when the tree has no such source.
NoteWriteOutcome write_note_batch_sources_capture(const VaultWriteSession& session, const FamilyTree& tree,
                                                  const std::string& source_id);
// The one research note of `research_id`, its persons and found sources
// linked by the tree's note titles and source link names; nothing when the
// tree has no such note. `loaded` is what the caller knew of the file
// before it changed the record (loaded_note_state, taken beforehand).
NoteWriteOutcome write_note_batch_research(const VaultWriteSession& session, const FamilyTree& tree,
                                           const std::string& research_id, const LoadedNoteState& loaded);
// One person's note with freshly computed title and relation lists.
NoteWriteOutcome write_note_batch_persons_relations(const VaultWriteSession& session, const FamilyTree& tree,
                                                    const Person& person);
// Person notes ready to write for `persons`, titled and linked against `tree`
// (which already holds the new records); the loaded stamps come from the tree.
std::vector<PreparedPersonNote> prepare_person_notes(const FamilyTree& tree, const std::vector<Person>& persons);
// `rel`: the vault-relative file the note was read from; empty for a new
// note, which goes to "Places/<place_note_file_name>".
NoteWriteOutcome write_note_batch_places(const VaultWriteSession& session, const PlaceNote& place,
                                         const LoadedNoteState& loaded, std::string_view rel = {});

// The renderer of place notes.
NoteWriteResult write_place_note(const NoteWriterContext& context, const PlaceNote& place, std::string_view rel_path);
// The whole text of a place note, or the YAML writer's error.
NoteTextResult render_place_note(const PlaceNote& place);

// Joins the pieces of a citation line with `separator`; after a piece that
// already ends in punctuation only a space is put.
std::string join_citation_parts(const std::vector<std::string>& pieces, std::string_view separator);

}  // namespace corvane
