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

void show_invalid_url(App& app) { show_error(app, lookup_text("capture.invalid_url")); }

// Note writes refuse while an import rewrites the vault: the note would be
// lost or doubled when the import's reload reads the vault again.
bool import_running(App& app) {
  if (!app.import_progress.busy) return false;
  show_error(app, lookup_text("status.import_busy"));
  return true;
}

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
  return record.year_from ? record.year_from : record.year_to;
}

void cite_in_draft(PersonDraft& draft, const CapturedRecord& record, std::string source_ref) {
  SourceCitation citation;
  citation.target = SourceId{std::move(source_ref)};
  const auto with_year = [&](std::string& date, std::vector<SourceCitation>& citations) {
    citations.push_back(std::move(citation));
    if (auto year = single_year(record); year && text::is_blank(date)) date = fmt::format("{}", *year);
  };
  if (record.kind == RecordKind::Birth) with_year(draft.birth_date, draft.birth_citations);
  else if (record.kind == RecordKind::Death) with_year(draft.death_date, draft.death_citations);
  else draft.citations.push_back(std::move(citation));
}

tk::Task capture_record(App& app, const std::string& person_id) {
  RootOrTask root_or_task = vault_root_unless_migration_pending(app);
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
  const auto person = ws->tree.persons.find(person_id);
  if (person == ws->tree.persons.end()) return {};

  Source source = captured_record_title(*record);
  const std::string title = source.title;
  app.take_graph_revisions();
  const std::string id = next_source_xref(ws->tree);
  source.id = id;
  ws->tree.sources.insert_or_assign(id, std::move(source));

  // The stamp is taken after the write: the writer reads a stamp as "this
  // note was loaded from disk" and would refuse to create a note that does
  // not exist yet.
  VaultWriteSession session = begin_vault_write(root);
  NoteWriteOutcome outcome = write_note_batch_sources_capture(session, ws->tree, id);
  end_vault_write(std::move(session));
  touch_source_mtime(ws->tree, id);
  std::optional<StatusLine> failed;
  if (Status written = note_write_report_error(std::move(outcome)); !written)
    failed = status_line_error(lookup_text_with_args("status.note_write_failed",
                                                     {{"name", title}, {"err", written.error().message}}));

  ws->sources.capture_url.clear();
  PersonDraft draft = PersonDraft::from_person(person->second, ws->tree);
  cite_in_draft(draft, *record, without_at_signs(id));

  ws->selected_person = person_id;
  app.store_edit_state(person_id, std::move(draft), std::nullopt, false);
  app.open_inspector_panel();

  if (failed) app.set_status(std::move(*failed));
  app.set_status(StatusLine::ordinary(lookup_text_with_args("capture.captured", {{"title", title}})));
  return {};
}

void capture_source(App& app) {
  VaultWorkspace* ws = app.workspace();
  if (!ws) return;
  const std::optional<CapturedRecord> record = parse_index_record_url(ws->sources.capture_url);
  if (!record) {
    show_invalid_url(app);
    return;
  }
  SourceEditorFields fields = source_editor_fields(captured_record_title(*record));
  ws->sources.pristine_draft = fields;
  ws->sources.draft = std::move(fields);
  ws->sources.shown_source.reset();
  ws->sources.capture_url.clear();
}

void view_source(App& app, std::string id) {
  VaultWorkspace* ws = app.workspace();
  if (!ws) return;
  ws->sources.draft.reset();
  ws->sources.pristine_draft.reset();
  ws->sources.shown_source = std::move(id);
  open_side_panel_exclusive(ws->panel_layout, PanelId::Sources);
}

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
  if (!ws || !ws->sources.draft) return;
  if (std::string* target = source_text(*ws->sources.draft, field)) *target = std::move(value);
}

void set_category(App& app, std::optional<std::string> category) {
  VaultWorkspace* ws = app.workspace();
  if (!ws) return;
  // Picking the active category again clears the filter.
  if (category && ws->sources.category_filter == category) category.reset();
  ws->sources.category_filter = std::move(category);
}

