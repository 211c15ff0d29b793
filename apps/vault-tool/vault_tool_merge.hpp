#pragma once
// corvane-vault-tool merge-duplicate: merges one person of a vault into
// another and writes and commits the vault, as the window's merge does.
#include <filesystem>
#include <string>

namespace corvane::bench {

// Exit status: 0 merged, 1 the vault could not be read or written or the
// ids name no two different persons of it.
int merge_duplicate_command(const std::filesystem::path& vault, std::string keep, std::string drop);

}  // namespace corvane::bench
