#pragma once
// The vault's history as records: the commit log, the files that changed
// between two states, one file's diff, and the paths of a status listing.
// Nothing here writes to the vault.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vault/git.hpp"

namespace corvane {

struct GitCommit {
  std::string hash;     // abbreviated, as git prints "%h"
  std::string subject;  // "%s"
  std::string date;     // author date, "%ai"
  bool operator==(const GitCommit&) const = default;
};

enum class DiffStatus : std::uint8_t { Added, Modified, Deleted, Renamed };

struct DiffEntry {
  std::string path;                     // for a rename, the new path
  std::optional<std::string> old_path;  // only for a rename
  DiffStatus status = DiffStatus::Modified;
  bool operator==(const DiffEntry&) const = default;
};

// "-c core.quotepath=off -c color.ui=false": names as they are, no colours.
std::vector<std::string> git_quiet_output_prefix();

// Newest first; a repository without commits gives an empty list.
GitResult<std::vector<GitCommit>> git_log_entries(const std::filesystem::path& vault);

// Files changed from `from` to `to`; without `to`, from `from` to the
// working state, untracked notes and settings files counted as added and
// everything sorted by path.
GitResult<std::vector<DiffEntry>> git_diff_name_status(const std::filesystem::path& vault,
                                                       std::string_view from,
                                                       std::optional<std::string_view> to);

// Untracked notes and settings files, as git prints them.
GitResult<std::vector<std::string>> git_untracked_vault_files(const std::filesystem::path& vault);

// One file's unified diff; an untracked file in the working state is shown
// whole, as added.
GitResult<std::string> git_file_diff(const std::filesystem::path& vault, std::string_view from,
                                     std::optional<std::string_view> to, std::string_view path,
                                     std::optional<std::string_view> old_path);

// The status listing the drift check reads ("status --porcelain ...").
GitResult<std::string> git_vault_status_listing(const std::filesystem::path& vault);

std::optional<DiffEntry> parse_name_status_line(std::string_view line);
std::optional<GitCommit> parse_log_line(std::string_view line);
std::vector<std::string> parse_porcelain_paths(std::string_view listing);

// Lines of git output: split at "\n", one "\r" before it dropped, empty
// lines skipped.
std::vector<std::string_view> git_output_lines(std::string_view output);

}  // namespace corvane
