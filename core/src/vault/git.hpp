#pragma once
// The vault's history is a git repository inside the vault, run through the
// git program as a child process. This module starts every git child, turns
// its outcome into a result or a GitError, and sets a vault up as a
// repository. Commits live in git_commit.hpp, log and diffs in
// git_history.hpp.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "result.hpp"

namespace corvane {

enum class GitErrorKind : std::uint8_t {
  NotFound,  // git could not be started: not found along PATH
  Io,        // any other start or wait failure, or a file-system error of the set-up
  Exited,    // git ran and ended unsuccessfully
};

struct GitError {
  GitErrorKind kind = GitErrorKind::Io;
  // Exited: git's exit code, absent when the child was ended by a signal.
  std::optional<std::int32_t> exit_code;
  // Io: the system error's text. Exited: git's standard error, decoded
  // lossily and kept untrimmed.
  std::string text;

  static GitError not_found();
  static GitError io(std::string text);
  static GitError exited(std::optional<std::int32_t> code, std::string stderr_text);

  // The fixed display texts shown to the user and written to the log.
  std::string display() const;
  // The display on one line, for a status line: git's first line that is
  // not blank (the one that says what failed); the rest belongs in the log.
  std::string display_line() const;

  bool operator==(const GitError&) const = default;
};

template <class T>
using GitResult = std::expected<T, GitError>;
using GitStatus = std::expected<void, GitError>;

// Runs git in `vault` with `args`, capturing and discarding its output.
GitStatus git_run(const std::filesystem::path& vault, const std::vector<std::string>& args);
// Runs git in `vault` with `args`; git's standard output, decoded lossily.
GitResult<std::string> git_output(const std::filesystem::path& vault,
                                  const std::vector<std::string>& args);

// The outcome of one git child, for callers that read non-zero exit codes
// themselves (a status of 1 meaning "differs", for instance).
struct GitChildOutput {
  std::optional<std::int32_t> exit_code;
  std::string stdout_text;  // decoded lossily
  std::string stderr_text;  // decoded lossily
};
// Runs git in `vault`; only a failure to start (NotFound, Io) is an error.
GitResult<GitChildOutput> git_child(const std::filesystem::path& vault,
                                    const std::vector<std::string>& args);
// git_run with `input` as the child's standard input.
GitStatus git_run_with_input(const std::filesystem::path& vault, const std::vector<std::string>& args,
                             std::string input);

// True when "git --version" starts and exits with 0.
bool git_available();
// True when `revision` names a commit of the vault's repository. A revision
// outside the accepted forms (git_revision_is_safe) is never asked about.
bool git_rev_is_commit(const std::filesystem::path& vault, std::string_view revision);
// True when git reports a non-blank value for `key` (any configuration level).
bool git_config_is_set(const std::filesystem::path& vault, std::string_view key);

// Makes `vault` a repository: "init" and the ignore file when there is no
// `.git` yet, then the commit identity where git reports none.
GitStatus ensure_git_repo(const std::filesystem::path& vault);
// The same in two steps: the repository and its ignore files, then the
// identity, which only a commit needs, so that a pass starting a vault sets
// it beside its first writes. A kill between the two leaves a repository
// that the next ensure_git_repo gives the identity.
GitStatus ensure_git_repo_without_identity(const std::filesystem::path& vault);
void ensure_git_identity(const std::filesystem::path& vault);

// "." + short name + "-backup": the vault's safety-net folder.
const std::string& vault_backup_folder_name();

// Safety-net folder names of earlier versions, still left out of history
// where a vault has one.
const std::vector<std::string>& older_backup_folder_names();

// The lines the program keeps in the repository's `info/exclude`: the
// safety-net folders (the current name and the older ones), the ".bak"
// copies of the settings files, and the derived files at the top.
std::vector<std::string> own_exclude_lines();

// Adds each of own_exclude_lines that is missing to the vault's
// `.git/info/exclude` (made when absent); the user's `.gitignore` is never
// touched. Nothing without a `.git` folder. ensure_git_repo and the
// whole-vault commit call it.
Status ensure_own_files_excluded(const std::filesystem::path& vault);

// The seven lines of the ignore file that ensure_git_repo writes.
std::string git_ignore_file_text();

// Revisions handed to git by this module: "HEAD" or a hexadecimal object
// name (4 to 64 digits, the empty tree included), optionally followed by
// parent steps ("^", "^2", "~", "~3"). Anything else could read as an
// option or a revision expression and is refused.
bool git_revision_is_safe(std::string_view revision);

// git's well-known empty tree, the "from" side when a revision has no parent.
inline constexpr std::string_view kGitEmptyTree = "4b825dc642cb6eb9a060e54bf8d69288fbee4904";

// The operating system's null device ("/dev/null", or "NUL" on Windows).
std::string git_null_device();

// The mail domain of the commit identity git is given when the vault has none.
inline constexpr std::string_view kCommitMailDomain = "users.noreply.corvane.invalid";

}  // namespace corvane
