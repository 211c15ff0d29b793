/*
 * Tests how the app notices that a git vault was changed outside it. Each fixture test starts from
 * a vault with one commit, alters files or App state, asks check_vault_drift for a job, runs that
 * job on the test's own thread and hands the answers to apply_vault_drift. The outcome is then
 * read from the App: the drifted paths, the status line and the snapshot bookkeeping. The status
 * line has to be recorded between making the job and applying its answer, because a notice is held
 * back once something else was said there. The last test takes the same path through the window
 * driver, with the jobs held until released.
 */
#include "gui/vault_ops/drift.hpp"

#include <gtest/gtest.h>

#include <limits>

#include <fmt/format.h>

#include "gui/app/app.hpp"
#include "gui/app/message.hpp"
#include "gui/app/ui_msg.hpp"
#include "support/app_status.hpp"
#include "support/driver.hpp"
#include "support/inline_tasks.hpp"
#include "test_support.hpp"
#include "vault/git_commit.hpp"
#include "vault/write_registry.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;
using corvane::testing::spit;

// An App with a real git vault open, its first commit holding two notes.
struct DriftCheck : ::testing::Test {
  fs::path vault = corvane::testing::fresh_test_dir("drift-check");
  corvane::testing::IsolatedGitConfig git_config;
  App app;
  // Built from vault, so it has to be declared after it: members are initialised in the order of
  // their declaration.
  fs::path note = vault / ".git" / "CORVANE_OWN_WORK";

  void SetUp() override {
    app.clock = std::make_shared<FakeClock>();
    EXPECT_TRUE(ensure_git_repo(vault));
    // git quotes and escapes non-ASCII paths in its output by default, so this name shows whether
    // a path comes back as it is on disk.
    spit(vault / "Persons" / "Zażółć.md", "z\n");
    spit(vault / "Persons" / "Ann.md", "a\n");
    auto made = git_commit_vault(vault, "first");
    EXPECT_TRUE(made && *made);
    VaultWorkspace ws;
    ws.vault_root = vault;
    app.phase = Ready{std::move(ws)};
    // Leftovers for the check to deal with: an ordinary check has to clear both, and the program's
    // own reopen has to leave the message alone.
    app.pending_commit_message = "stale";
    app.auto_snapshot_running = true;
  }
  void TearDown() override { fs::remove_all(vault); }

  // Back to the first commit's files.
  void raw_reset() {
    spit(vault / "Persons" / "Ann.md", "a\n");
    // fs::remove only returns false when the file is missing, so this also works in a round where
    // Ben.md and Cid.md were never written.
    fs::remove(vault / "Persons" / "Ben.md");
    fs::remove(vault / "Persons" / "Cid.md");
  }
  std::string shown() const { return testing::status_text(app); }
  std::optional<std::string> line() const { return app.status ? std::optional<std::string>(app.status->text) : std::nullopt; }

  // The answers the job gave, each applied.
  void apply_answers(std::vector<tk::Message> out) {
    // A failed ASSERT leaves only this helper, not the test that called it, so the test's own
    // expectations still run afterwards.
    for (tk::Message& m : out) {
      const Message* mine = message_of(m);
      ASSERT_TRUE(mine);
      const auto* scanned = mine->get_if<m::VaultDriftScanned>();
      ASSERT_TRUE(scanned);
      ASSERT_TRUE(scanned->answer);
      apply_vault_drift(app, scanned->vault, scanned->check, *scanned->answer);
    }
  }
  // The check as an open runs it: its place among the open's notices kept,
  // its job run on this thread, the answer applied.
  void check() {
    tk::Task job = check_vault_drift(app);
    // Taken once the job exists but before it runs; apply_answers comes last, so a line set in
    // between would count as said later.
    app.drift_check_status = line();
    testing::InlineTasks tasks;
    apply_answers(tasks.run(std::move(job)));
  }
};

TEST_F(DriftCheck, NothingChangedShowsNothingAndStartsABaseline) {
  // A path left by an earlier check, which has to go even though nothing new takes its place.
  app.drift_paths = {"old.md"};
  check();
  EXPECT_TRUE(app.drift_paths.empty());
  EXPECT_FALSE(app.status);
  EXPECT_EQ(app.write_generation_seen, vault_write_generation(vault));
  EXPECT_FALSE(app.auto_snapshot_running);
  EXPECT_FALSE(app.pending_commit_message);
}

