#include "gui/vault_ops/copies.hpp"

#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "config/settings_file.hpp"
#include "config/vault_list.hpp"
#include "gui/app/app.hpp"
#include "gui/app/messages/vault.hpp"
#include "gui/app/status.hpp"
#include "gui/background/backup_jobs.hpp"
#include "gui/vault_ops/handler_helpers.hpp"
#include "gui/state/edit_states.hpp"
#include "gui/vault_ops/file_dialogs.hpp"
#include "gui/vault_ops/picker_arms.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "logging.hpp"
#include "text.hpp"
#include "vault/known_vaults.hpp"

namespace corvane::ui {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCopiesLog = "corvane_ui::gui::handlers::vault";
constexpr std::uint32_t kDefaultKeepLast = 10;

std::string display(const fs::path& p) { return text::decode_utf8_lossy(p.string()); }

// The folder as the file system resolves it: through links and "..".
// Parts that do not exist yet stay as written.
std::optional<fs::path> resolved(const fs::path& p) {
  std::error_code ec;
  fs::path real = fs::weakly_canonical(p, ec);
  if (ec || real.empty()) return std::nullopt;
  return real;
}

// Whether `dir` is a known vault's folder or lies below one, compared as
// written and again as resolved: a link into a vault, or a "..", would
// pass the first test and put the copies inside the vault they copy.
bool inside_a_known_vault(const std::vector<VaultEntry>& vaults, const fs::path& dir) {
  if (folder_inside_known_vault(vaults, dir)) return true;
  const auto real_dir = resolved(dir);
  if (!real_dir) return false;
  std::vector<VaultEntry> real_vaults;
  for (const VaultEntry& v : vaults) {
    if (v.path.empty()) continue;
    if (auto real = resolved(v.path)) {
      VaultEntry copy = v;
      copy.path = std::move(*real);
      real_vaults.push_back(std::move(copy));
    }
  }
  return folder_inside_known_vault(real_vaults, *real_dir);
}

void refuse_folder_inside(App& app) { app.set_status(status_line_error(lookup_text("status.copies_dir_inside"))); }

void show_copy_failed(App& app, std::string err) {
  app.set_status(status_line_error(lookup_text_with_args("status.copy_failed", {{"err", std::move(err)}})));
}

void backup_written(App& app, const BackupOutcome& outcome) {
  if (!outcome.result) {
    show_copy_failed(app, outcome.result.error());
    return;
  }
  const BackupLanded& landed = *outcome.result;
  app.set_status(StatusLine::ordinary(lookup_plural_text(
      "status.copy_done", landed.records, {{"count", format_count(landed.records)}, {"path", landed.path}})));
  // The copy is made; a failed note of its time says so after the copy's line.
  report_settings_save(app, update_app_config([&](AppConfig& config) {
    record_vault_backup_time(config.vaults, landed.vault_id, landed.at);
  }));
}

tk::Task backup_restored(App& app, const RestoreOutcome& outcome) {
  if (!outcome.result) {
    app.set_status(
        status_line_error(lookup_text_with_args("status.restore_failed", {{"err", outcome.result.error()}})));
    return {};
  }
  const VaultEntry& entry = *outcome.result;
  add_vault_entry(entry);
  app.set_status(StatusLine::ordinary(lookup_text_with_args("status.restore_done", {{"name", entry.name}})));
  // Opening the restored vault drops the edit form: unsaved changes are
  // asked about first, and the restored vault stays listed either way.
  if (any_edit_unsaved(app)) return confirm_discard_changes_then(app, m::OpenArchive{entry.id});
  return app.begin_vault_reload(entry.path, lookup_text("status.loading"));
}

}  // namespace

