#include "gui/vault_ops/save_results.hpp"

#include <algorithm>
#include <utility>

#include "config/settings_file.hpp"
#include "gui/app/app.hpp"
#include "gui/app/status.hpp"
#include "gui/state/graph_changes.hpp"
#include "gui/state/refresh.hpp"
#include "gui/vault_ops/reload.hpp"
#include "notes/changed_note.hpp"
#include "gui/jobs/history_jobs.hpp"
#include "gui/vault_ops/after_open.hpp"
#include "gui/vault_ops/form_rebase.hpp"
#include "gui/vault_ops/founder.hpp"
#include "gui/vault_ops/handler_helpers.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "logging.hpp"
#include "model/labels.hpp"
#include "notes/note_paths.hpp"
#include "notes/writer.hpp"
#include "vault/write_registry.hpp"

namespace corvane::ui {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSaveResultsLog = "corvane_ui::gui::handlers::vault";

void append_notice(std::string& message, std::optional<std::string>& notice) {
  if (!notice) return;
  message += " \u00b7 ";
  message += *notice;
  notice.reset();
}

// A note changed outside was left alone and named; the edit now knows the
// file as it is, so a second Save writes it.
void take_conflicted_stamps(App& app, const SaveOutcome& saved) {
  VaultWorkspace* ws = app.workspace();
  if (!ws) return;
  for (const std::string& id : saved.conflicts)
    if (auto edit = ws->edit_states.find(id); edit != ws->edit_states.end())
      edit->second.loaded = LoadedNoteState::of_file(ws->vault_root / person_note_rel_path(*ws->tree, id));
}

tk::Task save_failed(App& app, const std::string& error) {
  app.places_created_notice.reset();
  app.couples_fused_notice.reset();
  app.union_facts_kept_notice.reset();
  show_error(app, lookup_text_with_args("status.save_failed", {{"err", error}}));
  return {};
}

tk::Task person_saved(App& app, const SaveOutcome& saved) {
  if (const VaultWorkspace* ws = app.workspace(); ws && !same_vault_root(ws->vault_root, saved.vault)) {
    LOG_WARN(kSaveResultsLog, "stale SaveDone from another vault dropped: {}", saved.vault.string());
    return {};
  }
  // The notes' new times tell the watcher these writes were the program's own.
  if (app.vault_open() && !saved.written.empty()) {
    std::vector<std::string> written;
    for (const auto& [person_id, path] : saved.written) written.push_back(person_id);
    touch_written_person_notes(app, written);
  }
  if (!saved.errors.empty()) {
    // The form and its draft stay, so the user can save again.
    app.places_created_notice.reset();
    app.couples_fused_notice.reset();
    app.union_facts_kept_notice.reset();
    // A pass of another process that began after the save looked for one:
    // refused in the words of a save refused at the look.
    const bool pass_busy = std::ranges::all_of(saved.errors, [](const TextPair& e) { return e.second == kPassBusyText; });
    std::optional<std::string> name;
    if (const VaultWorkspace* ws = app.workspace()) name = person_label_or_id(*ws->tree, saved.person_id);
    if (!pass_busy || !refuse_if_pass_busy(app, Error(std::string(kPassBusyText)), std::move(name)))
      report_note_write_failures(app, saved.errors);
    if (VaultWorkspace* ws = app.workspace())
      if (auto edit = ws->edit_states.find(saved.person_id); edit != ws->edit_states.end())
        for (const std::string& id : saved.unwritten)
          if (id != saved.person_id) edit->second.unwritten_relatives.insert(id);
    if (saved.refused && app.vault_open()) {
      // Nothing of the save landed: no commit follows it, and the sources
      // and places it made in the graph alone go with a fresh read.
      app.write_generation_seen = vault_write_generation(app.workspace()->vault_root);
      app.pending_commit_message.reset();
      if (!saved.new_notes.empty()) app.full_reload_pending = true;
    }
    std::optional<LoadedNoteState> held_stamp;
    if (VaultWorkspace* ws = app.workspace())
      if (auto edit = ws->edit_states.find(saved.person_id); edit != ws->edit_states.end()) held_stamp = edit->second.loaded;
    take_conflicted_stamps(app, saved);
    tk::Task reread = reread_unwritten_notes(app, saved.unwritten);
    if (std::ranges::find(saved.conflicts, saved.person_id) != saved.conflicts.end()) {
      VaultWorkspace* ws = app.workspace();
      EditState* edit = nullptr;
      if (ws)
        if (auto found = ws->edit_states.find(saved.person_id); found != ws->edit_states.end()) edit = &found->second;
      if (edit && (app.full_reload_pending || app.reload_in_flight)) {
        // The note could not be read back on its own: the graph still holds
        // what the save put there, no copy of the disk. The form moves once
        // the vault is read again; until then a save is refused as this one.
        edit->rebase_on_reload = true;
        if (held_stamp) edit->loaded = *held_stamp;
      } else {
        rebase_person_form(app, saved.person_id);
      }
    }
    std::vector<tk::Task> tasks{std::move(reread), refresh_working_tree_diff(app)};
    if (auto full = app.start_full_vault_reload()) tasks.push_back(std::move(*full));
    return tk::Task::batch(std::move(tasks));
  }

  bool unnamed = false;
  if (const VaultWorkspace* ws = app.workspace())
    if (const auto found = ws->tree->persons.find(saved.person_id); found != ws->tree->persons.end())
      unnamed = person_display_name_empty(found->second);
  std::string message = lookup_text(unnamed ? "msg.saved_unnamed" : "msg.saved");
  append_notice(message, app.places_created_notice);
  append_notice(message, app.couples_fused_notice);
  append_notice(message, app.union_facts_kept_notice);
  if (saved.founded && make_sole_person_founder(app, saved.person_id)) {
    // The world place database is offered here once it can be downloaded.
    offer_place_database(app);
    message += " \u00b7 ";
    message += lookup_text("status.you_are_the_root");
  }
  show_saved_status(app, std::move(message), saved.warnings);

  if (VaultWorkspace* ws = app.workspace(); ws && ws->edited_person == saved.person_id) {
    const auto edit = ws->edit_states.find(saved.person_id);
    // Typed while the notes were written: that edit stays open.
    if (edit == ws->edit_states.end() || !saved.draft || edit->second.draft == *saved.draft) {
      ws->edit_states.erase(saved.person_id);
      ws->edited_person.reset();
      ws->selected_person = saved.person_id;
    }
  }
  return refresh_working_tree_diff(app);
}

}  // namespace