TEST_F(DriftCheck, OneNoteEditedOutsideIsReportedStickily) {
  spit(vault / "Persons" / "Zażółć.md", "edited elsewhere\n");
  // Both are Markdown files, but in folders the check leaves out; if they counted, the line below
  // would say 3 files instead of 1.
  spit(vault / "queries" / "q.md", "not drift\n");
  spit(vault / ".cache" / "c.md", "not drift\n");
  check();
  EXPECT_EQ(app.drift_paths, std::vector<std::string>{"Persons/Zażółć.md"});
  ASSERT_TRUE(app.status);
  EXPECT_EQ(app.status->text,
            "The vault changed outside the app: 1 file. You can restore the last snapshot in the History panel.");
  EXPECT_TRUE(app.status->persistent);
  EXPECT_FALSE(app.status->is_error());
}

TEST_F(DriftCheck, TheOwnWorkNoteWithAndWithoutAutomaticSnapshots) {
  struct Case {
    bool autocommit;
    bool third_file_later;
    std::vector<std::string> drift;
  };
  // The first two rows have the same files and the same note: with automatic snapshots on they are
  // the app's own work, with them off both are drift. In the third row a file newer than the note
  // appears, and the note then excuses none of the three.
  const Case cases[] = {
      {true, false, {}},
      {false, false, {"Persons/Ann.md", "Persons/Ben.md"}},
      {true, true, {"Persons/Ann.md", "Persons/Ben.md", "Persons/Cid.md"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "autocommit " << c.autocommit << ", third " << c.third_file_later);
    // The rows share one vault, so the files of the row before are put back first; the commit they
    // are compared with stays the same.
    raw_reset();
    app.autocommit = c.autocommit;
    spit(vault / "Persons" / "Ann.md", "saved in the app\n");
    spit(vault / "Persons" / "Ben.md", "saved in the app\n");
    write_own_work_note(vault, "Saved in the app");
    if (c.third_file_later) {
      // Moving the note a minute back makes Cid.md clearly newer than it, even where file times
      // are coarse. Ann.md and Ben.md become newer than the note too.
      fs::last_write_time(note, fs::last_write_time(note) - std::chrono::minutes(1));
      spit(vault / "Persons" / "Cid.md", "another program\n");
    }
    app.status.reset();
    check();
    EXPECT_EQ(app.drift_paths, c.drift);
    // The note is used up in each row, whether or not it was believed.
    EXPECT_FALSE(fs::exists(note));
    if (c.drift.empty()) {
      EXPECT_EQ(app.pending_commit_message, "Saved in the app");
      // The files still differ from the commit here, so the vault's current generation is not
      // taken as seen, as it is when nothing changed; the largest value stands there instead.
      EXPECT_EQ(app.write_generation_seen, std::numeric_limits<std::uint64_t>::max());
      EXPECT_FALSE(app.status);
    } else {
      EXPECT_FALSE(app.pending_commit_message);
      EXPECT_NE(shown().find(std::to_string(c.drift.size()) + " files"), std::string::npos) << shown();
    }
  }
}

TEST_F(DriftCheck, WithoutGitTheUserIsToldAndTheNoteStays) {
  spit(vault / "Persons" / "Ann.md", "edited\n");
  write_own_work_note(vault, "Saved in the app");
  // Beside the vault, not in it, so it adds nothing to the check. TearDown removes only the vault,
  // so this folder is removed by the test itself.
  const fs::path empty_bin = vault.string() + "-bin";
  fs::create_directories(empty_bin);
  {
    // With only an empty folder on PATH no git can be found. The inner block limits this to the
    // check.
    corvane::testing::ScopedEnv path("PATH", empty_bin.c_str());
    check();
  }
  fs::remove_all(empty_bin);
  EXPECT_EQ(shown(), "Git is unavailable \u2014 changes made outside the app can\u2019t be detected or undone.");
  EXPECT_FALSE(app.status->persistent);
  EXPECT_TRUE(app.drift_paths.empty());
  // Nothing could be compared, so the note is not used up and stays for a later check.
  EXPECT_TRUE(fs::exists(note));
}

TEST_F(DriftCheck, AFailingGitIsAnErrorLine) {
  // Here git starts but fails on its index, unlike the test above, where it can't be found. Only
  // the start of the message is compared, as the rest depends on git.
  spit(vault / ".git" / "index", "not an index");
  check();
  ASSERT_TRUE(app.status);
  EXPECT_TRUE(app.status->is_error());
  EXPECT_TRUE(shown().starts_with("Could not check whether the vault changed outside the app: git exited"))
      << shown();
  EXPECT_TRUE(app.drift_paths.empty());
}

TEST_F(DriftCheck, TheProgramsOwnReopenKeepsTheSnapshotBookkeeping) {
  spit(vault / "Persons" / "Ann.md", "written by the program\n");
  app.write_generation_seen = 41;
  app.drift_paths = {"old.md"};
  // The mark names the vault being reopened and holds for one check, which clears it.
  app.reload_marks.own_write_reload = vault;
  check();
  EXPECT_FALSE(app.reload_marks.own_write_reload);
  EXPECT_TRUE(app.drift_paths.empty());
  EXPECT_EQ(app.write_generation_seen, 41u);
  EXPECT_EQ(app.pending_commit_message, "stale");
  EXPECT_FALSE(app.status);

  // The next open is an ordinary one again.
  check();
  // Ann.md was not written again in between, so the check that was passed over had not accepted
  // the change as known.
  EXPECT_EQ(app.drift_paths, std::vector<std::string>{"Persons/Ann.md"});
}

// An answer counts only for the last check of the vault still open; and
// it fills the restore's list but keeps quiet on the status line when
// something else was said there meanwhile.
TEST_F(DriftCheck, ALateAnswerOfAnEarlierCheckIsDroppedAndALaterLineIsNotCovered) {
  spit(vault / "Persons" / "Ann.md", "edited elsewhere\n");
  testing::InlineTasks tasks;
  tk::Task first = check_vault_drift(app);
  app.drift_check_status = line();
  tk::Task second = check_vault_drift(app);
  app.drift_check_status = line();
  // Both jobs were made before either runs, so the second check is already the latest one when the
  // first answers.
  std::vector<tk::Message> late = tasks.run(std::move(first));
  apply_answers(std::move(late));
  EXPECT_TRUE(app.drift_paths.empty()) << "the earlier check's answer";
  EXPECT_FALSE(app.status);

  app.set_status(StatusLine::ordinary("Saved."));
  apply_answers(tasks.run(std::move(second)));
  EXPECT_EQ(app.drift_paths, std::vector<std::string>{"Persons/Ann.md"});
  EXPECT_EQ(shown(), "Saved.") << "the line said after the open stays";

  // Another vault open by the time the answer comes: nothing of it.
  app.drift_paths.clear();
  tk::Task third = check_vault_drift(app);
  app.drift_check_status = line();
  // Changed after the job was made, so its answer names a vault that is no longer the open one.
  std::get<Ready>(app.phase).workspace.vault_root = vault / "elsewhere";
  apply_answers(tasks.run(std::move(third)));
  EXPECT_TRUE(app.drift_paths.empty());
}

TEST_F(DriftCheck, NoVaultOpenDoesNothing) {
  app.phase = NoVault{};
  // An arbitrary number that taking a new baseline would overwrite.
  app.write_generation_seen = 7;
  check();
  EXPECT_EQ(app.write_generation_seen, 7u);
}

// In the window: the vault shows while git looks for outside changes, and
// the notice comes with the answer, kept for the restore.
TEST(DriftCheckWindow, TheVaultShowsBeforeGitHasAnsweredAndTheNoticeComesWithTheAnswer) {
  corvane::testing::IsolatedGitConfig git_config;
  // Filled in by the driver's setup callback, as the scratch home is known only there.
  fs::path root;
  testing::Driver d([&](testing::ScratchHome& home) {
    root = home.root() / "Example";
    fs::copy(corvane::testing::source_dir() / "examples" / "vault", root, fs::copy_options::recursive);
    ASSERT_TRUE(ensure_git_repo(root));
    ASSERT_TRUE(git_commit_vault(root, "first"));
    // Written after the commit and before the window opens the vault, so it is the one outside
    // change.
    spit(root / "Persons" / "I1.md", "---\ntype: person\ngiven: Changed\n---\n");
    home.write_settings(fmt::format(
        "update_check = false\nautocommit = false\n[[vaults]]\nid = \"ex\"\nname = \"Example\"\npath = \"{}\"\n",
        root.string()));
  });
  // Set before start(), otherwise the open's jobs could run before the test looks at the state in
  // between.
  d.tasks().hold_jobs = true;
  d.start();
  d.release_jobs();  // the open
  ASSERT_TRUE(d.app().vault_open()) << "the vault is applied";
  EXPECT_TRUE(d.app().drift_paths.empty()) << "git has not answered yet";
  // The answer may take several rounds of jobs; the limit of 5 lets a missing answer fail the
  // expectation below instead of looping for ever.
  for (int i = 0; i < 5 && d.app().drift_paths.empty(); ++i) d.release_jobs();
  EXPECT_EQ(d.app().drift_paths, std::vector<std::string>{"Persons/I1.md"});
  EXPECT_NE(testing::status_text(d.app()).find("changed outside the app: 1 file"), std::string::npos)
      << testing::status_text(d.app());
}

}  // namespace
}  // namespace corvane::ui
