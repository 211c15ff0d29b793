#pragma once
// The known-vault list as the window changes it when a vault joins it, and
// the names a vault gets from its folder.
#include <filesystem>
#include <string>

#include "config/app_config.hpp"

namespace corvane {

// Under the settings lock: the entry first in `vaults`, any other entry with
// its id removed. Save failures are logged by the settings file.
void add_vault_entry(VaultEntry entry);

// A folder's final name as text, each invalid sequence as U+FFFD.
std::string folder_name_text(const std::filesystem::path& name);

// The program's display name, the name of a vault whose folder has none
// (a drive root).
std::string default_vault_name();

// Under the settings lock: the first known vault whose folder is `folder`
// moves to the front; without one, a managed entry named after the folder
// is put first (its id made unique among the others).
void prepare_demo_vault(const std::filesystem::path& folder);

}  // namespace corvane
