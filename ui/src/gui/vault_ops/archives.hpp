#pragma once
// Creating a managed vault, bringing a folder in as one, and opening a known
// one: the leaves the vault handler calls from the picker.
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/app_config.hpp"
#include "config/archives.hpp"
#include "tk/task.hpp"

namespace corvane::ui {

struct App;

// Without a source: claims a new empty managed vault named `name`, lists it
// first and starts opening it (a failure shows its status and keeps the
// picker; an empty task). With one: shows "status.bringing_in" and starts the
// bring-in job, whose task yields ArchiveBroughtIn.
tk::Task create_or_bring_in_vault(App& app, std::string_view name,
                                                 std::optional<std::filesystem::path> source);

// Under the settings lock: the known vault with `id` moves to the front.
void remember_opened_vault(std::string_view id);

// The translated status text of a vault-folder error.
std::string archive_error_status_text(const RegistryError& error);

// Copies `source` into a newly claimed managed vault named `name`: refused
// when the source holds the archives folder; folders and regular files
// only (links and special files are skipped and logged); a failed copy
// removes the folder it claimed. The error is the status text to show.
std::expected<VaultEntry, std::string> bring_in_archive_job(std::vector<VaultEntry> known,
                                                            std::filesystem::path source, std::string name);

// bring_in_archive_job on the worker pool; yields ArchiveBroughtIn, with
// "status.archive_copy_crashed" when the job did not complete.
tk::Task bring_in_archive_task(std::vector<VaultEntry> known, std::filesystem::path source, std::string name);

}  // namespace corvane::ui
