#pragma once
// Saving the edited person: the draft checked and applied, the relatives'
// and families' records the plan changes, the sources and places its texts
// name, the graph updated at once and the notes written by one job whose
// end is SaveDone. The history commit follows through the dispatcher.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "edit/note_writes.hpp"
#include "gui/app/app.hpp"
#include "gui/jobs/history_jobs.hpp"
#include "gui/vault_ops/save_results.hpp"
#include "tk/task.hpp"
#include "vault/write_registry.hpp"

namespace corvane::ui {

// Save of the edited person; the note-writing job's task, or none.
tk::Task save_edited_person(App& app);

// `new_sources`: the notes of sources the save made, written by the job
// with the persons' notes.
tk::Task commit_saved_person(App& app, Person person, std::vector<Person> relatives, std::vector<Family> families,
                             std::filesystem::path root, bool founded,
                             std::vector<PreparedSourceNote> new_sources = {});

// Links free-text citations naming one source, creates the sources (and
// writes their notes) for names no source has, drops pending categories and
// repeated citations. The error of the source-note writes, if any. With
// `held`, the new notes are handed over there instead of written.
Status create_cited_sources(FamilyTree& tree, const std::vector<std::vector<SourceCitation>*>& lists,
                            const std::filesystem::path& root, std::vector<PreparedSourceNote>* held = nullptr);

// What the note-writing job owns: the records and the stamps they were
// loaded with, never the graph, so updating the graph copies nothing.
struct PersonSaveJob {
  VaultWriteSession session;
  std::string person_id;
  std::filesystem::path vault;
  std::vector<PreparedPersonNote> notes;
  SourceLinkNames source_links;
  bool founded = false;
  std::shared_ptr<const PersonDraft> draft;
  // Notes the save creates besides persons' (none of them exists yet).
  std::vector<PreparedSourceNote> new_sources;
  std::vector<PlaceNote> new_places;
};

// Writes every note of the job as one change and ends its session: every
// note is checked for outside changes before the first is written, and a
// refusal or a failure leaves every note as it was. The notes are written
// as one journaled pass ("save"), so that a save cut off is undone at the
// next open.
SaveOutcome write_saved_persons_job(PersonSaveJob job);

Message save_done_message(JobOutcome<SaveOutcome> outcome);

tk::Task spawn_person_save_job(PersonSaveJob job);

// Why Save refuses the draft, or none: a couple fact entered twice in one
// union, a property key that is reserved or repeated, a relation row that
// would be dropped (a kind or note without a person, a person without a kind).
std::optional<std::string> save_refusal(const PersonDraft& draft);

}  // namespace corvane::ui