// The open question of the person with the smallest id (byte order).
const ResearchNote* open_question_of(const FamilyTree& tree, const std::string& person_id) {
  const ResearchNote* chosen = nullptr;
  for (const auto& [id, note] : tree.research_notes) {
    if (note.status != ResearchStatus::Open) continue;
    if (std::find(note.people.begin(), note.people.end(), person_id) == note.people.end()) continue;
    if (!chosen || id < chosen->id) chosen = &note;
  }
  return chosen;
}

void log_archive_search(App& app, const std::string& person_id, const std::string& provider) {
  VaultWorkspace* ws = app.workspace();
  if (!ws) return;
  const auto person = ws->tree.persons.find(person_id);
  if (person == ws->tree.persons.end()) return;

  std::string place;
  if (provider == "Geneteka")
    if (auto code = geneteka_voivodeship_setting())
      if (auto name = voivodeship_name(*code)) place = std::string(*name);

  AttemptRowDraft attempt;
  attempt.date = today_iso_date();
  attempt.portal = provider;
  attempt.place = std::move(place);
  if (auto year = person->second.birth_year()) {
    attempt.year_from = fmt::format("{}", *year - 2);
    attempt.year_to = fmt::format("{}", *year + 2);
  }
  const std::string name = format_person_name_global(person->second);
  attempt.note = name;

  ResearchDraft draft;
  if (const ResearchNote* open = open_question_of(ws->tree, person_id)) {
    draft = research_draft_from_note(*open, ws->tree);
  } else {
    draft.title = lookup_text_with_args("capture.note_title", {{"name", name}});
    draft.people = {person_id};
  }
  ws->research_log.pristine_draft = draft;
  draft.attempts.push_back(std::move(attempt));
  ws->research_log.draft = std::move(draft);
  open_side_panel_exclusive(ws->panel_layout, PanelId::ResearchLog);
}

}  // namespace

SourceEditorFields source_editor_fields(const Source& s) {
  SourceEditorFields f;
  f.id = s.id;
  f.title = s.title;
  f.author = s.author.value_or("");
  f.publication = s.publication.value_or("");
  f.abbreviation = s.abbreviation.value_or("");
  f.category = s.category.value_or("");
  f.repository = s.repository.value_or("");
  f.call_number = s.call_number.value_or("");
  f.url = s.url.value_or("");
  f.text = s.text.value_or("");
  f.notes = s.notes.value_or("");
  f.media = s.media;
  f.aliases = s.aliases;
  f.custom_fields = s.custom_fields;
  return f;
}

ResearchDraft research_draft_from_note(const ResearchNote& note, const FamilyTree& tree) {
  ResearchDraft d;
  d.id = note.id;
  d.aliases = note.aliases;
  d.title = note.title;
  d.question = note.question;
  d.conclusion = note.conclusion.value_or("");
  d.notes = note.notes.value_or("");
  for (const LogEntry& e : note.log) d.log.push_back(LogRowDraft{e.date.value_or(""), e.text, e.custom_fields});
  d.people = note.people;
  for (const SearchAttempt& a : note.searches) {
    AttemptRowDraft row;
    row.date = a.date.value_or("");
    row.portal = a.portal;
    row.place = a.place;
    row.kinds = a.kinds;
    if (a.year_from) row.year_from = fmt::format("{}", *a.year_from);
    if (a.year_to) row.year_to = fmt::format("{}", *a.year_to);
    if (const auto* found = std::get_if<SearchAttemptFound>(&a.outcome)) {
      row.found = is_source_id(found->target) ? target_id(found->target)->value : *target_free(found->target);
      if (auto s = tree.sources.find(row.found); s != tree.sources.end()) row.found = s->second.title;
    }
    row.note = a.note.value_or("");
    row.custom_fields = a.custom_fields;
    d.attempts.push_back(std::move(row));
  }
  d.custom_fields = note.custom_fields;
  d.status = note.status;
  return d;
}

tk::Task confirm_delete_named(App& app, std::string title, std::string_view body_key, std::string_view name,
                              Message on_confirm) {
  std::string body = fmt::format("{} \u2014 {}", lookup_text(body_key), name);
  return app.open_confirm_overlay(std::move(title), std::move(body), std::move(on_confirm));
}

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
