#include "gui/background/deletion_job.hpp"

#include <fmt/format.h>

#include <set>
#include <system_error>
#include <utility>

#include "edit/deletion_edits.hpp"
#include "logging.hpp"
#include "notes/note_paths.hpp"
#include "notes/relations.hpp"
#include "notes/research_frontmatter.hpp"
#include "notes/title.hpp"
#include "text.hpp"
#include "vault/git_commit.hpp"
#include "vault/journal.hpp"
#include "vault/safety_net.hpp"

namespace corvane::ui {

namespace fs = std::filesystem;

namespace {

constexpr const char* kDeletionJobGitLog = "corvane_core::vault::git";
constexpr const char* kDeletionJobLog = "corvane_ui::gui::handlers::editing";

void write_research_notes(const VaultWriteSession& session, const std::vector<ResearchNoteWrite>& notes,
                          const TitleMap& titles, const SourceLinkNames& links, NoteWriteOutcome& outcome) {
  for (const ResearchNoteWrite& write : notes) {
    write_note_guarded(
        session, write.rel_path, write.note.id, write.note.title,
        [&](const NoteWriterContext& context, std::string_view rel) {
          return write_research_note(context, write.note, rel, titles, links);
        },
        outcome, write.loaded);
  }
}

bool file_exists(const fs::path& root, const std::string& rel) {
  if (rel.empty()) return false;
  std::error_code ec;
  return fs::is_regular_file(fs::symlink_status(root / fs::path(rel), ec));
}

// Puts back the earlier text of the notes this run wrote over: only those
// that were on disk before the run and were written, each under the same
// change-on-disk rule. A failed put-back adds its own failure.
void roll_back(const VaultWriteSession& session, const PersonDeletionInput& input, const std::set<std::string>& existed,
               NoteWriteOutcome& outcome) {
  std::set<std::string> written;
  for (const WrittenNote& note : outcome.written)
    if (existed.contains(note.rel_path)) written.insert(note.rel_path);

  std::vector<PersonNoteWrite> persons;
  for (const PersonNoteWrite& note : input.before.persons)
    if (written.contains(note.rel_path)) persons.push_back(note);
  std::vector<ResearchNoteWrite> research;
  for (const ResearchNoteWrite& note : input.before.research)
    if (written.contains(note.rel_path)) research.push_back(note);

  NoteWriteOutcome back = write_note_batch_persons(session, persons, input.source_links);
  write_research_notes(session, research, input.before.titles, input.source_links, back);
  for (NoteWriteFailure& failure : back.failed) failure.message = "rollback failed: " + failure.message;
  merge_note_write_reports(outcome, std::move(back));
}

}  // namespace

std::vector<PersonNoteWrite> collect_person_note_writes(const std::vector<Person>& changed, const FamilyTree& tree,
                                                        const TitleMap& titles, const SourceLinkNames& links) {
  std::vector<PersonNoteWrite> out;
  out.reserve(changed.size());
  for (const Person& wanted : changed) {
    const auto found = tree.persons.find(wanted.id);
    if (found == tree.persons.end()) continue;
    const Person& person = found->second;
    PersonNoteWrite note;
    note.person = person;
    if (const auto title = titles.find(person.id); title != titles.end()) note.title = title->second;
    note.relations = person_relations_for_note(person, tree.families, titles, links);
    note.rel_path = person_note_rel_path(tree, person.id);
    note.loaded = loaded_note_state(tree, NoteKind::Person, person.id);
    out.push_back(std::move(note));
  }
  return out;
}

std::vector<ResearchNoteWrite> collect_research_note_writes(const std::vector<ResearchNote>& changed,
                                                            const FamilyTree& tree) {
  std::vector<ResearchNoteWrite> out;
  out.reserve(changed.size());
  for (const ResearchNote& wanted : changed) {
    const auto found = tree.research_notes.find(wanted.id);
    if (found == tree.research_notes.end()) continue;
    out.push_back(ResearchNoteWrite{found->second, research_note_rel_path(tree, wanted.id),
                                    loaded_note_state(tree, NoteKind::Research, wanted.id)});
  }
  return out;
}

DeletionRendering render_deletion_notes(const DeletionPlan& plan, const FamilyTree& tree,
                                        const SourceLinkNames& links) {
  DeletionRendering out;
  out.titles = assign_person_note_titles(tree.persons);
  out.persons = collect_person_note_writes(plan.changed_persons, tree, out.titles, links);
  out.research = collect_research_note_writes(plan.changed_research_notes, tree);
  return out;
}

Res<DeletionLanded> person_deletion_job(PersonDeletionInput input) {
  // Ends the write (and counts it as landed) however the job leaves.
  VaultWriteSession session = std::move(input.session);
  const fs::path& root = input.vault_root;

  // Only notes that were on disk before are put back on failure; a note
  // created by this run is not removed again.
  std::set<std::string> existed;
  for (const PersonNoteWrite& note : input.after.persons)
    if (file_exists(root, note.rel_path)) existed.insert(note.rel_path);
  for (const ResearchNoteWrite& note : input.after.research)
    if (file_exists(root, note.rel_path)) existed.insert(note.rel_path);

  // The notes it touches are kept first under the pass journal, so that a
  // deletion cut off half way is undone at the next open instead of
  // leaving relatives pointing at a person who is still there.
  PassJournal plan;
  plan.pass = "deletion";
  plan.entry = text::decode_utf8_lossy(
      safety_net_entry_path(root, "deletion-undo").lexically_relative(root).generic_string());
  std::vector<std::string> touched;
  for (const PersonNoteWrite& note : input.after.persons) touched.push_back(note.rel_path);
  for (const ResearchNoteWrite& note : input.after.research) touched.push_back(note.rel_path);
  if (!input.person_note_path.empty()) touched.push_back(input.person_note_path);
  for (const auto& rel : touched)
    if (!existed.contains(rel) && rel != input.person_note_path) plan.created.push_back(rel);
  auto pass = JournaledPass::begin(root, std::move(plan));
  if (!pass) {
    end_vault_write(std::move(session));
    return std::unexpected(pass.error().message);
  }
  for (const auto& rel : touched) {
    if (auto kept = pass->keep_copy(rel); !kept) {
      pass->roll_back();
      end_vault_write(std::move(session));
      return std::unexpected(kept.error().message);
    }
  }

  // Each note written is a step of the pass.
  NoteWriteOutcome outcome;
  for (const PersonNoteWrite& note : input.after.persons) {
    merge_note_write_reports(outcome, write_note_batch_persons(session, {note}, input.source_links));
    pass_step_boundary();
  }
  for (const ResearchNoteWrite& note : input.after.research) {
    write_research_notes(session, {note}, input.after.titles, input.source_links, outcome);
    pass_step_boundary();
  }
  // The person's own note goes only when everything else landed. Its state
  // is unchecked: the graph no longer holds the person's file stamp, and
  // the sequence rule still keeps a newer write of ours.
  if (outcome.failed.empty())
    remove_vault_note_file(session, input.person_note_path, outcome, LoadedNoteState::unchecked());
  if (!outcome.failed.empty()) roll_back(session, input, existed, outcome);
  pass_step_boundary();
  pass->close(false);

  DeletionLanded landed;
  const std::vector<std::string> paths = note_write_report_paths(outcome);
  if (!paths.empty()) {
    const GitStatus committed = git_commit_files(root, paths, fmt::format("Delete {}", input.person_id));
    if (!committed && committed.error().kind != GitErrorKind::NotFound) {
      LOG_WARN(kDeletionJobGitLog, "git ({}) did not complete: {}", "delete", committed.error().display());
      landed.history_error = committed.error().display();
    }
  }

  for (const NoteWriteFailure& failure : outcome.failed)
    LOG_WARN(kDeletionJobLog, "delete batch write failed: {}: {}", failure.label, failure.message);

  end_vault_write(std::move(session));
  if (auto summary = summarize_write_failures(outcome.failed)) return std::unexpected(std::move(*summary));
  return landed;
}

}  // namespace corvane::ui
