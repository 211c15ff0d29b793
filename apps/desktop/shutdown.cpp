/*
 * Runs the two exit steps on the first vault in the config: a git commit, then a zip backup. Each
 * step loads the config for itself, so the backup sees what the autosave stored. A failed commit
 * or backup is logged and ends its step before the config is touched.
 */
#include "shutdown.hpp"

#include "config/settings_file.hpp"
#include "config/vault_list.hpp"
#include "text.hpp"
#include "i18n/text_args.hpp"
#include "logging.hpp"
#include "vault/backup.hpp"
#include "vault/git_commit.hpp"
#include "vault/version_text.hpp"

namespace corvane::desktop {

namespace {

constexpr const char* kGitTarget = "corvane_core::vault::git";
constexpr const char* kGuiTarget = "corvane_ui::gui";

}  // namespace

void autosave_on_exit() {
  const AppConfig config = load_app_config();
  // A default config passes this check, so autosave is on until someone turns it off.
  if (config.autocommit == false || config.vaults.empty()) return;
  const VaultEntry& vault = config.vaults.front();
  // The message carries the new version, so it is worked out before the commit. With none stored,
  // 1.0.0 becomes 1.0.1.
  const std::string next = bump_version_text(config.snapshot_version.value_or("1.0.0"), false);
  const std::string message = lookup_text_with_args("history.commit_autosave", {{"v", next}});
  auto committed = git_commit_vault(vault.path, message);
  if (!committed) {
    LOG_WARN(kGitTarget, "git ({}) did not complete: {}", "autosave on exit", committed.error().display());
    return;
  }
  // Git succeeded but had nothing to commit, so the version must not advance.
  if (!*committed) return;
  // Only the value this step owns is written back, on a fresh load.
  (void)update_app_config([&](AppConfig& fresh) { fresh.snapshot_version = next; });
}

void backup_on_exit(std::uint64_t now) {
  const AppConfig config = load_app_config();
  if (!config.backup || !config.backup->dir || config.vaults.empty()) return;
  const VaultEntry entry = config.vaults.front();
  const BackupCounts counts = effective_backup_counts(config.backup);
  // The flag tells a vault never backed up from one whose stored time is 0.
  const bool changed =
      vault_changed_since_backup(entry.path, entry.last_backup_at.has_value(), entry.last_backup_at.value_or(0));
  if (!backup_due_at_exit(entry, counts, changed, now)) return;

  auto written = write_vault_backup(entry.path, entry.id, *config.backup->dir, counts.keep_last);
  if (!written) {
    LOG_WARN(kGuiTarget, "backup: {} not written: {}", entry.name, written.error().text());
    return;
  }
  LOG_INFO(kGuiTarget, "backup: {} ({} files, {} records) → {}", entry.name, written->files, written->records,
           text::decode_utf8_lossy(written->path.string()));
  (void)update_app_config([&](AppConfig& fresh) { record_vault_backup_time(fresh.vaults, entry.id, written->at); });
}

void run_shutdown_steps() {
  autosave_on_exit();
  backup_on_exit(unix_seconds_now());
}

}  // namespace corvane::desktop