std::optional<std::uint64_t> parse_copy_stamp(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

std::string utc_day_text(std::uint64_t seconds) {
  // Days since 1970-01-01 to a proleptic Gregorian date, for any 64-bit
  // stamp (the standard calendar types stop at a few million years).
  std::int64_t z = static_cast<std::int64_t>(seconds / 86400) + 719468;
  const std::int64_t era = z / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
  const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  return fmt::format("{:04}-{:02}-{:02}", year, month, day);
}

std::string restored_vault_name(const fs::path& zip, const std::vector<VaultEntry>& known) {
  const std::string stem = text::decode_utf8_lossy(zip.stem().string());
  std::string head = stem;
  std::optional<std::uint64_t> stamp;
  // The id may hold "-" itself: the stamp follows the last one.
  if (const auto dash = stem.rfind('-'); dash != std::string::npos) {
    head = stem.substr(0, dash);
    stamp = parse_copy_stamp(std::string_view(stem).substr(dash + 1));
  }
  std::string name = head;
  for (const VaultEntry& v : known)
    if (v.id == head) {
      name = v.name;
      break;
    }
  const std::string date = stamp ? utc_day_text(*stamp) : lookup_text("backup.unknown_day");
  return lookup_text_with_args("backup.restored_name", {{"name", std::move(name)}, {"date", date}});
}

tk::Task backup_folder_dialog(bool then_copy) {
  return file_dialog_task({FileDialogRequest::Kind::Folder, {}}, [then_copy](std::optional<fs::path> dir) -> Message {
    return m::BackupFolderPicked{std::move(dir), then_copy};
  });
}

tk::Task restore_backup_dialog() {
  return file_dialog_task({FileDialogRequest::Kind::OpenFile, {tk::FileFilter{"ZIP", {"zip"}}}},
                          [](std::optional<fs::path> zip) -> Message { return m::RestoreBackupPicked{std::move(zip)}; });
}

tk::Task start_backup_copy(App& app) {
  const AppConfig config = load_app_config();
  if (!config.backup || !config.backup->dir) return backup_folder_dialog(true);
  if (config.vaults.empty()) return {};
  const VaultWorkspace* ws = app.workspace();
  if (ws == nullptr) return {};
  // The vault open in the window, not whichever the list names first: a
  // vault opened from its folder need not lead the list.
  const VaultEntry* entry = nullptr;
  for (const VaultEntry& v : config.vaults)
    if (same_vault_root(v.path, ws->vault_root)) {
      entry = &v;
      break;
    }
  if (entry == nullptr) {
    LOG_WARN(kCopiesLog, "copy not made: the open vault {} is not among the known vaults", display(ws->vault_root));
    return {};
  }
  if (!check_vault_idle(app)) return {};
  const std::uint32_t keep = config.backup->keep_last.value_or(kDefaultKeepLast);
  app.replace_status(StatusLine::ordinary(lookup_text("status.copying")));
  return backup_copy_task(entry->id, entry->path, *config.backup->dir, keep);
}

tk::Task set_backup_folder(App& app, const fs::path& dir, bool then_copy) {
  if (inside_a_known_vault(load_app_config().vaults, dir)) {
    refuse_folder_inside(app);
    return {};
  }
  BackupFolderChoice choice = BackupFolderChoice::Set;
  auto saved = update_app_config([&](AppConfig& config) {
    // A vault listed meanwhile counts too.
    if (inside_a_known_vault(config.vaults, dir)) {
      choice = BackupFolderChoice::InsideVault;
      return;
    }
    choice = corvane::set_backup_folder(config, dir);
  });
  switch (choice) {
    case BackupFolderChoice::InsideVault: refuse_folder_inside(app); return {};
    case BackupFolderChoice::NotUtf8:
      show_copy_failed(app, fmt::format("the folder {} cannot be used: its path is not valid UTF-8", display(dir)));
      return {};
    case BackupFolderChoice::Set: break;
  }
  // A folder that was not stored would be asked for again at every copy.
  if (!saved) {
    show_copy_failed(app, saved.error().message);
    return {};
  }
  app.set_status(StatusLine::ordinary(lookup_text_with_args("status.copies_dir_set", {{"path", display(dir)}})));
  if (then_copy) return start_backup_copy(app);
  return {};
}

tk::Task start_restore_backup(App& app, const fs::path& zip) {
  std::vector<VaultEntry> known = load_app_config().vaults;
  std::string name = restored_vault_name(zip, known);
  app.replace_status(StatusLine::ordinary(lookup_text("status.restoring")));
  return restore_backup_task(std::move(known), std::move(name), zip);
}

std::optional<tk::Task> copies_arm(App& app, Message& message) {
  if (message.get_if<m::BackupFolderPicker>()) return backup_folder_dialog(false);
  if (const auto* picked = message.get_if<m::BackupFolderPicked>()) {
    if (!picked->dir) return tk::Task{};
    return set_backup_folder(app, *picked->dir, picked->then_copy);
  }
  if (message.get_if<m::BackupNow>()) return start_backup_copy(app);
  if (const auto* written = message.get_if<m::BackupWritten>()) {
    if (written->v0) backup_written(app, *written->v0);
    return tk::Task{};
  }
  if (message.get_if<m::RestoreBackupPicker>()) return restore_backup_dialog();
  if (const auto* picked = message.get_if<m::RestoreBackupPicked>()) {
    if (!picked->v0) return tk::Task{};
    return start_restore_backup(app, *picked->v0);
  }
  if (const auto* restored = message.get_if<m::BackupRestored>()) {
    if (!restored->v0) return tk::Task{};
    return backup_restored(app, *restored->v0);
  }
  return std::nullopt;
}

}  // namespace corvane::ui
