#pragma once
// The known-vault list and the backup settings: the changes made to them
// and what their stored values mean.
//
// Every change is made on a freshly loaded record under the settings lock
// (update_app_config); these functions only change the record in memory.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "config/app_config.hpp"
#include "result.hpp"

namespace corvane {

// Removes every entry with the entry's id and puts the entry first. A
// folder whose path is not valid UTF-8 cannot be stored in the settings
// file, so it is refused and the list is left as it was.
Status remember_vault_entry(std::vector<VaultEntry>& vaults, VaultEntry entry);

enum class BackupFolderChoice : std::uint8_t {
  Set,          // `backup.dir` now names the folder (`backup` created when absent)
  InsideVault,  // the folder lies inside a known vault: nothing changed
  NotUtf8,      // the path cannot be stored in the settings file: nothing changed
};

// The folder picked for backup copies.
BackupFolderChoice set_backup_folder(AppConfig& config, const std::filesystem::path& dir);

// Whether `folder` is one of the vault folders or lies below one, compared
// by whole path components.
bool folder_inside_known_vault(const std::vector<VaultEntry>& vaults, const std::filesystem::path& folder);

// The three counts with their values when absent (1, 10, 14 days/copies).
struct BackupCounts {
  std::uint32_t every_days = 1;
  std::uint32_t keep_last = 10;
  std::uint32_t nag_after_days = 14;
};
BackupCounts effective_backup_counts(const std::optional<BackupConfig>& backup);

// Sets `last_backup_at` of the first entry whose id equals `vault_id`
// (byte for byte); an unknown id changes nothing. Callers hold the
// settings lock between loading and saving.
void record_vault_backup_time(std::vector<VaultEntry>& vaults, std::string_view vault_id,
                              std::uint64_t unix_seconds);

// Seconds since 1970-01-01 UTC; 0 for a clock before 1970.
std::uint64_t unix_seconds_now();
// Whole days from `last` to `now`; 0 when `last` lies in the future.
std::uint64_t backup_age_days(std::uint64_t last, std::uint64_t now);

// The copy at exit: without an earlier copy, whenever the vault changed;
// with one, when the vault changed and the last copy is at least
// min(every_days, nag_after_days) days old.
bool backup_due_at_exit(const VaultEntry& entry, const BackupCounts& counts, bool vault_changed,
                        std::uint64_t now);

enum class CopyReminder : std::uint8_t { None, Stale, Never };
// The reminder after a vault is opened; `age_days` is filled for Stale.
// `vault_changed` is whether files changed since the last copy (or, with
// no copy yet, whether the vault holds any file).
CopyReminder copy_reminder(const VaultEntry& entry, const std::optional<BackupConfig>& backup, bool vault_changed,
                           std::uint64_t now, std::uint64_t* age_days = nullptr);

}  // namespace corvane
