#pragma once
// Changes of a vault's people marks (founder, last focused person,
// dismissed duplicate pairs), each one load-change-save of config.toml
// under the settings lock. Failed saves are logged by the save itself.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "result.hpp"

namespace corvane {

// The pair of a dismissed duplicate as the duplicate views look it up:
// the byte-wise smaller identifier first.
std::pair<std::string, std::string> ordered_person_pair(std::string_view a, std::string_view b);

// Adds the ordered pair to the vault's dismissed pairs (once).
Status dismiss_duplicate_pair(const std::filesystem::path& vault, std::string_view a, std::string_view b);
// Empties the vault's dismissed pairs; founder and last person stay.
Status restore_dismissed_duplicates(const std::filesystem::path& vault);
// Sets or clears the vault's founder.
Status store_vault_founder(const std::filesystem::path& vault, std::optional<std::string> founder);
// Stores the person last focused in the vault; the file is not written when
// it already holds that person.
Status remember_last_person(const std::filesystem::path& vault, std::string_view person);
// Drops the vault's marks altogether (after a whole-vault rewrite); the
// settings are saved even when there were none.
Status forget_vault_people_settings(const std::filesystem::path& vault);

}  // namespace corvane
