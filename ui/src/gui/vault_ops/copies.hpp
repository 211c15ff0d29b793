#pragma once
// Zip copies of the open vault and restoring one as a new vault: the vault
// handler's arms for them, their leaves and their dialogs.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/app_config.hpp"
#include "gui/app/message.hpp"
#include "tk/task.hpp"

namespace corvane::ui {

struct App;

// The arm's task when `message` is one of the copies' variants (each is
// taken, also when its arm does nothing); none for any other message.
std::optional<tk::Task> copies_arm(App& app, Message& message);

// A copy of the open vault, or first the folder dialog when the settings
// name no folder for copies (the copy follows the chosen folder).
tk::Task start_backup_copy(App& app);

// Stores `dir` as the folder for copies unless it lies in a known vault,
// also through links; with `then_copy` the copy that waited for it starts.
tk::Task set_backup_folder(App& app, const std::filesystem::path& dir, bool then_copy);

// Names the vault a copy becomes, shows "status.restoring" and starts the
// restore job (which ends in BackupRestored).
tk::Task start_restore_backup(App& app, const std::filesystem::path& zip);

// The folder dialog for copies (answers BackupFolderPicked carrying
// `then_copy`) and the open dialog for a copy (answers RestoreBackupPicked).
tk::Task backup_folder_dialog(bool then_copy);
tk::Task restore_backup_dialog();

// A copy's stamp: an optional "+", then decimal digits only, within 64 bits.
std::optional<std::uint64_t> parse_copy_stamp(std::string_view text);
// The UTC calendar day of Unix seconds as "YYYY-MM-DD".
std::string utc_day_text(std::uint64_t seconds);
// "{name} (copy from {date})" for the copy at `zip`: the name of the known
// vault whose id the file name carries (else that id), the day of its stamp
// (else "backup.unknown_day").
std::string restored_vault_name(const std::filesystem::path& zip, const std::vector<VaultEntry>& known);

}  // namespace corvane::ui
