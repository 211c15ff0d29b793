// The history jobs on real git vaults: what they list, diff and commit,
// and how each failure becomes a value.
#include "gui/jobs/history_jobs.hpp"

#include <gtest/gtest.h>

#include "config/settings_file.hpp"
#include "git_vault.hpp"
#include "i18n/text_args.hpp"
#include "logging.hpp"
#include "product_profile.hpp"
#include "support/scratch_home.hpp"
#include "vault/git.hpp"
#include "vault/write_registry.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;
using corvane::testing::ScopedEnv;
using corvane::testing::spit;
using testing::commit_all;
using testing::commits_of;
using testing::person_note;
using testing::write_notes;

// The whole error text that both comparison jobs return when git cannot be found. The tests
// compare it in full, so a change of wording or of the dash must be made here as well.
constexpr std::string_view kNoGit = "git not found on PATH \u2014 version history disabled";

// `home` must stay declared before `vault`: members are initialised in the order of declaration,
// and the vault's path is built from `home.root()`. The fixture only computes that path; the tests
// write the notes and make the repository themselves.
struct HistoryJobs : ::testing::Test {
  testing::ScratchHome home{*desktop::product_profile()};
  fs::path vault = home.root() / "Lis family";

  void write_two_persons() {
    write_notes(vault, {{"Persons/I1.md", person_note("I1", "Anna Lis")},
                        {"Persons/I2.md", person_note("I2", "Jan Lis")}});
  }
  // The repository's .git folder swapped for a file pointing elsewhere,
  // which the core refuses to use: every git step fails.
  void break_repository() {
    // The folder has to be moved away first, since a file cannot be written where a directory of
    // the same name stands. Call this after the commits a test needs.
    fs::rename(vault / ".git", vault / ".git-kept");
    spit(vault / ".git", "gitdir: /elsewhere\n");
  }
};

// Keeps the order of the entries, so a comparison with a literal list checks the sorting of the
// result as well as its contents.
std::vector<std::string> paths_of(const std::vector<DiffEntry>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries) out.push_back(e.path);
  return out;
}

TEST_F(HistoryJobs, TheFirstCommitComparedWithItsParentListsEveryFileAsAdded) {
  write_two_persons();
  spit(vault / "vocab.toml", "");
  const GitCommit first = commit_all(vault, "first");

  // `hash^` is git's name for a commit's first parent. The first commit has none, so the job falls
  // back to the empty tree and reports in `from` the id it really compared with, not the text it
  // was given.
  const HistoryDiffOutput out = history_diff_job(vault, first.hash + "^", "In the first", first.hash);
  EXPECT_EQ(out.from, kGitEmptyTree) << "the parent names no commit";
  EXPECT_EQ(out.to, first.hash);
  EXPECT_EQ(out.title, "In the first");
  ASSERT_TRUE(out.result) << out.result.error();
  // The ignore file the repository's set-up wrote went in with the notes.
  EXPECT_EQ(paths_of(*out.result),
            (std::vector<std::string>{".gitignore", "Persons/I1.md", "Persons/I2.md", "vocab.toml"}));
  for (const DiffEntry& e : *out.result) EXPECT_EQ(e.status, DiffStatus::Added) << e.path;
}

TEST_F(HistoryJobs, TheEmptyTreeIsNamedInTheRepositorysOwnHashAlgorithm) {
  fs::create_directories(vault);
  // The repository is made by hand before `commit_all`, so that the call to `ensure_git_repo` in
  // there meets one that already uses SHA-256. The other way round the notes would go into a
  // repository with the default algorithm.
  ASSERT_TRUE(git_run(vault, {"init", "--object-format=sha256"}));
  write_two_persons();
  const GitCommit first = commit_all(vault, "first");

  const std::string empty = empty_tree_id(vault);
  // A SHA-256 id has 64 hex digits and a SHA-1 id has 40, so the constant `kGitEmptyTree` names
  // nothing in this repository. The id has to be found for the repository at hand.
  EXPECT_EQ(empty.size(), 64u) << empty;
  EXPECT_NE(empty, kGitEmptyTree);
  const HistoryDiffOutput out = history_diff_job(vault, first.hash + "^", "t", first.hash);
  EXPECT_EQ(out.from, empty);
  ASSERT_TRUE(out.result) << out.result.error();
  // Just the two notes. The test above also lists a .gitignore, because there `commit_all` set the
  // repository up; here it existed already.
  EXPECT_EQ(out.result->size(), 2u);

  const fs::path plain = home.root() / "plain";
  fs::create_directories(plain);
  ASSERT_TRUE(ensure_git_repo(plain));
  EXPECT_EQ(empty_tree_id(plain), kGitEmptyTree);
}

