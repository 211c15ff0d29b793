/*
 * Changes the known-vault list and the backup settings in memory, and decides from stored times
 * when a backup copy or a reminder is due. Paths are tested for valid UTF-8 before a record is
 * touched, so a refusal leaves it as it was. The due decisions share one age in whole days and
 * take the current time as an argument, which makes them depend on their inputs alone.
 */
#include "config/vault_list.hpp"

#include <algorithm>
#include <chrono>

#include <fmt/format.h>

#include "text.hpp"

namespace corvane {

namespace fs = std::filesystem;

Status remember_vault_entry(std::vector<VaultEntry>& vaults, VaultEntry entry) {
  if (!text::is_valid_utf8(entry.path.native()))
    return fail(fmt::format("the folder {} cannot be used: its path is not valid UTF-8",
                            text::decode_utf8_lossy(entry.path.native())));
  // The entry was taken by value, so erasing list elements cannot disturb the id compared here,
  // even if the caller copied it from this list.
  std::erase_if(vaults, [&](const VaultEntry& e) { return e.id == entry.id; });
  vaults.insert(vaults.begin(), std::move(entry));
  return {};
}

// The comparison is purely lexical: links are not resolved and relative paths are not made
// absolute. "/a/vault2" is not inside "/a/vault", because whole components are compared.
bool folder_inside_known_vault(const std::vector<VaultEntry>& vaults, const fs::path& folder) {
  fs::path f = folder.lexically_normal();
  for (const auto& v : vaults) {
    fs::path root = v.path.lexically_normal();
    // A trailing separator leaves an empty last component; it is no part.
    auto rb = root.begin(), re = root.end();
    if (rb != re && std::prev(re)->empty()) --re;
    auto fb = f.begin(), fe = f.end();
    bool inside = true;
    for (; rb != re; ++rb, ++fb) {
      if (fb == fe || *fb != *rb) {
        inside = false;
        break;
      }
    }
    // An empty root has no components, so the loop never runs and `inside` stays true; without
    // this test such an entry would claim every folder.
    if (inside && !root.empty()) return true;
  }
  return false;
}

BackupFolderChoice set_backup_folder(AppConfig& config, const fs::path& dir) {
  if (!text::is_valid_utf8(dir.native())) return BackupFolderChoice::NotUtf8;
  if (folder_inside_known_vault(config.vaults, dir)) return BackupFolderChoice::InsideVault;
  if (!config.backup) config.backup.emplace();
  config.backup->dir = dir;
  return BackupFolderChoice::Set;
}

BackupCounts effective_backup_counts(const std::optional<BackupConfig>& backup) {
  BackupCounts c;
  if (!backup) return c;
  c.every_days = backup->every_days.value_or(c.every_days);
  c.keep_last = backup->keep_last.value_or(c.keep_last);
  c.nag_after_days = backup->nag_after_days.value_or(c.nag_after_days);
  return c;
}

std::uint64_t unix_seconds_now() {
  auto s = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  return s < 0 ? 0 : static_cast<std::uint64_t>(s);
}

// The comparison comes first because the unsigned difference would wrap for a time in the future.
// 86399 seconds give 0 days, 90000 give 1.
std::uint64_t backup_age_days(std::uint64_t last, std::uint64_t now) { return now > last ? (now - last) / 86400 : 0; }

bool backup_due_at_exit(const VaultEntry& entry, const BackupCounts& counts, bool vault_changed, std::uint64_t now) {
  if (!vault_changed) return false;
  if (!entry.last_backup_at) return true;
  // The smaller count wins: with every_days 30 and nag_after_days 14, a copy is due from day 14.
  return backup_age_days(*entry.last_backup_at, now) >= std::min(counts.every_days, counts.nag_after_days);
}

CopyReminder copy_reminder(const VaultEntry& entry, const std::optional<BackupConfig>& backup, bool vault_changed,
                           std::uint64_t now, std::uint64_t* age_days) {
  if (!entry.last_backup_at) return vault_changed ? CopyReminder::Never : CopyReminder::None;
  std::uint64_t age = backup_age_days(*entry.last_backup_at, now);
  // Written as soon as an earlier copy is known, so also when the result is None; without a copy
  // the caller's variable stays untouched.
  if (age_days) *age_days = age;
  return vault_changed && age >= effective_backup_counts(backup).nag_after_days ? CopyReminder::Stale
                                                                                : CopyReminder::None;
}

void record_vault_backup_time(std::vector<VaultEntry>& vaults, std::string_view vault_id,
                              std::uint64_t unix_seconds) {
  for (auto& entry : vaults) {
    if (entry.id == vault_id) {
      entry.last_backup_at = unix_seconds;
      return;
    }
  }
}

}  // namespace corvane