bool make_sole_person_founder(App& app, const std::string& person_id) {
  VaultWorkspace* ws = app.workspace();
  if (!ws || ws->tree->persons.empty() || !ws->tree->persons.contains(person_id)) return false;
  for (const auto& [id, person] : ws->tree->persons) {
    if (id == person_id || person.research) continue;
    // A person still being created (unsaved) does not count yet.
    const auto edit = ws->edit_states.find(id);
    if (edit == ws->edit_states.end() || !edit->second.graph_patch) return false;
  }
  const AppConfig settings = load_app_config();
  const FamilyTree& tree = *ws->tree;
  if (vault_founder_person(settings.archives, ws->vault_root,
                           [&](std::string_view id) { return tree.persons.contains(std::string(id)); }))
    return false;
  set_vault_founder(app, person_id);
  return true;
}

namespace {

struct UnwrittenNote {
  NoteKind kind;
  std::string id;
  std::string rel;
};

std::unordered_map<std::string, FileTime>* note_stamps_of(FamilyTree& tree, NoteKind kind) {
  switch (kind) {
    case NoteKind::Person: return &tree.person_mtimes;
    case NoteKind::Source: return &tree.source_mtimes;
    case NoteKind::Research: return &tree.research_mtimes;
    default: return nullptr;
  }
}

tk::Task reread_note_files(App& app, const std::vector<UnwrittenNote>& notes) {
  VaultWorkspace* ws = app.workspace();
  if (!ws || notes.empty()) return {};
  std::vector<TreeEvent> events;
  std::vector<std::pair<const UnwrittenNote*, NoteDiskStamp>> read_back;
  std::vector<const UnwrittenNote*> missing;
  for (const UnwrittenNote& note : notes) {
    const fs::path file = ws->vault_root / fs::path(note.rel);
    std::error_code ec;
    const fs::file_time_type modified = fs::last_write_time(file, ec);
    if (ec) {
      missing.push_back(&note);
      continue;
    }
    auto read = read_changed_note(file);
    if (!read || !*read) {
      LOG_WARN(kSaveResultsLog, "unwritten note {} cannot be read back: the vault is read again", note.rel);
      app.full_reload_pending = true;
      continue;
    }
    if (auto stamp = note_disk_stamp(file)) read_back.emplace_back(&note, *stamp);
    events.push_back(WatchUpdated{std::move(*read), file.stem().string(), note.rel, modified});
  }
  std::vector<tk::Task> tasks;
  for (std::size_t at = 0; at < events.size(); at += kIncrementalRefreshLimit) {
    const auto end = events.begin() + static_cast<std::ptrdiff_t>(std::min(events.size(), at + kIncrementalRefreshLimit));
    for (tk::Task& t : refresh_changed_notes(app, std::vector<TreeEvent>(events.begin() + static_cast<std::ptrdiff_t>(at), end)))
      if (!t.is_none()) tasks.push_back(std::move(t));
  }
  // The graph knows each note read back as the file is, so the next save
  // writes it (the refresh stamps the time it read, which a file dated
  // later would fail). A source or question the save stamped before its
  // file could be made has no file to know: the next save writes it new.
  if (app.vault_open() && (!read_back.empty() || !missing.empty())) {
    FamilyTree& tree = app.tree_locations_mut();
    for (const auto& [note, stamp] : read_back)
      if (auto* stamps = note_stamps_of(tree, note->kind); stamps && stamps->contains(note->id))
        stamps->insert_or_assign(note->id, stamp.mtime);
    for (const UnwrittenNote* note : missing)
      if (note->kind != NoteKind::Person)
        if (auto* stamps = note_stamps_of(tree, note->kind)) stamps->erase(note->id);
  }
  if (auto full = app.start_full_vault_reload()) tasks.push_back(std::move(*full));
  if (tasks.empty()) return {};
  return tk::Task::batch(std::move(tasks));
}

}  // namespace