TEST_F(HistoryJobs, WithoutAnEndTheComparisonIsWithThePresentFiles) {
  write_two_persons();
  const GitCommit first = commit_all(vault, "first");
  // One committed note is edited and one new note is written, neither handed to git. The list must
  // then hold I1 as modified and I3 as added, though git does not track I3 yet, and must leave out
  // the unchanged I2.
  spit(vault / "Persons" / "I1.md", person_note("I1", "Anna Nowak"));
  spit(vault / "Persons" / "I3.md", person_note("I3", "Ewa Lis"));

  const HistoryDiffOutput out = history_diff_job(vault, first.hash, "now", std::nullopt);
  EXPECT_EQ(out.from, first.hash);
  ASSERT_TRUE(out.result) << out.result.error();
  ASSERT_EQ(out.result->size(), 2u);
  EXPECT_EQ((*out.result)[0], (DiffEntry{"Persons/I1.md", std::nullopt, DiffStatus::Modified}));
  EXPECT_EQ((*out.result)[1], (DiffEntry{"Persons/I3.md", std::nullopt, DiffStatus::Added}));

  const FileDiffOutput changed = history_file_diff_job(vault, first.hash, "Persons/I1.md", std::nullopt, std::nullopt);
  ASSERT_TRUE(changed.result) << changed.result.error();
  // The diff is searched for its removed and added lines instead of being compared whole, as git's
  // diff text also carries headers with blob ids.
  EXPECT_NE(changed.result->find("-name: Anna Lis"), std::string::npos) << *changed.result;
  EXPECT_NE(changed.result->find("+name: Anna Nowak"), std::string::npos) << *changed.result;
  const FileDiffOutput added = history_file_diff_job(vault, first.hash, "Persons/I3.md", std::nullopt, std::nullopt);
  ASSERT_TRUE(added.result) << added.result.error();
  EXPECT_NE(added.result->find("+name: Ewa Lis"), std::string::npos) << *added.result;
  EXPECT_EQ(added.from, first.hash);
}

TEST_F(HistoryJobs, WithoutGitComparisonsFailWithTheTextAndSnapshotsCommitNothing) {
  write_two_persons();
  // The commit and its hash must be in hand before PATH is replaced below, because `commit_all`
  // needs git itself.
  const GitCommit first = commit_all(vault, "first");
  spit(vault / "Persons" / "I1.md", person_note("I1", "Anna Nowak"));
  ScopedEnv no_path("PATH", "");
  log::Capture capture;

  const HistoryDiffOutput listed = history_diff_job(vault, first.hash, "t", std::nullopt);
  ASSERT_FALSE(listed.result);
  EXPECT_EQ(listed.result.error(), kNoGit);
  const FileDiffOutput file = history_file_diff_job(vault, first.hash, "Persons/I1.md", std::nullopt, std::nullopt);
  ASSERT_FALSE(file.result);
  EXPECT_EQ(file.result.error(), kNoGit);

  const AutoSnapshotResult automatic = auto_snapshot_job(vault, "edit");
  // The result has layers: an error text or a success, and inside the success a snapshot or
  // nothing. A missing git counts as a success with nothing made, so the caller has no failure to
  // show, whereas the comparisons above do return an error.
  ASSERT_TRUE(automatic);
  EXPECT_FALSE(*automatic);
  EXPECT_TRUE(std::holds_alternative<snapshot::NoGit>(user_snapshot_job(vault, "1.1.0")));
  EXPECT_EQ(capture.count(log::Level::Warn), 0u) << "a missing git is no failure";
  // No commit was made, so no label may be stored either.
  EXPECT_FALSE(load_app_config().snapshot_version);
}

