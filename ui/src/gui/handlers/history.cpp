#include "gui/handlers/history.hpp"

#include <string>
#include <utility>

#include "config/settings_file.hpp"
#include "gui/app/status.hpp"
#include "gui/vault_ops/handler_helpers.hpp"
#include "gui/jobs/history_jobs.hpp"
#include "gui/app/screens/history_diff.hpp"
#include "gui/state/panels.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "logging.hpp"
#include "text.hpp"
#include "vault/journal.hpp"
#include "vault/version_text.hpp"
#include "vault/write_registry.hpp"

namespace corvane::ui {

namespace fs = std::filesystem;

namespace {

constexpr const char* kHistoryLog = "corvane_ui::gui::handlers::history";

// A label the user never saved reads as this, so the first snapshot is 1.1.0.
constexpr std::string_view kFirstVersion = "1.0.0";

// Two vault folders are the same vault when their normalised paths agree
// component by component (separators and a trailing one say nothing).
bool same_vault(const fs::path& a, const fs::path& b) {
  return same_vault_root(a.lexically_normal(), b.lexically_normal());
}

bool same_comparison(const HistoryDiffScreen& screen, const std::string& from, const OptText& to) {
  return screen.from == from && screen.to == to;
}

tk::Task load_file(App& app, std::size_t index) {
  const VaultWorkspace* ws = app.workspace();
  const HistoryDiffScreen* shown = shown_history_diff(app);
  if (!ws || !shown || index >= shown->entries.size()) return {};
  // The screen keeps the previous diff until this one arrives.
  const DiffEntry& entry = shown->entries[index];
  return spawn_file_diff_job(ws->vault_root, shown->from, entry.path, shown->to, entry.old_path, index,
                             ++app.file_diff_request);
}

// An answer for the open vault's latest request of its kind; anything else
// (another vault's, an older click's) is dropped.
bool current_answer(const App& app, const fs::path& vault, std::uint64_t request, std::uint64_t latest) {
  const VaultWorkspace* ws = app.workspace();
  return ws && request == latest && same_vault(vault, ws->vault_root);
}

tk::Task show_file_list(App& app, m::HistoryDiffLoaded loaded) {
  if (!current_answer(app, loaded.vault, loaded.request, app.history_diff_request)) return {};
  if (!loaded.result) {
    report_diff_failed(app, loaded.result.error());
    return {};
  }
  app.status.reset();

  // The same comparison again keeps its open file while that file is listed.
  std::size_t open = 0;
  if (const HistoryDiffScreen* shown = shown_history_diff(app))
    if (shown->selected && *shown->selected < shown->entries.size() &&
        same_comparison(*shown, loaded.from, loaded.to))
      if (auto found = position_of_diff_entry(*loaded.result, shown->entries[*shown->selected].path)) open = *found;

  HistoryDiffScreen screen{std::move(loaded.from), std::move(loaded.to), std::move(loaded.title),
                           std::move(*loaded.result), std::nullopt, std::nullopt};
  app.founder_picker_open = false;
  VaultWorkspace* ws = app.workspace();
  if (!ws) {
    // The vault closed while git ran: the screen has nowhere to go.
    app.apply_view_panel_layout();
    return {};
  }
  hide_inspector_panel(*ws);
  app.show_screen_in_tab(std::move(screen));
  app.apply_view_panel_layout();
  return load_file(app, open);
}

tk::Task show_file_diff(App& app, m::HistoryDiffFileLoaded loaded) {
  if (!current_answer(app, loaded.vault, loaded.request, app.file_diff_request)) return {};
  if (!loaded.result) {
    report_diff_failed(app, loaded.result.error());
    return {};
  }
  HistoryDiffScreen* shown = shown_history_diff(app);
  // A diff of another comparison (opened meanwhile) is of no use now; so is
  // one for a row the refreshed list no longer has.
  if (!shown || !same_comparison(*shown, loaded.from, loaded.to) || loaded.index >= shown->entries.size()) return {};
  shown->selected = loaded.index;
  shown->file_diff = std::move(*loaded.result);
  return {};
}

tk::Task save_snapshot(App& app) {
  const VaultWorkspace* ws = app.workspace();
  if (!ws) return {};
  fs::path root = ws->vault_root;
  if (!check_vault_idle_for_snapshot(app)) return {};
  const AppConfig settings = load_app_config();
  std::string next = bump_version_text(settings.snapshot_version.value_or(std::string(kFirstVersion)), true);
  return spawn_user_snapshot_job(std::move(root), std::move(next), ++app.snapshot_request);
}

void report_snapshot(App& app, SnapshotOutcome outcome) {
  if (std::holds_alternative<snapshot::Nothing>(outcome)) {
    app.set_status(StatusLine::ordinary(lookup_text("status.snapshot_none")));
  } else if (std::holds_alternative<snapshot::NoGit>(outcome)) {
    show_error(app, lookup_text("status.snapshot_no_git"));
  } else if (auto* failed = std::get_if<snapshot::Failed>(&outcome)) {
    show_error(app, lookup_text_with_args("status.snapshot_failed", {{"err", std::move(failed->v0)}}));
  } else if (auto* saved = std::get_if<snapshot::Saved>(&outcome)) {
    app.drift_paths.clear();
    if (VaultWorkspace* ws = app.workspace()) ws->history_commits = std::move(saved->log);
    app.set_status(StatusLine::ordinary(lookup_text_with_args("status.snapshot_saved", {{"v", saved->version}})));
  }
}

void take_auto_snapshot(App& app, m::AutoSnapshotDone done) {
  VaultWorkspace* ws = app.workspace();
  if (!ws || !same_vault(done.v0, ws->vault_root)) {
    // The job of the vault left behind; its running mark went with it.
    LOG_WARN(kHistoryLog, "stale AutoSnapshotDone from another vault dropped: {}",
             text::decode_utf8_lossy(done.v0.string()));
    return;
  }
  app.auto_snapshot_running = false;
  if (!done.v1) {
    // One failure on the status line; the repeats only in the log.
    if (app.auto_snapshot_failing) {
      LOG_WARN(kHistoryLog, "automatic snapshot still failing: {}", done.v1.error());
      return;
    }
    app.auto_snapshot_failing = true;
    show_error(app, std::move(done.v1.error()));
    return;
  }
  app.auto_snapshot_failing = false;
  if (!*done.v1 || !**done.v1) return;
  const AutoSnapshot& made = ***done.v1;
  app.pending_commit_message.reset();
  app.drift_paths.clear();
  if (!made.log.empty()) ws->history_commits = made.log;
}

void toggle_autocommit(App& app, bool on) {
  app.autocommit = on;
  report_settings_save(app, update_app_config([on](AppConfig& settings) { settings.autocommit = on; }));
}

}  // namespace

std::optional<tk::Task> history_own_case(App& app, Message& message) {
  if (auto* m = message.get_if<m::HistoryCompare>())
    return start_history_diff(app, std::move(m->from), std::move(m->to), std::move(m->title));
  if (auto* m = message.get_if<m::HistoryDiffLoaded>()) return show_file_list(app, std::move(*m));
  if (auto* m = message.get_if<m::HistoryDiffFile>()) return load_file(app, m->v0);
  if (auto* m = message.get_if<m::HistoryDiffFileLoaded>()) return show_file_diff(app, std::move(*m));
  if (message.get_if<m::SaveSnapshot>()) return save_snapshot(app);
  if (auto* m = message.get_if<m::SnapshotDone>()) {
    if (current_answer(app, m->v0, m->v1, app.snapshot_request)) report_snapshot(app, std::move(m->v2));
    return tk::Task{};
  }
  if (auto* m = message.get_if<m::AutoSnapshotDone>()) {
    take_auto_snapshot(app, std::move(*m));
    return tk::Task{};
  }
  if (auto* m = message.get_if<m::StampCommitted>()) {
    VaultWorkspace* ws = app.workspace();
    if (ws && same_vault(m->v0, ws->vault_root) && !m->v1.empty()) ws->history_commits = std::move(m->v1);
    return tk::Task{};
  }
  if (auto* m = message.get_if<m::ToggleAutocommit>()) {
    toggle_autocommit(app, m->v0);
    return tk::Task{};
  }
  return std::nullopt;
}

tk::Task auto_snapshot_after_update(App& app) {
  const VaultWorkspace* ws = app.workspace();
  if (!ws || !app.autocommit || app.import_progress.busy || !app.geocode_progress.none() || app.auto_snapshot_running) return {};
  const std::uint64_t generation = vault_write_generation(ws->vault_root);
  if (ws->overlay) {
    // The reviews of places commit when the review says so: no snapshot
    // starts while one is shown.
    if (std::holds_alternative<PlaceReviewOverlay>(*ws->overlay) ||
        std::holds_alternative<PlaceGroupReviewOverlay>(*ws->overlay))
      return {};
  }
  if (generation == app.write_generation_seen || vault_write_in_flight(ws->vault_root)) return {};
  // A pass running in the vault (another process's, or a pass of this one
  // that commits itself) would be committed half done as the window's
  // own change: the commit waits for its end.
  if (vault_pass_running(ws->vault_root)) {
    if (vault_pass_running_elsewhere(ws->vault_root)) app.outside_pass_waiting = true;
    return {};
  }
  app.write_generation_seen = generation;
  app.auto_snapshot_running = true;
  std::string message = app.pending_commit_message ? *app.pending_commit_message : lookup_text("history.commit_edit");
  return spawn_auto_snapshot_job(ws->vault_root, std::move(message));
}

}  // namespace corvane::ui
