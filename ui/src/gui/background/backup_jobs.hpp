#pragma once
// The jobs behind the copies: writing a zip copy of a vault, and restoring
// one as a new managed vault. Both run on the worker pool and end in one
// message (BackupWritten, BackupRestored), also when they crash.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "config/app_config.hpp"
#include "tk/task.hpp"

namespace corvane::ui {

// A copy that landed whole.
struct BackupLanded {
  std::string vault_id;  // the copied vault's id, as the settings list it
  std::string path;      // the zip file, as display text
  std::uint64_t at = 0;  // Unix seconds of the copy (its file name's stamp)
  std::uint64_t records = 0;
  bool operator==(const BackupLanded&) const = default;
};

// BackupWritten's payload: the copy, or the text of why there is none.
struct BackupOutcome {
  std::expected<BackupLanded, std::string> result;
};

// BackupRestored's payload: the restored vault's entry, or the error text.
struct RestoreOutcome {
  std::expected<VaultEntry, std::string> result;
};

// Writes one copy of `vault_folder` into `backup_folder`, keeping the
// `keep` newest copies of that vault.
std::expected<BackupLanded, std::string> backup_copy_job(std::string vault_id, std::filesystem::path vault_folder,
                                                         std::filesystem::path backup_folder, std::uint32_t keep);

// Claims a new managed vault folder named `name` (its slug kept unique
// against `known`) and unpacks `zip` into it. A failure while unpacking
// removes the folder again; a folder that something else filled first is
// left alone.
std::expected<VaultEntry, std::string> restore_backup_job(std::vector<VaultEntry> known, std::string name,
                                                          std::filesystem::path zip);

// The jobs on the worker pool: they yield BackupWritten and BackupRestored,
// with the translated "status.copy_crashed" / "status.restore_crashed" when
// the job did not complete.
tk::Task backup_copy_task(std::string vault_id, std::filesystem::path vault_folder,
                          std::filesystem::path backup_folder, std::uint32_t keep);
tk::Task restore_backup_task(std::vector<VaultEntry> known, std::string name, std::filesystem::path zip);

}  // namespace corvane::ui
