/*
 * Turns a pasted index link into a source and handles the sources panel's small messages.
 * record_capture_own_case sends each message to one function, which works on the open workspace.
 * The link typed earlier waits in sources.capture_url; capture_record makes it a stored source
 * cited in a person's draft, while capture_source only fills the source form with it. Both clear
 * the link once it has been used and keep it when it can't be read. log_archive_search is
 * separate: it prepares a research log draft with a new attempt row.
 */
#include "gui/handlers/record_capture.hpp"

#include <algorithm>
#include <filesystem>
#include <utility>

#include <fmt/format.h>

#include "capture/geneteka_region.hpp"
#include "capture/index_record_url.hpp"
#include "dates/gedcom_value.hpp"
#include "edit/draft.hpp"
#include "edit/note_writes.hpp"
#include "gui/app/status.hpp"
#include "gui/panels/research_log.hpp"
#include "gui/state/panels.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "model/labels.hpp"
#include "notes/writer.hpp"
#include "text.hpp"
#include "vault/next_ids.hpp"

namespace corvane::ui {

namespace fs = std::filesystem;

namespace {

// Shared by both capture paths, so an unreadable link gives the same error in each.
void show_invalid_url(App& app) { show_error(app, lookup_text("capture.invalid_url")); }

// Note writes refuse while an import rewrites the vault: the note would be
// lost or doubled when the import's reload reads the vault again.
bool import_running(App& app) {
  // Reports the refusal itself, so a caller that gets true just returns.
  if (!app.import_progress.busy) return false;
  show_error(app, lookup_text("status.import_busy"));
  return true;
}

// Citations in a draft hold the id without its at signs, while the tree's key keeps them: "@S12@"
// becomes "S12". An id of at signs only becomes empty.
std::string without_at_signs(std::string_view id) {
  while (!id.empty() && id.front() == '@') id.remove_prefix(1);
  while (!id.empty() && id.back() == '@') id.remove_suffix(1);
  return std::string(id);
}

// One known year: the first alone, the last alone, or both the same.
std::optional<std::int32_t> single_year(const CapturedRecord& record) {
  if (record.year_from && record.year_to) {
    if (*record.year_from == *record.year_to) return record.year_from;
    return std::nullopt;
  }
  // With neither year known this returns the empty year_to, so the result is none.
  return record.year_from ? record.year_from : record.year_to;
}

// The record's kind decides where the citation goes: birth and death records support that event's
// date, and any other kind is cited on the person as a whole. For a birth record of 1880, a blank
// birth date becomes "1880", while "12 MAR 1881" stays and only gains the citation.
void cite_in_draft(PersonDraft& draft, const CapturedRecord& record, std::string source_ref) {
  SourceCitation citation;
  citation.target = SourceId{std::move(source_ref)};
  // Moves the citation away, so it may run at most once per call; the if/else chain below sees to
  // that.
  const auto with_year = [&](std::string& date, std::vector<SourceCitation>& citations) {
    citations.push_back(std::move(citation));
    if (auto year = single_year(record); year && text::is_blank(date)) date = fmt::format("{}", *year);
  };
  if (record.kind == RecordKind::Birth) with_year(draft.birth_date, draft.birth_citations);
  else if (record.kind == RecordKind::Death) with_year(draft.death_date, draft.death_citations);
  else draft.citations.push_back(std::move(citation));
}

// The checks come first and each returns before anything is changed, so a refused capture leaves
// the tree, the drafts and the link as they were. The source itself is written at once, but its
// citation stays in the person's draft until the user saves that.
tk::Task capture_record(App& app, const std::string& person_id) {
  RootOrTask root_or_task = vault_root_unless_migration_pending(app);
  // A pending migration yields a task instead of a root; it must be passed on, and the capture
  // ends here.
  if (auto* task = std::get_if<tk::Task>(&root_or_task)) return std::move(*task);
  const fs::path root = std::get<fs::path>(root_or_task);
  VaultWorkspace* ws = app.workspace();
  if (!ws) return {};
  if (import_running(app)) return {};

  const std::optional<CapturedRecord> record = parse_index_record_url(ws->sources.capture_url);
  if (!record) {
    show_invalid_url(app);
    return {};
  }
  const auto person = ws->tree->persons.find(person_id);
  // An unknown person ends the capture silently. Looking the person up before the source is made
  // keeps an uncited source out of the vault.
  if (person == ws->tree->persons.end()) return {};

  Source source = captured_record_title(*record);
  // Copied because the source is moved into the tree below, and the status lines still need its
  // title.
  const std::string title = source.title;
  FamilyTree& tree = app.tree_mut();
  const std::string id = next_source_xref(tree);
  source.id = id;
  // The source must be in the tree before the write, which is given only the tree and the id to
  // work from.
  tree.sources.insert_or_assign(id, std::move(source));

  // The stamp is taken after the write: the writer reads a stamp as "this
  // note was loaded from disk" and would refuse to create a note that does
  // not exist yet.
  VaultWriteSession session = begin_vault_write(root);
  NoteWriteOutcome outcome = write_note_batch_sources_capture(session, tree, id);
  end_vault_write(std::move(session));
  touch_source_mtime(tree, id);
  std::optional<StatusLine> failed;
  if (Status written = note_write_report_error(std::move(outcome)); !written)
    failed = status_line_error(lookup_text_with_args("status.note_write_failed",
                                                     {{"name", title}, {"err", written.error().message}}));

  ws->sources.capture_url.clear();
  PersonDraft draft = PersonDraft::from_person(person->second, *ws->tree);
  cite_in_draft(draft, *record, without_at_signs(id));

  ws->selected_person = person_id;
  app.store_edit_state(person_id, std::move(draft), std::nullopt, false);
  // The citation just made is the user's change to the note as stored.
  ws->edit_states.at(person_id).opened = PersonDraft::from_person(person->second, *ws->tree);
  app.open_inspector_panel();

  if (failed) app.set_status(std::move(*failed));
  app.set_status(StatusLine::ordinary(lookup_text_with_args("capture.captured", {{"title", title}})));
  return {};
}

// Has no migration or import check, unlike capture_record: it puts the record into the form as a
// draft and starts no vault write.
void capture_source(App& app) {
  VaultWorkspace* ws = app.workspace();
  if (!ws) return;
  const std::optional<CapturedRecord> record = parse_index_record_url(ws->sources.capture_url);
  if (!record) {
    show_invalid_url(app);
    return;
  }
  ws->sources.begin_editing(SourceEditorFields::from_source(captured_record_title(*record)));
  // The form now shows a new source, so the one open for viewing is let go.
  ws->sources.open_source.reset();
  ws->sources.capture_url.clear();
}

// Ends any source edit first, so the panel shows the source and not the form. The id is stored
// without a lookup.
void view_source(App& app, std::string id) {
  VaultWorkspace* ws = app.workspace();
  if (!ws) return;
  ws->sources.end_editing();
  ws->sources.open_source = std::move(id);
  open_side_panel_exclusive(ws->panel_layout, PanelId::Sources);
}

// Maps a form field to its string, so that one setter serves them all. The pointer leads into `f`
// and lives no longer than it does. A value outside the enumerators gives null, which
// set_source_field ignores.
std::string* source_text(SourceEditorFields& f, SourceFormField field) {
  switch (field) {
    case SourceFormField::Title: return &f.title;
    case SourceFormField::Author: return &f.author;
    case SourceFormField::Publication: return &f.publication;
    case SourceFormField::Abbreviation: return &f.abbreviation;
    case SourceFormField::Category: return &f.category;
    case SourceFormField::Repository: return &f.repository;
    case SourceFormField::CallNumber: return &f.call_number;
    case SourceFormField::Url: return &f.url;
    case SourceFormField::Text: return &f.text;
    case SourceFormField::Notes: return &f.notes;
  }
  return nullptr;
}

void set_source_field(App& app, SourceFormField field, std::string value) {
  VaultWorkspace* ws = app.workspace();
  // Input that arrives when no form is open has no draft to go to and is dropped.
  if (!ws || !ws->sources.draft) return;
  if (std::string* target = source_text(*ws->sources.draft, field)) *target = std::move(value);
}

void set_category(App& app, std::optional<std::string> category) {
  VaultWorkspace* ws = app.workspace();
  if (!ws) return;
  // Picking the active category again clears the filter.
  if (category && ws->sources.category_filter == category) category.reset();
  // With "Census" active, choosing "Census" stores none and choosing "Parish" stores "Parish"; a
  // message without a category clears the filter as well.
  ws->sources.category_filter = std::move(category);
}

// The open question of the person with the smallest id (byte order).
const ResearchNote* open_question_of(const FamilyTree& tree, const std::string& person_id) {
  // Points into the tree's notes, so it is valid only until they change; null when no open note
  // lists the person.
  const ResearchNote* chosen = nullptr;
  for (const auto& [id, note] : tree.research_notes) {
    if (note.status != ResearchStatus::Open) continue;
    if (std::find(note.people.begin(), note.people.end(), person_id) == note.people.end()) continue;
    // Comparing ids makes the choice independent of the container's order. They compare as text:
    // "R10" comes before "R2".
    if (!chosen || id < chosen->id) chosen = &note;
  }
  return chosen;
}

// Builds the attempt row first, then the draft it belongs to: the person's open question if there
// is one, otherwise a new note titled with the name. The result is only a draft in the editor.
void log_archive_search(App& app, const std::string& person_id, const std::string& provider) {
  VaultWorkspace* ws = app.workspace();
  if (!ws) return;
  const auto person = ws->tree->persons.find(person_id);
  if (person == ws->tree->persons.end()) return;

  // Stays empty for every other provider, and for Geneteka when no voivodeship is set or its code
  // has no name.
  std::string place;
  if (provider == "Geneteka")
    if (auto code = geneteka_voivodeship_setting())
      if (auto name = voivodeship_name(*code)) place = std::string(*name);

  AttemptRowDraft attempt = new_attempt_row(*app.clock);
  attempt.portal = provider;
  attempt.place = std::move(place);
  // Two years either side allow for an inexact birth year: 1880 gives 1878 to 1882. Without a
  // birth year the row keeps the years new_attempt_row gave it.
  if (auto year = person->second.birth_year()) {
    attempt.year_from = fmt::format("{}", *year - 2);
    attempt.year_to = fmt::format("{}", *year + 2);
  }
  const std::string name = format_person_name_global(person->second);
  attempt.note = name;

  ResearchDraft draft;
  if (const ResearchNote* open = open_question_of(*ws->tree, person_id)) {
    draft = ResearchDraft::from_note(*open, ws->tree->sources);
  } else {
    draft.title = lookup_text_with_args("capture.note_title", {{"name", name}});
    draft.people = {person_id};
  }
  // Taken before the attempt is added, so the editor's draft differs from its pristine copy by
  // exactly that row. Taken later, the two would be equal and the new row would not show as a
  // change.
  ws->research_log.pristine_draft = draft;
  draft.attempts.push_back(std::move(attempt));
  ws->research_log.draft = std::move(draft);
  open_side_panel_exclusive(ws->panel_layout, PanelId::ResearchLog);
}

}  // namespace

// Any result but none means the message was taken, even when the function did nothing. When none
// is returned the message is untouched, so the caller can offer it elsewhere.
std::optional<tk::Task> record_capture_own_case(App& app, Message& message) {
  if (auto* m = message.get_if<m::CaptureUrlInput>()) {
    if (VaultWorkspace* ws = app.workspace()) ws->sources.capture_url = std::move(m->v0);
    return tk::Task{};
  }
  if (const auto* m = message.get_if<m::CaptureRecord>()) return capture_record(app, m->person_id);
  if (message.get_if<m::CaptureSource>()) {
    capture_source(app);
    return tk::Task{};
  }
  if (auto* m = message.get_if<m::ViewSource>()) {
    view_source(app, std::move(m->v0));
    return tk::Task{};
  }
  if (auto* m = message.get_if<m::SourceField>()) {
    set_source_field(app, m->v0, std::move(m->v1));
    return tk::Task{};
  }
  if (auto* m = message.get_if<m::SourcesCategory>()) {
    set_category(app, std::move(m->v0));
    return tk::Task{};
  }
  if (const auto* m = message.get_if<m::LogArchiveSearch>()) {
    log_archive_search(app, m->person_id, m->provider);
    return tk::Task{};
  }
  return std::nullopt;
}

}  // namespace corvane::ui