tk::Task reread_unwritten_notes(App& app, const std::vector<std::string>& ids) {
  VaultWorkspace* ws = app.workspace();
  if (!ws || ids.empty()) return {};
  std::vector<UnwrittenNote> notes;
  for (const std::string& id : ids)
    if (ws->tree->persons.contains(id)) notes.push_back({NoteKind::Person, id, person_note_rel_path(*ws->tree, id)});
  return reread_note_files(app, notes);
}

tk::Task reread_unwritten_note(App& app, NoteKind kind, const std::string& id) {
  VaultWorkspace* ws = app.workspace();
  if (!ws) return {};
  std::string rel = kind == NoteKind::Source ? source_note_rel_path(*ws->tree, id) : research_note_rel_path(*ws->tree, id);
  if (rel.empty()) return {};
  return reread_note_files(app, {UnwrittenNote{kind, id, std::move(rel)}});
}

void report_note_write_failures(App& app, const TextPairs& failures) {
  for (std::size_t i = 1; i < failures.size(); ++i)
    LOG_WARN(kSaveResultsLog, "note write failed: {}: {}", failures[i].first, failures[i].second);
  if (failures.empty()) return;
  const auto& [note, error] = failures.front();
  std::string text =
      failures.size() == 1
          ? lookup_text_with_args("status.note_write_failed", {{"name", note}, {"err", error}})
          : lookup_text_with_args("status.note_write_failed_many",
                                  {{"n", format_count(failures.size())}, {"name", note}, {"err", error}});
  show_error(app, std::move(text));
}

void show_saved_status(App& app, std::string message, const TextPairs& warnings) {
  if (!warnings.empty()) {
    message += " · ";
    message += lookup_text_with_args("status.stale_cleanup_warning", {{"path", warnings.front().first}});
    if (warnings.size() > 1) message += " (+" + std::to_string(warnings.size() - 1) + ")";
  }
  app.set_status(StatusLine::ordinary(std::move(message)));
}

std::optional<tk::Task> save_result_arm(App& app, Message& message) {
  if (const auto* done = message.get_if<m::SaveDone>()) {
    if (!done->v0) return save_failed(app, done->v0.error());
    if (!*done->v0) return tk::Task{};
    return person_saved(app, **done->v0);
  }
  if (const auto* done = message.get_if<m::SourceSaveDone>()) {
    VaultWorkspace* ws = app.workspace();
    if (ws && !same_vault_root(ws->vault_root, done->vault)) ws = nullptr;
    std::optional<DraftPair<SourceEditorFields>> saved;
    if (ws) saved = std::exchange(ws->sources.saving, std::nullopt);
    if (done->errors.empty()) {
      show_saved_status(app, lookup_text("msg.saved"), done->warnings);
      return tk::Task{};
    }
    report_note_write_failures(app, done->errors);
    if (!saved || !saved->draft) return tk::Task{};
    const std::string id = saved->draft->id;
    // Nothing typed is lost: the form comes back with the draft, unless
    // another one was opened meanwhile.
    if (!ws->sources.draft) {
      ws->sources.draft = std::move(saved->draft);
      ws->sources.pristine_draft = std::move(saved->pristine_draft);
      ws->sources.loaded = saved->loaded;
      ws->sources.open_source = id;
    } else {
      LOG_WARN(kSaveResultsLog, "the unsaved draft of source {} gave way to the one open", id);
    }
    tk::Task reread = reread_unwritten_note(app, NoteKind::Source, id);
    rebase_source_form(app, id);
    return reread;
  }
  return std::nullopt;
}

}  // namespace corvane::ui
