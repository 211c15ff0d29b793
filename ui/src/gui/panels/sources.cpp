#include "gui/panels/sources.hpp"

#include <utility>
#include <variant>

#include "edit/note_writes.hpp"
#include "gui/app/app.hpp"
#include "gui/app/status.hpp"
#include "gui/jobs/source_save.hpp"
#include "i18n/locale.hpp"
#include "notes/note_paths.hpp"
#include "notes/writer.hpp"
#include "text.hpp"
#include "vault/next_ids.hpp"

namespace corvane::ui {

namespace {

std::string or_empty(const std::optional<std::string>& text) { return text.value_or(std::string()); }

// What the sources panel settings store; consumed with or without a vault.
template <class Msg, class Field, class Value>
bool store_setting(App& app, const Message& message, Field SourcesPanelState::* field, Value Msg::* value) {
  const auto* m = message.get_if<Msg>();
  if (!m) return false;
  if (VaultWorkspace* ws = app.workspace()) ws->sources.*field = m->*value;
  return true;
}

tk::Task save_source(App& app) {
  RootOrTask guard = vault_root_unless_migration_pending(app);
  if (auto* task = std::get_if<tk::Task>(&guard)) return std::move(*task);
  const std::filesystem::path root = std::get<std::filesystem::path>(std::move(guard));
  VaultWorkspace* ws = app.workspace();
  if (!ws) return {};
  // The draft stays, so the user can save again once the import is done.
  if (!check_no_import_running(app)) return {};
  SourcesPanelState& panel = ws->sources;
  if (!panel.draft) {
    panel.pristine_draft.reset();
    return {};
  }
  if (panel.pristine_draft && !text::is_blank(panel.pristine_draft->id) && *panel.draft == *panel.pristine_draft) {
    // Nothing typed: nothing to write, also when the file changed meanwhile.
    panel.end_editing();
    app.set_status(StatusLine::ordinary(lookup_text("msg.nothing_to_save")));
    return {};
  }
  SourceEditorFields fields = std::move(*panel.draft);
  std::optional<SourceEditorFields> pristine = std::exchange(panel.pristine_draft, std::nullopt);
  const LoadedNoteState opened = std::exchange(panel.loaded, LoadedNoteState::unchecked());
  panel.draft.reset();

  FamilyTree& tree = app.tree_mut();
  // A typed id is kept as typed; only a blank one draws a new number.
  std::string id = text::is_blank(fields.id) ? next_source_xref(tree) : fields.id;
  // Kept until the note is written; a failed save gives it back under the
  // id it drew, so saving again writes the same note.
  fields.id = id;
  panel.saving.emplace();
  panel.saving->draft = fields;
  panel.saving->pristine_draft = std::move(pristine);
  // What the file was when the edit began; a note the edit did not read
  // (a new one) goes by what the graph knew, before the save restamps it.
  const LoadedNoteState loaded =
      opened.kind != LoadedNoteState::Kind::Unchecked ? opened : loaded_note_state(tree, NoteKind::Source, id);
  panel.saving->loaded = opened;
  Source source = source_from_editor_fields(std::move(fields), id);
  tree.sources.insert_or_assign(id, source);
  touch_source_mtime(tree, id);
  app.refresh_open_tabs();

  VaultWriteSession session = begin_vault_write(root);
  std::string rel_path = source_note_rel_path(tree, id);
  return spawn_source_save_job(std::move(session), std::move(source), std::move(rel_path), loaded);
}

tk::Task delete_source(App& app, const std::string& id) {
  RootOrTask guard = vault_root_unless_migration_pending(app);
  if (auto* task = std::get_if<tk::Task>(&guard)) return std::move(*task);
  const std::filesystem::path root = std::get<std::filesystem::path>(std::move(guard));
  VaultWorkspace* ws = app.workspace();
  if (!ws) return {};
  if (!check_no_import_running(app)) return {};

  std::optional<StatusLine> failure;
  if (auto found = ws->tree->sources.find(id); found != ws->tree->sources.end()) {
    const std::string name = found->second.title.empty() ? id : found->second.title;
    const LoadedNoteState loaded = loaded_note_state(*ws->tree, NoteKind::Source, id);
    VaultWriteSession session = begin_vault_write(root);
    NoteWriteOutcome outcome;
    // The safety net keeps a copy of the note before it goes.
    remove_vault_note_file(session, source_note_rel_path(*ws->tree, id), outcome, loaded);
    failure = report_note_write_error(name, note_write_report_error(std::move(outcome)));
    end_vault_write(std::move(session));
  }
  // Whatever happened on disk, the graph forgets the source.
  app.forget_note_in_graph(NoteKind::Source, id);
  app.refresh_open_tabs();
  if (failure) app.set_status(std::move(*failure));
  return {};
}

}  // namespace

tk::Task App::confirm_delete_named(std::string title, std::string_view body_key, std::string name,
                                   Message on_confirm) {
  return open_confirm_overlay(std::move(title), lookup_text(body_key) + " — " + name, std::move(on_confirm));
}

SourceEditorFields SourceEditorFields::from_source(const Source& source) {
  SourceEditorFields fields;
  fields.id = source.id;
  fields.title = source.title;
  fields.author = or_empty(source.author);
  fields.publication = or_empty(source.publication);
  fields.abbreviation = or_empty(source.abbreviation);
  fields.category = or_empty(source.category);
  fields.repository = or_empty(source.repository);
  fields.call_number = or_empty(source.call_number);
  fields.url = or_empty(source.url);
  fields.text = or_empty(source.text);
  fields.notes = or_empty(source.notes);
  fields.media = source.media;
  fields.aliases = source.aliases;
  fields.custom_fields = source.custom_fields;
  return fields;
}

std::optional<std::string> trimmed_nonempty(std::string text) {
  std::string_view trimmed = text::trim(text);
  if (trimmed.empty()) return std::nullopt;
  if (trimmed.size() == text.size()) return text;
  return std::string(trimmed);
}

Source source_from_editor_fields(SourceEditorFields fields, std::string id) {
  Source source;
  source.id = std::move(id);
  source.title = std::string(text::trim(fields.title));
  source.author = trimmed_nonempty(std::move(fields.author));
  source.publication = trimmed_nonempty(std::move(fields.publication));
  source.abbreviation = trimmed_nonempty(std::move(fields.abbreviation));
  source.category = trimmed_nonempty(std::move(fields.category));
  source.repository = trimmed_nonempty(std::move(fields.repository));
  source.call_number = trimmed_nonempty(std::move(fields.call_number));
  source.url = trimmed_nonempty(std::move(fields.url));
  source.text = trimmed_nonempty(std::move(fields.text));
  source.notes = trimmed_nonempty(std::move(fields.notes));
  source.aliases = std::move(fields.aliases);
  source.media = std::move(fields.media);
  source.custom_fields = std::move(fields.custom_fields);
  return source;
}

std::optional<tk::Task> sources_own_case(App& app, Message& message) {
  VaultWorkspace* ws = app.workspace();
  if (const auto* m = message.get_if<m::SourcesSearch>()) {
    if (ws) ws->sources.search = m->v0;
    return tk::Task{};
  }
  if (store_setting(app, message, &SourcesPanelState::citation_style, &m::CitationStyle::v0) ||
      store_setting(app, message, &SourcesPanelState::scope, &m::BrowseScope::v0) ||
      store_setting(app, message, &SourcesPanelState::quick_uncited, &m::SourcesQuickUncited::v0) ||
      store_setting(app, message, &SourcesPanelState::quick_no_media, &m::SourcesQuickNoMedia::v0) ||
      store_setting(app, message, &SourcesPanelState::group_by, &m::SourcesGroup::v0) ||
      store_setting(app, message, &SourcesPanelState::people_scope, &m::PeopleScope::v0))
    return tk::Task{};

  if (message.get_if<m::NewSource>()) {
    if (ws) ws->sources.begin_editing(SourceEditorFields{});
    return tk::Task{};
  }
  if (const auto* m = message.get_if<m::EditSource>()) {
    if (!ws) return tk::Task{};
    if (auto found = ws->tree->sources.find(m->v0); found != ws->tree->sources.end())
      ws->sources.begin_editing(SourceEditorFields::from_source(found->second),
                                loaded_note_state(*ws->tree, NoteKind::Source, m->v0));
    return tk::Task{};
  }
  if (message.get_if<m::CancelSourceEdit>()) {
    if (!ws) return tk::Task{};
    // First back to the source shown, then away from it.
    if (ws->sources.draft) {
      ws->sources.end_editing();
    } else {
      ws->sources.open_source.reset();
    }
    return tk::Task{};
  }
  if (message.get_if<m::SaveSource>()) return save_source(app);
  if (const auto* m = message.get_if<m::DeleteSource>()) {
    if (!ws) return tk::Task{};
    auto found = ws->tree->sources.find(m->v0);
    std::string name = found != ws->tree->sources.end() ? found->second.title : m->v0;
    return app.confirm_delete_named(lookup_text("sources.delete"), "msg.delete_confirm_source", std::move(name),
                                    m::DeleteSourceConfirmed{m->v0});
  }
  if (const auto* m = message.get_if<m::DeleteSourceConfirmed>()) return delete_source(app, m->v0);
  return std::nullopt;
}

}  // namespace corvane::ui
