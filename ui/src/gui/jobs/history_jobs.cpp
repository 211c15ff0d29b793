/*
 * Runs git work for snapshots and comparisons off the caller's path and turns each ending into one
 * message. Each spawn function pairs a plain job function, which blocks on git, with two
 * callbacks, one for its result and one for a job that broke off; both build the same message
 * type. The messages carry the vault, and all but those of the automatic snapshot and the counters
 * stamp also a request number, so a late answer can be matched to its question. Jobs get copies of
 * what they need and never touch App; only the functions at the end do, on the caller's side.
 */
#include "gui/jobs/history_jobs.hpp"

#include <memory>
#include <string_view>
#include <utility>

#include "config/settings_file.hpp"
#include "gui/app/app.hpp"
#include "gui/app/screens/history_diff.hpp"
#include "gui/background/spawn.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "logging.hpp"
#include "text.hpp"
#include "vault/git.hpp"
#include "vault/git_commit.hpp"
#include "vault/write_registry.hpp"

namespace corvane::ui {

namespace fs = std::filesystem;

namespace {

constexpr const char* kHistoryJobsGitLog = "corvane_core::vault::git";

// Done says only that git ran through. Whether a commit was made is the bool inside the result,
// which callers test separately.
enum class GitStep { Done, NoGit, Failed };

// How a snapshot reads one git step: a missing git is no history at all
// (silently); any other failure is logged and passed on.
template <class T>
GitStep read_git_step(const GitResult<T>& result, std::string_view context) {
  if (result) return GitStep::Done;
  // Tested before the warning, so a machine without git does not get a log line at every snapshot.
  if (result.error().kind == GitErrorKind::NotFound) return GitStep::NoGit;
  LOG_WARN(kHistoryJobsGitLog, "git ({}) did not complete: {}", context, result.error().display());
  return GitStep::Failed;
}

// The commit list after a commit; a list that cannot be read is empty,
// since the commit itself was made.
std::vector<GitCommit> log_after_commit(const fs::path& vault) {
  auto log = git_log_entries(vault);
  if (!log) return {};
  return std::move(*log);
}

}  // namespace

// --- Snapshots ----------------------------------------------------------------

AutoSnapshotResult auto_snapshot_job(const fs::path& vault, const std::string& message) {
  // Only the notes this program wrote: an outside editor's change to
  // another note stays for its own commit.
  const std::vector<std::string> notes = take_vault_notes_changed(vault);
  // The notes were taken off the registry before the commit, so any failure, a missing git
  // included, must hand them back, or the next automatic snapshot would pass them over.
  auto committed = git_commit_vault_notes(vault, message, notes);
  if (!committed) give_back_vault_notes_changed(vault, notes);
  switch (read_git_step(committed, "automatic snapshot")) {
    case GitStep::NoGit: return std::optional<Shared<AutoSnapshot>>{};
    case GitStep::Failed:
      // One line on the status line; git's whole text went to the log.
      return std::unexpected(lookup_text_with_args("status.git_failed", {{"err", committed.error().display_line()}}));
    case GitStep::Done: break;
  }
  // Git ran but there was nothing to commit: an empty optional, the same answer as for a missing
  // git, so neither shows up as an error.
  if (!*committed) return std::optional<Shared<AutoSnapshot>>{};
  return std::optional<Shared<AutoSnapshot>>(std::make_shared<const AutoSnapshot>(AutoSnapshot{log_after_commit(vault)}));
}

// Folds two layers of failure into one: a job that broke off becomes the error text of the result
// itself, so the receiver has a single error case to handle.
Message auto_snapshot_result_message(fs::path vault, JobOutcome<AutoSnapshotResult> outcome) {
  AutoSnapshotResult result = outcome ? std::move(*outcome) : AutoSnapshotResult(std::unexpected(outcome.error()));
  return m::AutoSnapshotDone{std::move(vault), std::move(result)};
}

tk::Task spawn_auto_snapshot_job(fs::path vault, std::string message) {
  return spawn_job([vault, message] { return auto_snapshot_job(vault, message); },
                   [vault](AutoSnapshotResult result) { return auto_snapshot_result_message(vault, std::move(result)); },
                   [vault](std::string why) { return auto_snapshot_result_message(vault, std::unexpected(std::move(why))); });
}

// StampCommitted has no place for an error: a missing git, a failed commit, nothing to commit and
// a broken-off job all arrive as an empty list. A filled list therefore means that the stamp was
// committed.
tk::Task spawn_stamp_commit_job(fs::path vault, std::optional<std::string> before) {
  return spawn_job(
      [vault, before] {
        auto committed = git_commit_counters_stamp(vault, before, lookup_text("history.commit_counters"));
        // The order matters: the bool may be read only once the step is known to be Done, since a
        // failed result holds no value.
        if (read_git_step(committed, "counters stamp") != GitStep::Done || !*committed) return std::vector<GitCommit>{};
        return log_after_commit(vault);
      },
      [vault](std::vector<GitCommit> log) { return m::StampCommitted{vault, std::move(log)}; },
      [vault](std::string) { return m::StampCommitted{vault, {}}; });
}

// Unlike the automatic snapshot this commits the whole vault and reports every ending by its own
// type, a missing git included. The version label is stored only after a commit was made, so
// Nothing, NoGit and Failed leave the old label in the settings.
SnapshotOutcome user_snapshot_job(const fs::path& vault, const std::string& version) {
  // A vault without a repository gets one; if that fails the commit says why.
  (void)read_git_step(ensure_git_repo(vault), "user snapshot");
  const std::string message = lookup_text_with_args("history.commit_user", {{"v", version}});
  auto committed = git_commit_vault(vault, message);
  switch (read_git_step(committed, "user snapshot")) {
    case GitStep::NoGit: return snapshot::NoGit{};
    case GitStep::Failed: return snapshot::Failed{committed.error().display()};
    case GitStep::Done: break;
  }
  if (!*committed) return snapshot::Nothing{};
  // Only the label is this job's to write, on a fresh load under the lock.
  (void)update_app_config([&](AppConfig& settings) { settings.snapshot_version = version; });
  return snapshot::Saved{version, log_after_commit(vault)};
}

Message user_snapshot_result_message(fs::path vault, std::size_t request, JobOutcome<SnapshotOutcome> outcome) {
  if (!outcome) return m::SnapshotDone{std::move(vault), request, snapshot::Failed{std::move(outcome.error())}};
  return m::SnapshotDone{std::move(vault), request, std::move(*outcome)};
}

tk::Task spawn_user_snapshot_job(fs::path vault, std::string version, std::size_t request) {
  return spawn_job([vault, version = std::move(version)] { return user_snapshot_job(vault, version); },
                   [vault, request](SnapshotOutcome outcome) {
                     return user_snapshot_result_message(vault, request, std::move(outcome));
                   },
                   [vault, request](std::string why) {
                     return user_snapshot_result_message(vault, request, std::unexpected(std::move(why)));
                   });
}

// --- Comparisons ----------------------------------------------------------------

std::string empty_tree_id(const fs::path& vault) {
  // The null device is an empty file: hashed as a tree it names the empty
  // tree in the repository's own hash algorithm.
  auto out = git_output(vault, {"hash-object", "-t", "tree", git_null_device()});
  // Git ends the id with a newline, hence the trim. If the command fails or prints only blanks,
  // the built-in id below is used instead.
  if (out) {
    const std::string_view id = text::trim(*out);
    if (!id.empty()) return std::string(id);
  }
  return std::string(kGitEmptyTree);
}

// Without `to` the comparison runs against the working tree. The `from` handed back is the one
// really used: for the first commit's missing parent that is the empty tree's id, and passing this
// id in again gives the same id, as it names no commit either.
HistoryDiffOutput history_diff_job(const fs::path& vault, std::string from, std::string title,
                                   std::optional<std::string> to) {
  // The parent of the first commit names none: its changes are the whole
  // commit, compared with the empty tree.
  if (!git_rev_is_commit(vault, from)) from = empty_tree_id(vault);
  auto listed = git_diff_name_status(vault, from, to ? std::optional<std::string_view>(*to) : std::nullopt);
  Res<std::vector<DiffEntry>> result = listed ? Res<std::vector<DiffEntry>>(std::move(*listed))
                                              : Res<std::vector<DiffEntry>>(std::unexpected(listed.error().display()));
  return {std::move(from), std::move(to), std::move(title), std::move(result)};
}

Message history_diff_result_message(fs::path vault, std::size_t request, JobOutcome<HistoryDiffOutput> outcome) {
  // The job's own output is lost here, so both ends and the title stay blank; vault and request
  // alone tell which comparison failed.
  if (!outcome)
    return m::HistoryDiffLoaded{std::move(vault), request, {}, std::nullopt, {},
                                std::unexpected(std::move(outcome.error()))};
  return m::HistoryDiffLoaded{std::move(vault),          request,         std::move(outcome->from),
                              std::move(outcome->to),    std::move(outcome->title), std::move(outcome->result)};
}

tk::Task spawn_history_diff_job(fs::path vault, std::string from, std::string title, std::optional<std::string> to,
                                std::size_t request) {
  return spawn_job(
      [vault, from = std::move(from), title = std::move(title), to = std::move(to)] {
        return history_diff_job(vault, from, title, to);
      },
      [vault, request](HistoryDiffOutput out) { return history_diff_result_message(vault, request, std::move(out)); },
      [vault, request](std::string why) {
        return history_diff_result_message(vault, request, std::unexpected(std::move(why)));
      });
}

// Here `from` goes to git as given, without the swap for the empty tree, so it should be the
// `from` that history_diff_job handed back.
FileDiffOutput history_file_diff_job(const fs::path& vault, std::string from, const std::string& path,
                                     std::optional<std::string> to, const std::optional<std::string>& old_path) {
  auto diff = git_file_diff(vault, from, to ? std::optional<std::string_view>(*to) : std::nullopt, path,
                            old_path ? std::optional<std::string_view>(*old_path) : std::nullopt);
  Res<std::string> result =
      diff ? Res<std::string>(std::move(*diff)) : Res<std::string>(std::unexpected(diff.error().display()));
  return {std::move(from), std::move(to), std::move(result)};
}

// The index comes from the caller, not from the job's output, so a failure too can be put on the
// right entry of the list.
Message history_file_diff_result_message(fs::path vault, std::size_t request, JobOutcome<FileDiffOutput> outcome,
                                         std::size_t index) {
  if (!outcome)
    return m::HistoryDiffFileLoaded{std::move(vault), request, {}, std::nullopt, index,
                                    std::unexpected(std::move(outcome.error()))};
  return m::HistoryDiffFileLoaded{std::move(vault),       request, std::move(outcome->from),
                                  std::move(outcome->to), index,   std::move(outcome->result)};
}

tk::Task spawn_file_diff_job(fs::path vault, std::string from, std::string path, std::optional<std::string> to,
                             std::optional<std::string> old_path, std::size_t index, std::size_t request) {
  return spawn_job(
      [vault, from = std::move(from), path = std::move(path), to = std::move(to), old_path = std::move(old_path)] {
        return history_file_diff_job(vault, from, path, to, old_path);
      },
      [vault, request, index](FileDiffOutput out) {
        return history_file_diff_result_message(vault, request, std::move(out), index);
      },
      [vault, request, index](std::string why) {
        return history_file_diff_result_message(vault, request, std::unexpected(std::move(why)), index);
      });
}

// Gives the first match: with entries "a.md" and "b.md", the path "b.md" gives 1 and "c.md" gives
// nothing. The comparison is exact, case included.
std::optional<std::size_t> position_of_diff_entry(const std::vector<DiffEntry>& entries, std::string path) {
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (entries[i].path == path) return i;
  return std::nullopt;
}

// With no vault open nothing changes, neither the status line nor the request number.
tk::Task start_history_diff(App& app, std::string from, std::optional<std::string> to, std::string title) {
  const VaultWorkspace* ws = app.workspace();
  if (!ws) return {};
  // Replaced directly: a running comparison is news even over an error line.
  app.status = StatusLine::ordinary(lookup_text("status.diff_running"));
  ++app.status_changes;
  // Counted up before it is passed on: with 4 stored, this job carries 5 and App holds 5 as well,
  // so an answer still carrying 4 can be known as outdated.
  return spawn_history_diff_job(ws->vault_root, std::move(from), std::move(title), std::move(to),
                                ++app.history_diff_request);
}

// Looks at the main tab only; null when no vault is open or another screen is shown there. The
// pointer leads into the workspace, so it should not be kept beyond the current use.
HistoryDiffScreen* shown_history_diff(App& app) {
  VaultWorkspace* ws = app.workspace();
  if (!ws) return nullptr;
  return ws->main_tab.as<HistoryDiffScreen>();
}

// A comparison with `to` set has two fixed ends and needs no second run; only one against the
// working tree can go stale. Base and title are copied from the shown screen, and the new run gets
// its own request number.
tk::Task refresh_working_tree_diff(App& app) {
  const HistoryDiffScreen* shown = shown_history_diff(app);
  if (!shown || shown->to) return {};
  return start_history_diff(app, shown->from, std::nullopt, shown->title);
}

}  // namespace corvane::ui
