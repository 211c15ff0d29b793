#include "gui/vault_ops/form_rebase.hpp"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <optional>
#include <system_error>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "edit/draft_rebase.hpp"
#include "edit/three_way.hpp"
#include "gui/app/app.hpp"
#include "gui/app/status.hpp"
#include "gui/edit/sections.hpp"
#include "i18n/text_args.hpp"
#include "notes/changed_note.hpp"
#include "notes/note_paths.hpp"

namespace corvane::ui {

namespace {

// The note as it stands in its file, with the stamp taken before it was
// read (a file changed after that fails the next guard again, which is
// safe). Nothing when there is no file or it holds no record of the kind:
// the graph may still hold the form's own record, which is no copy of the
// disk to move onto.
template <class Record>
std::optional<std::pair<Record, LoadedNoteState>> read_note_file(const VaultWorkspace& ws, const std::string& rel) {
  if (rel.empty()) return std::nullopt;
  const std::filesystem::path file = ws.vault_root / std::filesystem::path(rel);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
  const std::optional<NoteDiskStamp> stamp = note_disk_stamp(file);
  auto read = read_changed_note(file);
  if (!stamp || !read || !*read) return std::nullopt;
  const Record* record = std::get_if<Record>(&(*read)->record);
  if (!record) return std::nullopt;
  return std::pair{*record, LoadedNoteState::present(*stamp)};
}

// The form section (its code) that shows the field of a note key.

void name_both_ways_changes(App& app, const std::vector<BothWaysChange>& conflicts) {
  if (conflicts.empty()) return;
  std::vector<std::string> fields;
  for (const BothWaysChange& c : conflicts)
    fields.push_back(c.on_disk.empty() ? c.field
                                       : lookup_text_with_args("edit.changed_both_ways_value",
                                                               {{"field", c.field}, {"value", c.on_disk}}));
  std::string text = app.status ? app.status->text : std::string();
  if (!text.empty()) text += " \u00b7 ";
  text += lookup_text_with_args("edit.changed_both_ways", {{"fields", fmt::format("{}", fmt::join(fields, ", "))}});
  show_error(app, std::move(text));
}

}  // namespace

bool rebase_person_form(App& app, const std::string& person_id) {
  VaultWorkspace* ws = app.workspace();
  if (!ws) return false;
  const auto edit = ws->edit_states.find(person_id);
  if (edit == ws->edit_states.end()) return false;
  const auto stored = ws->tree->persons.find(person_id);
  if (stored == ws->tree->persons.end()) return false;
  EditState& state = edit->second;
  PersonDraft disk = PersonDraft::from_person(stored->second, *ws->tree);
  // An edit that began without a note (a person made in the form) opened
  // on nothing: every field typed is the user's.
  PersonDraft nothing;
  nothing.id = state.draft.id;
  PersonDraftRebase moved = rebase_person_draft(state.draft, state.opened ? *state.opened : nothing, disk);
  if (moved.draft.notes != state.draft.notes) state.notes_editor = tk::editor::Content(moved.draft.notes);
  state.draft = std::move(moved.draft);
  state.baseline = disk;
  state.opened = std::move(disk);
  // Each field changed both ways is marked where it stands, its section open.
  state.both_ways.clear();
  for (const BothWaysChange& c : moved.conflicts) {
    state.both_ways.insert(c.field);
    state.sections.erase(static_cast<std::uint8_t>(section_of_note_key(c.field)));
  }
  name_both_ways_changes(app, moved.conflicts);
  return true;
}

bool rebase_research_form(App& app, const std::string& research_id) {
  VaultWorkspace* ws = app.workspace();
  if (!ws) return false;
  ResearchLogState& log = ws->research_log;
  if (!log.draft || !log.pristine_draft || log.draft->id != research_id) return false;
  // The graph's record, read back from the file before this: a question's
  // people are tied to persons only as the vault reads it in.
  const auto stored = ws->tree->research_notes.find(research_id);
  if (stored == ws->tree->research_notes.end() ||
      !read_note_file<ResearchNote>(*ws, research_note_rel_path(*ws->tree, research_id)))
    return false;
  using D = ResearchDraft;
  D disk = D::from_note(stored->second, ws->tree->sources);
  ThreeWayMerge<D> m(*log.draft, *log.pristine_draft, disk);
  m.own(&D::id)
      .field(&D::aliases, "aliases")
      .field(&D::title, "title")
      .field(&D::question, "question")
      .field(&D::conclusion, "conclusion")
      .field(&D::notes, "the note's text")
      .field(&D::log, "log")
      .field(&D::people, "people")
      .own(&D::people_search)
      .field(&D::attempts, "searches")
      .field(&D::custom_fields, "properties")
      .field(&D::status, "status");
  log.draft = std::move(m.merged);
  log.pristine_draft = std::move(disk);
  log.loaded = loaded_note_state(*ws->tree, NoteKind::Research, research_id);
  name_both_ways_changes(app, m.conflicts);
  return true;
}

bool rebase_source_form(App& app, const std::string& source_id) {
  VaultWorkspace* ws = app.workspace();
  if (!ws) return false;
  SourcesPanelState& panel = ws->sources;
  if (!panel.draft || !panel.pristine_draft || panel.draft->id != source_id) return false;
  auto read = read_note_file<Source>(*ws, source_note_rel_path(*ws->tree, source_id));
  if (!read) return false;
  using D = SourceEditorFields;
  D disk = D::from_source(read->first);
  ThreeWayMerge<D> m(*panel.draft, *panel.pristine_draft, disk);
  m.own(&D::id)
      .field(&D::title, "title")
      .field(&D::author, "author")
      .field(&D::publication, "publication")
      .field(&D::abbreviation, "abbreviation")
      .field(&D::category, "category")
      .field(&D::repository, "repository")
      .field(&D::call_number, "call_number")
      .field(&D::url, "url")
      .field(&D::text, "text")
      .field(&D::notes, "the note's text")
      .field(&D::media, "media")
      .field(&D::aliases, "aliases")
      .field(&D::custom_fields, "properties");
  panel.draft = std::move(m.merged);
  panel.pristine_draft = std::move(disk);
  panel.loaded = read->second;
  name_both_ways_changes(app, m.conflicts);
  return true;
}

}  // namespace corvane::ui
