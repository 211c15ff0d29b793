#include "places/place_decision_writes.hpp"

#include <fmt/format.h>

#include "edit/journaled_note_writes.hpp"
#include "edit/note_writes.hpp"
#include "files.hpp"
#include "logging.hpp"
#include "model/place_name_key.hpp"
#include "notes/list_order.hpp"
#include "notes/note_file.hpp"
#include "notes/note_paths.hpp"
#include "notes/title.hpp"
#include "places/gazetteer.hpp"
#include "places/place_index_notes.hpp"
#include "places/place_notes_scan.hpp"
#include "platform/file_ops.hpp"
#include "text.hpp"
#include "vault/git_commit.hpp"

namespace corvane {

namespace {

constexpr const char* kPlaceDecisionLog = "corvane_core::places::decisions";
constexpr const char* kPlaceDecisionGitLog = "corvane_core::vault::git";

// The first note that did not end as asked, with its reason.
bool first_place_decision_failure(const NoteWriteOutcome& outcome, PlaceDecisionWriteResult& result) {
  std::vector<NoteWriteFailure> failures = note_write_failures(outcome);
  if (failures.empty()) return false;
  result.failed_note = failures.front().label;
  result.error = failures.front().message;
  return true;
}

}  // namespace

GitResult<bool> log_failed_place_commit(GitResult<bool> result) {
  if (!result && result.error().kind != GitErrorKind::NotFound)
    LOG_WARN(kPlaceDecisionGitLog, "git (place change) did not complete: {}", result.error().display());
  return result;
}

PlaceDecisionWriteResult write_place_decisions(VaultWriteSession& session, const FamilyTree& tree,
                                               const Gazetteer& index, const PlaceDecisionBatch& batch,
                                               const PlaceDecisionCommit& commit, const PassLock* held) {
  PlaceDecisionWriteResult result;
  // The pass journal on disk keeps a copy of every note before its first
  // change (or notes it as new), so a kill half way is undone, or once every
  // note is written, completed, at the next open; the journal in memory
  // puts the notes back after a failure here.
  auto pass = JournaledNoteWrites::begin(session, "place-change", commit.message.value_or(std::string()), held);
  if (!pass) {
    result.failed_note = kPlacesFolder;
    result.error = pass.error().message;
    return result;
  }
  JournaledNoteWrites& writes = **pass;
  NoteWriteJournal& journal = writes.journal();

  bool failed = false;
  // Notes put back as they were, byte for byte.
  std::set<std::string> exact_paths;
  for (const NoteWriteJournal::Kept& kept : batch.exact) {
    exact_paths.insert(kept.rel);
    if (failed) continue;
    NoteWriteOutcome outcome;
    if (kept.bytes) {
      write_note_guarded(
          session, kept.rel, kept.rel, kept.rel,
          [&](const NoteWriterContext& context, std::string_view rel) {
            return write_note_if_changed(context.root / std::filesystem::path(std::string(rel)), *kept.bytes,
                                         context.skip_flush);
          },
          outcome, LoadedNoteState::unchecked());
    } else {
      remove_vault_note_file(session, kept.rel, outcome, LoadedNoteState::unchecked());
    }
    failed = first_place_decision_failure(outcome, result);
  }
  // Place notes, each as the decision has it, into the file it is read
  // from: a second file of one id would be a duplicate at the next load.
  // The index names that file; only a note not found there (moved on disk,
  // or new) costs a scan of every place note, one for them all. A note on
  // disk nowhere goes to a file of its own, never over another's.
  std::optional<std::unordered_map<std::string, std::string>> scanned_files;
  auto note_file = [&](const PlaceNote& note) -> std::optional<std::string> {
    if (note.id.empty()) return std::nullopt;
    if (auto found = find_place_note_at_recorded_path(index, session.root, note.id)) return found->relative_path;
    if (!scanned_files) scanned_files = place_note_files(scan_place_notes(session.root));
    auto found = scanned_files->find(note.id);
    if (found == scanned_files->end()) return std::nullopt;
    return found->second;
  };
  for (const PlaceNote& note : batch.notes) {
    if (failed) break;
    const std::optional<std::string> on_disk = note_file(note);
    const std::string rel = on_disk ? *on_disk : new_place_note_rel_path(note);
    if (exact_paths.contains(rel)) continue;
    NoteWriteOutcome outcome = write_note_batch_places(
        session, note, on_disk ? LoadedNoteState::unchecked() : LoadedNoteState::absent(), rel);
    failed = first_place_decision_failure(outcome, result);
  }
  // Then the persons whose references moved; a note changed on disk since
  // it was loaded fails the whole write instead of citing a deleted place.
  std::vector<std::string> persons;
  if (!failed) {
    // Titled against the whole tree once: one note at a time would title
    // every person again for each note (a merge of a thousand references
    // took minutes).
    std::vector<Person> owners;
    for (const std::string& id : batch.owners)
      if (auto person = tree.persons.find(id); person != tree.persons.end()) owners.push_back(person->second);
    const std::vector<PreparedPersonNote> prepared = prepare_person_notes(tree, owners);
    const SourceLinkNames links = source_link_names(tree);
    for (PreparedPersonNote note : prepared) {
      // A decision changes only the place references it names: the note's
      // links to persons keep the texts it has.
      if (auto bytes = platform::read_file_bytes(session.root / std::filesystem::path(note.rel_path)))
        keep_note_link_texts(note.relations, *bytes);
      NoteWriteOutcome outcome = write_note_batch_persons(session, {note}, links);
      if ((failed = first_place_decision_failure(outcome, result))) break;
      persons.push_back(note.person.id);
    }
  }
  // Then the index's notes, in a write of its own inside this one.
  if (!failed) {
    VaultWriteSession persist = begin_vault_write(session.root);
    persist.journal = &journal;
    persist.skip_flush = true;
    // Only the entries the decision touched: the other notes are as the
    // last load or write left them, and reading and rendering all of them
    // again was most of a merge's time.
    std::set<std::string> changed;
    for (const PlaceNote& note : batch.notes) changed.insert(note.id.empty() ? place_name_key(note.name) : note.id);
    NoteWriteOutcome outcome =
        write_place_index_notes(persist, index, PlaceIndexNotesScope{batch.left_keys, exact_paths, std::move(changed)});
    persist.journal = nullptr;
    end_vault_write(std::move(persist));
    failed = first_place_decision_failure(outcome, result);
  }

  if (!failed)
    if (Status flushed = writes.flush(); !flushed) {
      failed = true;
      result.failed_note = kPlacesFolder;
      result.error = flushed.error().message;
    }

  if (failed) {
    LOG_ERROR(kPlaceDecisionLog, "place change failed at {}: {}; putting {} notes back", result.failed_note,
              result.error, journal.notes().size());
    // What could be put back is; the rest keeps its new text, as said.
    result.not_restored = writes.roll_back();
    for (const std::string& rel : result.not_restored)
      LOG_ERROR(kPlaceDecisionLog, "{} could not be put back and keeps its new text", rel);
    if (!result.not_restored.empty() && commit.interrupted) {
      auto committed = log_failed_place_commit(git_commit_vault(session.root, commit.interrupted(result.not_restored.size())));
      if (!committed && committed.error().kind != GitErrorKind::NotFound) result.commit_error = committed.error();
    }
  } else {
    result.written = true;
    result.written_persons = std::move(persons);
    result.before = journal.kept();
    // Every note is written: from here a kill is completed, not undone.
    writes.mark_finished();
    if (commit.message) {
      auto committed = log_failed_place_commit(git_commit_vault(session.root, *commit.message));
      if (!committed && committed.error().kind != GitErrorKind::NotFound) result.commit_error = committed.error();
    }
  }
  if (writes.finished()) writes.close();
  return result;
}

}  // namespace corvane
