/*
 * Decides which line the status bar shows and whether a write into the vault may begin. The guards
 * look at the open workspace, running imports, passes and writes, and put the reason for a refusal
 * on the status line through show_error, which ends in App::set_status. Recoveries of passes cut
 * off earlier reach the user by one of two ways: shown at once by the code that took the lock, or
 * kept in a mutex-guarded list until it is taken away. The last functions fill the modal slot.
 */
#include "gui/app/status.hpp"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "config/settings_file.hpp"
#include "files.hpp"
#include "gui/app/app.hpp"
#include "gui/app/message.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "logging.hpp"
#include "vault/journal.hpp"
#include "vault/write_registry.hpp"

namespace corvane::ui {

namespace {
constexpr const char* kStatusLog = "corvane_ui::gui::app::status";
}

// The bound is inclusive: a line shown at second 10 is over at 16, not at 15.9. Without a shown
// time the answer is false.
bool status_hold_over(std::optional<Instant> shown_at, Instant now) {
  return shown_at && now - *shown_at >= kStatusHold;
}

void App::set_status(StatusLine line) {
  const bool plain = line.kind == StatusKind::Ordinary && !line.persistent;
  if (status_pinned && plain) return;
  // An error younger than the hold keeps its place against every line that is not an error,
  // persistent ones included; another error replaces it at once.
  if (status && status->is_error() && !line.is_error() && !status_hold_over(status_shown_at, clock->now()))
    return;
  status = std::move(line);
  // Counter and time move only for a line that was accepted; a dropped one leaves both as they
  // were.
  ++status_changes;
  status_shown_at = clock->now();
}

StatusLine status_line_error(std::string text) {
  LOG_ERROR(kStatusLog, "{}", text);
  return StatusLine{std::move(text), std::nullopt, StatusKind::Error, false};
}

std::optional<StatusLine> report_note_write_error(std::string_view name,
                                                  const std::optional<NoteWriteError>& failure) {
  if (!failure) return std::nullopt;
  return status_line_error(
      lookup_text_with_args("status.note_write_failed", {{"name", std::string(name)}, {"err", failure->display()}}));
}

std::optional<StatusLine> report_note_write_error(std::string_view name, const Status& result) {
  if (result) return std::nullopt;
  return status_line_error(
      lookup_text_with_args("status.note_write_failed", {{"name", std::string(name)}, {"err", result.error().message}}));
}

void show_error(App& app, std::string text) { app.set_status(status_line_error(std::move(text))); }

void report_settings_save(App& app, const Status& saved) {
  // Fetched before the result is looked at, so the call is made after a failed save too, where the
  // error is the only thing shown.
  const std::optional<KeptSettingsCopy> kept = take_kept_settings_copy();
  if (!saved) {
    show_error(app, lookup_text_with_args("status.save_failed", {{"err", saved.error().message}}));
    return;
  }
  // The broken file the save moved aside holds the user's words: say where.
  if (kept)
    app.set_status(StatusLine::ordinary(lookup_text_with_args(
        "status.config_kept", {{"file", display_path(kept->file.filename())}, {"copy", display_path(kept->copy)}})));
}

void report_diff_failed(App& app, std::string_view error) {
  show_error(app, lookup_text_with_args("status.diff_failed", {{"err", std::string(error)}}));
}

// The checks run in a fixed order and the first that refuses ends the call, so one reason is
// shown. With no vault open it refuses without a message.
bool check_vault_idle(App& app) {
  const VaultWorkspace* ws = app.workspace();
  if (!ws) return false;
  if (!check_no_import_running(app)) return false;
  if (!check_no_pass_running(app)) return false;
  if (!app.geocode_progress.none()) {
    show_error(app, lookup_text("status.geocode_busy"));
    return false;
  }
  if (!vault_write_generation_if_idle(ws->vault_root)) {
    show_error(app, lookup_text("status.write_busy"));
    return false;
  }
  return true;
}

namespace {

void refuse_for_pass(App& app, std::optional<std::string> person) {
  show_error(app, person ? lookup_text_with_args("status.pass_busy_person", {{"name", std::move(*person)}})
                         : lookup_text("status.pass_busy"));
  // Set with each refusal, so the end of the pass can be announced to the user who was turned
  // away.
  app.pass_end_announce = true;
}

}  // namespace

bool check_no_pass_running(App& app, std::optional<std::string> person) {
  const VaultWorkspace* ws = app.workspace();
  // No open vault counts as no pass running; the hook below runs only when a vault is open and
  // free.
  if (!ws || !vault_pass_running(ws->vault_root)) {
    if (ws && app.after_pass_check) app.after_pass_check();
    return true;
  }
  refuse_for_pass(app, std::move(person));
  return false;
}

std::string pass_recovery_status_text(const PassRecovery& recovered) {
  if (recovered.refused != JournalRefusal::None) {
    // The starting key also serves each refusal the switch doesn't name.
    const char* key = "status.pass_journal_outside";
    switch (recovered.refused) {
      case JournalRefusal::Unreadable: key = "status.pass_journal_unreadable"; break;
      case JournalRefusal::NamesHistory: key = "status.pass_journal_history"; break;
      case JournalRefusal::NotAnEntry: key = "status.pass_journal_not_entry"; break;
      case JournalRefusal::NetIsLink: key = "status.pass_net_link"; break;
      case JournalRefusal::SetAside: key = "status.pass_journal_set_aside"; break;
      default: break;
    }
    return lookup_text_with_args(key, {{"file", recovered.journal}, {"path", recovered.named}});
  }
  // What was cut off, in words: the pass's own name is the program's.
  std::string key = "pass." + recovered.pass;
  // Text keys use underscores: a pass called "a-b" is looked up as "pass.a_b". A lookup that
  // returns the key itself counts as no entry, and the general wording is used.
  std::ranges::replace(key, '-', '_');
  std::string what = lookup_text(key);
  if (what == key) what = lookup_text("pass.other");
  if (recovered.completed) return lookup_text_with_args("status.pass_completed", {{"pass", what}});
  if (recovered.not_restored > 0)
    return lookup_text_with_args("status.pass_recovered_partly",
                                 {{"pass", what}, {"failed", fmt::format("{}", recovered.not_restored)}});
  return lookup_text_with_args("status.pass_recovered", {{"pass", what},
                                                         {"restored", fmt::format("{}", recovered.restored)},
                                                         {"removed", fmt::format("{}", recovered.removed)}});
}

namespace {

// One flag per thread: silencing the thread that tells its own recovery leaves those of background
// jobs being kept.
thread_local bool recoveries_kept = true;
std::mutex kept_recoveries_mutex;
std::vector<PassRecovery> kept_recoveries;

}  // namespace

void keep_pass_recoveries_for_the_window() {
  static std::once_flag installed;
  std::call_once(installed, [] {
    set_pass_recovery_teller([](const PassRecovery& recovery) {
      if (!recoveries_kept) return;
      // The list is shared by all threads that take a lock, so it is touched only under the mutex.
      std::lock_guard guard(kept_recoveries_mutex);
      kept_recoveries.push_back(recovery);
    });
  });
}

std::vector<PassRecovery> take_kept_pass_recoveries() {
  std::lock_guard guard(kept_recoveries_mutex);
  // Swapping in an empty list under the lock hands each recovery out once.
  return std::exchange(kept_recoveries, {});
}

// The former value is remembered so that scopes can nest: leaving an inner one restores false, and
// the outer one then restores true. Both ends must run on the same thread.
RecoveriesToldHere::RecoveriesToldHere() : was_(recoveries_kept) { recoveries_kept = false; }
RecoveriesToldHere::~RecoveriesToldHere() { recoveries_kept = was_; }

StatusLine pass_recovery_status_line(const PassRecovery& recovered) {
  StatusLine line = StatusLine::ordinary(pass_recovery_status_text(recovered));
  // A refused journal is left alone: every later pass meets it until the
  // user removes it.
  if (recovered.refused != JournalRefusal::None) line.kind = StatusKind::Error;
  line.persistent = true;
  return line;
}

std::optional<PassLock> take_pass_lock_or_refuse(App& app, std::optional<std::string> person) {
  const VaultWorkspace* ws = app.workspace();
  if (!ws) return std::nullopt;
  // The lambda confines the guard to the taking of the lock. Without the guard a recovery would be
  // kept for later as well as shown below.
  auto taken = [&] {
    const RecoveriesToldHere shown_here;
    return PassLock::take(ws->vault_root);
  }();
  if (taken) {
    // A pass cut off before, put right as the lock was taken, is told.
    if (const auto& recovered = taken->recovered()) app.set_status(pass_recovery_status_line(*recovered));
    return std::move(*taken);
  }
  // A lock that cannot be taken for another reason says which file and why.
  if (taken.error().message != kPassBusyText) {
    show_error(app, taken.error().message);
    return std::nullopt;
  }
  refuse_for_pass(app, std::move(person));
  return std::nullopt;
}

bool refuse_if_pass_busy(App& app, const Error& error, std::optional<std::string> person) {
  // The busy case is known by its exact text alone; an error wrapped in further words would count
  // as another reason.
  if (error.message != kPassBusyText) return false;
  refuse_for_pass(app, std::move(person));
  return true;
}

bool check_no_import_running(App& app) {
  // The folder's mark outlives a reopen of the vault during the import.
  const VaultWorkspace* ws = app.workspace();
  // Either sign is enough to refuse; without an open vault only the window's own progress is
  // asked.
  if (!app.import_progress.busy && !(ws && vault_import_in_flight(ws->vault_root))) return true;
  show_error(app, lookup_text("status.import_busy"));
  return false;
}

bool check_vault_idle_for_snapshot(App& app) {
  if (!check_vault_idle(app)) return false;
  if (app.auto_snapshot_running) {
    show_error(app, lookup_text("status.write_busy"));
    return false;
  }
  return true;
}

tk::Task clear_focus_task() { return tk::Task::unfocus(); }

tk::Task App::open_confirm_overlay(std::string title, std::string body, Message on_confirm) {
  VaultWorkspace* ws = workspace();
  if (!ws) return clear_focus_task();
  ConfirmOverlay confirm{std::move(title), std::move(body), std::move(on_confirm)};
  if (ws->overlay)
    if (auto* settings = std::get_if<SettingsOverlay>(&*ws->overlay)) {
      // The settings page stays; the question opens above it.
      settings->nested = std::move(confirm);
      return {};
    }
  ws->overlay = std::move(confirm);
  return clear_focus_task();
}

RootOrTask vault_root_unless_migration_pending(App& app) {
  const VaultWorkspace* ws = app.workspace();
  if (!ws) return tk::Task{};
  // The question is already open when the task is returned, so a caller that gets a task must not
  // write.
  if (app.migration_pending)
    return app.open_confirm_overlay(lookup_text("confirm.migrate_title"), lookup_text("confirm.migrate_body"),
                                    m::MigrateVault{});
  return ws->vault_root;
}

}  // namespace corvane::ui
