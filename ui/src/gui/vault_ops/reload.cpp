#include "gui/vault_ops/reload.hpp"

#include <atomic>
#include <utility>

#include "gui/app/app.hpp"
#include "gui/app/messages/vault.hpp"
#include "gui/state/refresh.hpp"
#include "gui/vault_ops/handler_helpers.hpp"
#include "gui/jobs/vault_load.hpp"
#include "gui/startup.hpp"
#include "gui/vault_ops/apply_loaded.hpp"
#include "gui/vault_ops/form_rebase.hpp"
#include "i18n/text_args.hpp"
#include "logging.hpp"
#include "note_stem.hpp"
#include "text.hpp"
#include "places/rewrite_places.hpp"
#include "vault/journal.hpp"
#include "vault/write_registry.hpp"

namespace corvane::ui {

namespace {

// The receipt of a full reload is the vault handler's; its lines carry that name.
constexpr const char* kReloadLog = "corvane_ui::gui::handlers::vault";

std::atomic<std::uint64_t> g_reload_reads{1};

bool same_mark(const QuietMark& a, const QuietMark& b) {
  return a.landed == b.landed && a.read == b.read && same_vault_root(a.vault, b.vault);
}

tk::Task join(std::vector<tk::Task> tasks) {
  std::erase_if(tasks, [](const tk::Task& t) { return t.is_none(); });
  if (tasks.empty()) return {};
  if (tasks.size() == 1) return std::move(tasks.front());
  return tk::Task::batch(std::move(tasks));
}

// A tree that is not installed still goes off the GUI thread to die.
tk::Task discard(const TakeOnce<ReloadedTree>& slot) {
  if (auto unused = slot.take()) return free_off_gui_thread(std::move(unused->tree));
  return {};
}

}  // namespace

bool graph_has_legacy_notes(const FamilyTree& tree) {
  for (const auto* stems : {&tree.note_titles, &tree.source_stems, &tree.research_stems})
    for (const auto& [id, stem] : *stems)
      if (stem != note_stem_from_id(id)) return true;
  return false;
}

std::uint64_t next_reload_read_number() { return g_reload_reads.fetch_add(1, std::memory_order_relaxed); }

RewriteRequest rewrite_request(const std::filesystem::path& root, const std::string& label, bool places_step) {
  RewriteRequest request;
  request.snapshot_message = lookup_text_with_args("history.commit_before", {{"label", label}});
  request.commit_message = label;
  request.vault_root = root;
  // The rewrite pass commits the present state first in every mode but a
  // fresh vault's; both passes built here (the duplicate merge and the
  // merging import) rewrite the vault's notes in place.
  request.mode = RewriteMode::Merge;
  request.places = places_step;
  // The flag alone would skip the places stage without a word.
  if (places_step) request.place_steps = make_rewrite_place_steps();
  return request;
}

tk::Task App::replace_vault_phase(VaultPhase next) {
  tk::Task freeing;
  if (VaultWorkspace* ws = workspace()) freeing = free_off_gui_thread(std::move(*ws));
  phase = std::move(next);
  return freeing;
}

tk::Task App::begin_vault_reload(std::filesystem::path vault, std::string loading_text) {
  std::optional<std::filesystem::path> own_write;
  if (VaultWorkspace* ws = workspace()) {
    if (vault_write_generation(ws->vault_root) != write_generation_seen && same_vault_root(vault, ws->vault_root))
      own_write = ws->vault_root;
  }
  reload_marks.own_write_reload = std::move(own_write);
  tk::Task freeing = replace_vault_phase(Loading{std::move(loading_text)});
  if (status)
    reload_marks.status_before_reload = std::pair{vault, *status};
  else
    reload_marks.status_before_reload.reset();
  return join({std::move(freeing), spawn_vault_open_job(std::move(vault), source_category_labels_of(*this))});
}

std::optional<tk::Task> App::start_full_vault_reload() {
  if (outside_pass_waiting)
    if (const VaultWorkspace* open = workspace(); !open || !vault_pass_running_elsewhere(open->vault_root))
      outside_pass_waiting = false;
  if (pass_end_announce) {
    const VaultWorkspace* open = workspace();
    if (!open) {
      pass_end_announce = false;
    } else if (!vault_pass_running(open->vault_root)) {
      pass_end_announce = false;
      // The refusal's line is answered by this one, however recent.
      if (status && status->is_error()) status.reset();
      set_status(StatusLine::ordinary(lookup_text("status.pass_ended")));
    }
  }
  if (!full_reload_pending || reload_in_flight || import_progress.busy) return std::nullopt;
  const VaultWorkspace* ws = workspace();
  if (!ws) {
    full_reload_pending = false;
    return std::nullopt;
  }
  // A write in flight: the request waits for a later message.
  const std::optional<std::uint64_t> landed = vault_write_generation_if_idle(ws->vault_root);
  if (!landed) return std::nullopt;
  // Another process's pass half way: its vault is read once it has ended.
  if ((outside_pass_waiting = vault_pass_running_elsewhere(ws->vault_root))) return std::nullopt;
  QuietMark mark{ws->vault_root, *landed, next_reload_read_number()};
  full_reload_pending = false;
  reload_in_flight = mark;
  return spawn_vault_reload_job(std::move(mark));
}

std::optional<tk::Task> close_vault_if_gone(App& app) {
  const VaultWorkspace* ws = app.workspace();
  if (!ws) return std::nullopt;
  std::error_code ec;
  const auto status = std::filesystem::status(ws->vault_root, ec);
  // A folder that cannot be looked at (permissions, a slow mount) may well
  // still be there: only a plain "not found" or a file in its place counts.
  if (ec && status.type() != std::filesystem::file_type::not_found) return std::nullopt;
  if (status.type() == std::filesystem::file_type::directory) return std::nullopt;
  const std::string folder = text::decode_utf8_lossy(ws->vault_root.string());
  LOG_WARN(kReloadLog, "the vault folder {} is gone; the vault is closed", folder);
  app.reload_in_flight.reset();
  app.full_reload_pending = false;
  tk::Task freeing = app.replace_vault_phase(NoVault{});
  show_error(app, lookup_text_with_args("status.vault_gone", {{"path", folder}}));
  return freeing;
}

std::optional<tk::Task> reload_own_case(App& app, Message& message) {
  const auto* received = message.get_if<m::TreeEventsReceived>();
  if (!received) return std::nullopt;
  if (auto closed = close_vault_if_gone(app)) return closed;
  // An import or rewrite pass is writing the vault and reads it again itself.
  if (app.import_progress.busy || !received->v0) return tk::Task{};
  // So is a pass of another process, which the window takes in whole once
  // it has ended: note by note it would show a vault half replaced.
  if (const VaultWorkspace* ws = app.workspace(); ws && vault_pass_running_elsewhere(ws->vault_root)) {
    app.outside_pass_waiting = true;
    app.full_reload_pending = true;
    return tk::Task{};
  }
  const std::vector<TreeEvent>& events = received->v0->events;
  if (events.size() > kIncrementalRefreshLimit) {
    app.full_reload_pending = true;
    return app.start_full_vault_reload().value_or(tk::Task{});
  }
  return join(refresh_changed_notes(app, events));
}

tk::Task receive_tree_reloaded(App& app, ReloadResult result) {
  const QuietMark& mark = result ? result->mark : result.error().mark;
  // Stale: an older read, or a read of a vault that has since been replaced.
  if (!app.reload_in_flight || !same_mark(*app.reload_in_flight, mark)) {
    if (result) return discard(result->tree);
    return {};
  }
  app.reload_in_flight.reset();

  if (!result) {
    if (auto closed = close_vault_if_gone(app)) return std::move(*closed);
    LOG_ERROR(kReloadLog, "soft vault reload failed: {}", result.error().error);
    show_error(app, lookup_text_with_args("status.save_failed", {{"err", result.error().error}}));
    return {};
  }
  VaultWorkspace* ws = app.workspace();
  if (!ws || !same_vault_root(ws->vault_root, mark.vault)) return discard(result->tree);
  // A write that landed (or is landing) since the read began may be missing
  // from what was read: read again once it is over.
  if (vault_write_generation_if_idle(ws->vault_root) != std::optional(mark.landed)) {
    app.full_reload_pending = true;
    return discard(result->tree);
  }
  // A copy of a result already installed finds its slot empty.
  std::optional<ReloadedTree> reloaded = result->tree.take();
  if (!reloaded) return {};
  // The old graph leaves first (an empty one stands in), so that writing the
  // new one copies nothing; jobs still holding the old one keep it.
  SharedTree replaced = std::exchange(ws->tree, std::make_shared<const FamilyTree>());
  // A reload never clears the mark: only the migration does.
  // A person note renamed outside is no old-format note: the read's own
  // answer tells them apart.
  if (reloaded->needs_migration.value_or(graph_has_legacy_notes(reloaded->tree))) app.migration_pending = true;
  // The derived lists follow the data revision after this message.
  app.tree_mut() = std::move(reloaded->tree);
  // Forms a refused save left waiting for the notes as they are on disk.
  for (auto& [id, edit] : ws->edit_states)
    if (std::exchange(edit.rebase_on_reload, false) && rebase_person_form(app, id))
      edit.loaded = loaded_note_state(*ws->tree, NoteKind::Person, id);
  app.refresh_open_tabs();
  if (std::optional<std::string> focus = std::exchange(app.focus_after_full_reload, std::nullopt);
      focus && ws->tree->persons.contains(*focus)) {
    app.set_focus_person_remembered(std::move(*focus));
    app.open_inspector_panel();
  }
  return free_off_gui_thread(std::move(replaced));
}

}  // namespace corvane::ui
