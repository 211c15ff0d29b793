#pragma once
// The status line, the write guards every vault write passes, and the
// modal slot with its confirmation question.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "gui/app/box.hpp"
#include "gui/app/clock.hpp"
#include "gui/app/message.hpp"
#include "gui/app/settings_section.hpp"
#include "notes/note_errors.hpp"
#include "result.hpp"
#include "tk/task.hpp"
#include "vault/journal.hpp"
#include "vault/write_registry.hpp"

namespace corvane::ui {

struct App;

enum class StatusKind : std::uint8_t { Ordinary = 0, Error = 1 };

struct StatusLine {
  std::string text;
  std::optional<std::string> detail;
  StatusKind kind = StatusKind::Ordinary;
  // Not cleared by the tick, and passes a pinned line.
  bool persistent = false;

  static StatusLine ordinary(std::string text) { return {std::move(text), std::nullopt, StatusKind::Ordinary, false}; }
  bool is_error() const { return kind == StatusKind::Error; }
  bool operator==(const StatusLine&) const = default;
};

// The mark of one note write in progress: the core's session, so that the
// window and the background jobs count writes in one registry.
using corvane::VaultWriteSession;

// --- The modal slot ------------------------------------------------------

struct ConfirmOverlay {
  std::string title;
  std::string body;
  // Dispatched in place of ConfirmAccept when the question is accepted.
  Box<Message> on_confirm;
};
struct LeaveArchiveOverlay {};
struct ImportOverlay {
  std::filesystem::path path;
  BuiltinId format;  // the importer's built-in identifier
  bool replace = false;
  // What the ordinary confirmation says (what moves to the backup folder);
  // shown under the question inside the settings page.
  std::string detail{};
};
// What the settings page may hold above itself: at most one of these.
using NestedOverlay = std::variant<ConfirmOverlay, LeaveArchiveOverlay, ImportOverlay>;

// Records of the pages that later screens fill; the slot only holds them.
struct PlaceReviewState;
struct PlaceGroupReviewState;
struct PhotoTagState;

struct SettingsOverlay {
  SettingsSection section = SettingsSection::General;
  std::optional<NestedOverlay> nested;
};
struct PlaceReviewOverlay {
  std::shared_ptr<PlaceReviewState> state;
};
struct PlaceGroupReviewOverlay {
  std::shared_ptr<PlaceGroupReviewState> state;
};
struct PhotoTagOverlay {
  std::shared_ptr<PhotoTagState> state;
};
struct ErrorDetailsOverlay {
  std::string text;
  // Empty: the generic error-details title.
  std::string title{};
};
// What the reports card is about.
struct ReportsChooserState {
  std::string person_id;
};
struct ReportsChooserOverlay {
  std::shared_ptr<ReportsChooserState> state;
};
struct PlaceDataOfferOverlay {};

using Overlay = std::variant<ConfirmOverlay, SettingsOverlay, PlaceReviewOverlay, PlaceGroupReviewOverlay,
                             PhotoTagOverlay, ErrorDetailsOverlay, ReportsChooserOverlay, PlaceDataOfferOverlay>;

// --- The status line -------------------------------------------------------

// How long a line stands: an ordinary line goes after it (at the next
// tick), an error line cannot be pushed away by an ordinary one before it.
inline constexpr std::chrono::seconds kStatusHold{6};

// True when `shown_at` is known and at least kStatusHold lies between it and `now`.
bool status_hold_over(std::optional<Instant> shown_at, Instant now);

// Logs `text` at error level under corvane_ui::gui::app::status and returns
// it as an error line.
StatusLine status_line_error(std::string text);
// The line for a note that could not be written ("status.note_write_failed"
// with the note's name and the error), logged like status_line_error; none
// when there is no failure.
std::optional<StatusLine> report_note_write_error(std::string_view name,
                                                  const std::optional<NoteWriteError>& failure);
// The same for the result of a batch of note writes, whose error text
// already carries its kind ("IO error: ...").
std::optional<StatusLine> report_note_write_error(std::string_view name, const Status& result);
// Shows "status.diff_failed" as an error line.
void report_diff_failed(App& app, std::string_view error);
// Shows `text` as an error line (logged first).
void show_error(App& app, std::string text);
// The window's words for what the open, or the taking of a pass lock, did
// with a pass cut off before (or with a journal it refused).
std::string pass_recovery_status_text(const PassRecovery& recovered);
// That text as the status line that stays until the user acts: an error
// line for a journal refused.
StatusLine pass_recovery_status_line(const PassRecovery& recovered);

// What the taking of a vault's pass lock put right (a pass of an earlier
// run cut off half way), in a background job or on the GUI thread, is kept
// from the moment this is first called: the core tells it from the thread
// that took the lock, and the window's next update shows it as the open
// does. Taken away in the order it was made.
void keep_pass_recoveries_for_the_window();
std::vector<PassRecovery> take_kept_pass_recoveries();

// Inside it, the thread's recoveries are told by the code that made them
// (the open hands its recovery over with the vault it read; the window's
// own taking of the lock shows it at once): they are not kept.
class RecoveriesToldHere {
 public:
  RecoveriesToldHere();
  ~RecoveriesToldHere();
  RecoveriesToldHere(const RecoveriesToldHere&) = delete;
  RecoveriesToldHere& operator=(const RecoveriesToldHere&) = delete;

 private:
  bool was_;
};
// A settings change that could not be saved says so ("status.save_failed"
// with the error); a saved one shows nothing.
void report_settings_save(App& app, const Status& saved);

// --- The write guards: true to proceed; on stop, the reason is shown -------

bool check_vault_idle(App& app);
// Refuses ("status.import_busy") while an import rewrites the vault: a note
// written meanwhile would be lost or doubled when the vault reloads.
bool check_no_import_running(App& app);
// Refuses ("status.pass_busy", or "status.pass_busy_person" with the
// person's name) while a pass of this process or another writes the vault;
// the status line says when it has ended. Nothing is changed or reloaded.
bool check_no_pass_running(App& app, std::optional<std::string> person = std::nullopt);
// The vault's pass lock for a write of the window's own, taken before the
// write changes anything in memory: a pass of another process that began
// after check_no_pass_running looked is refused the same way, in the same
// words, and the status line says when it has ended.
std::optional<PassLock> take_pass_lock_or_refuse(App& app, std::optional<std::string> person = std::nullopt);
// The same refusal for a pass that could not begin because another one
// runs (kPassBusyText); false for any other reason, which the caller says.
bool refuse_if_pass_busy(App& app, const Error& error, std::optional<std::string> person = std::nullopt);
bool check_vault_idle_for_snapshot(App& app);

// The vault root to write into, or the task the caller must return instead
// (nothing when no vault is open; the migration question when the vault
// still awaits its format migration).
using RootOrTask = std::variant<std::filesystem::path, tk::Task>;
RootOrTask vault_root_unless_migration_pending(App& app);

// A write into the vault is marked with the core's session, so the window's
// writes and the jobs' writes are counted in one place.
using corvane::begin_vault_write;
using corvane::end_vault_write;

// Takes keyboard focus from every widget.
tk::Task clear_focus_task();

}  // namespace corvane::ui
