#pragma once
// The background jobs of the vault history: the automatic and the user
// snapshot, the list of files two states differ in, and one file's diff.
// Each job works on its own copies, runs git through the core's git
// functions, turns every failure into a value and ends in one message.
#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "gui/app/message.hpp"
#include "tk/task.hpp"
#include "vault/git_history.hpp"

namespace corvane::ui {

struct App;
struct HistoryDiffScreen;

// A commit the automatic snapshot made: the vault's commit list after it
// (empty when the list could not be read).
struct AutoSnapshot {
  std::vector<GitCommit> log;
};

// Success with the commit made (none when nothing was committed or git is
// missing), or a status text ready to show.
using AutoSnapshotResult = Res<std::optional<Shared<AutoSnapshot>>>;

// What the pool hands back for a job: its value, or the runtime's
// description of a job that did not complete.
template <class T>
using JobOutcome = std::expected<T, std::string>;

AutoSnapshotResult auto_snapshot_job(const std::filesystem::path& vault, const std::string& message);
Message auto_snapshot_result_message(std::filesystem::path vault, JobOutcome<AutoSnapshotResult> outcome);
tk::Task spawn_auto_snapshot_job(std::filesystem::path vault, std::string message);

// The counters file an open stamped, committed on its own
// (git_commit_counters_stamp, with `before` its bytes before the open):
// StampCommitted with the commit list after it, empty when nothing was
// committed. A failure is only logged: the next save commits the file.
tk::Task spawn_stamp_commit_job(std::filesystem::path vault, std::optional<std::string> before);

// Makes the vault a repository if needed and commits it under `version`;
// the label goes into `snapshot_version` once the commit is made.
SnapshotOutcome user_snapshot_job(const std::filesystem::path& vault, const std::string& version);
// The results below name their vault and request: the handler drops one for
// another vault or for an older request of the same kind.
Message user_snapshot_result_message(std::filesystem::path vault, std::size_t request,
                                     JobOutcome<SnapshotOutcome> outcome);
tk::Task spawn_user_snapshot_job(std::filesystem::path vault, std::string version, std::size_t request);

struct HistoryDiffOutput {
  std::string from;  // as used: the empty tree when the input named no commit
  std::optional<std::string> to;
  std::string title;
  Res<std::vector<DiffEntry>> result;
};
// The files changed from `from` to `to` (none: the present files).
HistoryDiffOutput history_diff_job(const std::filesystem::path& vault, std::string from, std::string title,
                                   std::optional<std::string> to);
Message history_diff_result_message(std::filesystem::path vault, std::size_t request,
                                    JobOutcome<HistoryDiffOutput> outcome);
tk::Task spawn_history_diff_job(std::filesystem::path vault, std::string from, std::string title,
                                std::optional<std::string> to, std::size_t request);

struct FileDiffOutput {
  std::string from;
  std::optional<std::string> to;
  Res<std::string> result;  // the patch text
};
FileDiffOutput history_file_diff_job(const std::filesystem::path& vault, std::string from, const std::string& path,
                                     std::optional<std::string> to, const std::optional<std::string>& old_path);
Message history_file_diff_result_message(std::filesystem::path vault, std::size_t request,
                                         JobOutcome<FileDiffOutput> outcome, std::size_t index);
tk::Task spawn_file_diff_job(std::filesystem::path vault, std::string from, std::string path,
                             std::optional<std::string> to, std::optional<std::string> old_path, std::size_t index,
                             std::size_t request);

// The id git gives the empty tree in this vault's repository (another hash
// algorithm names it differently); the SHA-1 id when git cannot say.
std::string empty_tree_id(const std::filesystem::path& vault);

// The index of the first entry whose path is `path`, byte for byte.
std::optional<std::size_t> position_of_diff_entry(const std::vector<DiffEntry>& entries, std::string path);

// Starts the comparison of `from` with `to` (none: the present files) for
// the open vault, with "status.diff_running" on the status line.
tk::Task start_history_diff(App& app, std::string from, std::optional<std::string> to, std::string title);
// The history-diff screen when it is the one on view.
HistoryDiffScreen* shown_history_diff(App& app);
// Runs the open working-tree comparison again (after a save, or when its
// tab is selected); comparisons of two commits never change.
tk::Task refresh_working_tree_diff(App& app);

}  // namespace corvane::ui
