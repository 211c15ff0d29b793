#pragma once
// The check for changes made outside the program: which vault files differ
// from the last commit, and whether the program's own uncommitted writes
// (announced by the own-work note) explain them.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vault/git.hpp"

namespace corvane {

// The paths of a `git status --porcelain -z` listing, as git wrote them
// (relative, "/" separators, byte for byte: no quoting in this form), sorted
// by their bytes without duplicates. A rename or copy counts under its new
// path only.
std::vector<std::string> parse_porcelain_z(std::string_view listing);

// The vault's notes and metadata files that differ from HEAD, untracked ones
// included. Empty without a repository or without a first commit.
GitResult<std::vector<std::string>> vault_changed_files(const std::filesystem::path& vault);

struct DriftScan {
  GitResult<std::vector<std::string>> changed;
  // Set when the own-work note explains every change: its trimmed text, the
  // label the program's next snapshot should carry.
  std::optional<std::string> own_work_label;
};

// vault_changed_files, then the own-work note: read, weighed and removed
// (it is consumed whatever the answer). The changes are the program's own
// when the note has text and no changed file that still exists is newer
// than the note's time plus 5 seconds.
DriftScan scan_vault_drift(const std::filesystem::path& vault);

}  // namespace corvane