TEST_F(HistoryJobs, TheAutomaticSnapshotCommitsWhatChangedAndReportsAFailureAsItsStatusText) {
  write_two_persons();
  commit_all(vault, "first");

  const AutoSnapshotResult nothing = auto_snapshot_job(vault, "edit");
  ASSERT_TRUE(nothing);
  EXPECT_FALSE(*nothing) << "nothing was staged";

  // Written as the program writes a note, beside another editor's change
  // to another note, which the commit leaves out.
  spit(vault / "Persons" / "I1.md", person_note("I1", "Anna Nowak"));
  // Registers the path as the program's own change. The automatic commit takes registered paths,
  // which is why I1 goes in while I3, written below without this call, stays untracked.
  note_vault_note_changed(vault, "Persons/I1.md");
  spit(vault / "Persons" / "I3.md", person_note("I3", "Ewa Lis"));
  const AutoSnapshotResult made = auto_snapshot_job(vault, "Renamed Anna");
  // Three steps are checked in turn: the job succeeded, it made a commit, and the shared pointer
  // to the snapshot is not null. The lines below rely on all three.
  ASSERT_TRUE(made && *made && **made);
  // The snapshot carries the log as it stands after the commit, newest first, so it must equal a
  // fresh reading of the repository.
  EXPECT_EQ((**made)->log, commits_of(vault));
  ASSERT_EQ((**made)->log.size(), 2u);
  EXPECT_EQ((**made)->log.front().subject, "Renamed Anna");
  auto untracked = git_output(vault, {"status", "--porcelain"});
  ASSERT_TRUE(untracked);
  EXPECT_EQ(*untracked, "?? Persons/I3.md\n") << "the other editor's note is not committed";

  // A registered change is needed again, so that the job has something to commit when it meets the
  // broken repository.
  spit(vault / "Persons" / "I1.md", person_note("I1", "Anna Wolf"));
  note_vault_note_changed(vault, "Persons/I1.md");
  break_repository();
  log::Capture capture;
  const AutoSnapshotResult failed = auto_snapshot_job(vault, "edit");
  ASSERT_FALSE(failed);
  // The error is already the translated status line with git's text put into it. Only the
  // beginning is compared, since the rest depends on the system's own message.
  EXPECT_TRUE(failed.error().starts_with(lookup_text_with_args("status.git_failed", {{"err", "git I/O error: "}})))
      << failed.error();
  EXPECT_EQ(capture.count(log::Level::Warn, "git (automatic snapshot) did not complete: git I/O error: "), 1u);
}

TEST_F(HistoryJobs, TheUserSnapshotMakesTheRepositoryCommitsAndStoresItsLabel) {
  write_two_persons();
  // Makes sure that the repository found afterwards is the work of `user_snapshot_job`, which sets
  // one up where there is none.
  ASSERT_FALSE(fs::exists(vault / ".git"));

  const SnapshotOutcome saved = user_snapshot_job(vault, "1.1.0");
  ASSERT_TRUE(std::holds_alternative<snapshot::Saved>(saved));
  EXPECT_EQ(std::get<snapshot::Saved>(saved).version, "1.1.0");
  EXPECT_EQ(std::get<snapshot::Saved>(saved).log, commits_of(vault));
  ASSERT_EQ(commits_of(vault).size(), 1u);
  EXPECT_EQ(commits_of(vault).front().subject, lookup_text_with_args("history.commit_user", {{"v", "1.1.0"}}));
  EXPECT_EQ(load_app_config().snapshot_version, "1.1.0");

  // A clean vault: nothing committed, and the label stays for the next try.
  EXPECT_TRUE(std::holds_alternative<snapshot::Nothing>(user_snapshot_job(vault, "1.2.0")));
  // The stored label is the base for the next one, so storing 1.2.0 without a commit would make
  // the following snapshot skip a number.
  EXPECT_EQ(load_app_config().snapshot_version, "1.1.0");

  spit(vault / "Persons" / "I1.md", person_note("I1", "Anna Nowak"));
  break_repository();
  const SnapshotOutcome failed = user_snapshot_job(vault, "1.2.0");
  ASSERT_TRUE(std::holds_alternative<snapshot::Failed>(failed));
  // Unlike the automatic job, this one hands back git's text without the translated sentence
  // around it; `v0` begins directly with the git error.
  EXPECT_TRUE(std::get<snapshot::Failed>(failed).v0.starts_with("git I/O error: ")) << "the bare git text";
  EXPECT_EQ(load_app_config().snapshot_version, "1.1.0");
}

TEST(DiffEntryPosition, OnlyTheWholeRelativePathMatches) {
  // The first and the last entry have the same path on purpose: the lookup of "Persons/Anna.md"
  // must give 0, the first match, and not 2. The second entry ends in the same path, which must
  // not count as a match.
  const std::vector<DiffEntry> entries = {{"Persons/Anna.md", std::nullopt, DiffStatus::Modified},
                                          {"Archive/Persons/Anna.md", std::nullopt, DiffStatus::Added},
                                          {"Persons/Anna.md", std::nullopt, DiffStatus::Deleted}};
  // The cases without an index differ from an entry by a missing folder, by case or by a trailing
  // space. None of these is evened out before comparing.
  const struct {
    std::string path;
    std::optional<std::size_t> index;
  } cases[] = {
      {"Persons/Anna.md", 0},  {"Archive/Persons/Anna.md", 1}, {"Anna.md", std::nullopt},
      {"persons/anna.md", std::nullopt}, {"Persons/Anna.md ", std::nullopt}, {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(position_of_diff_entry(entries, c.path), c.index) << c.path;
}

}  // namespace
}  // namespace corvane::ui
