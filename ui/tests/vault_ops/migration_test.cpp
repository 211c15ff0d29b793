/*
 * Drives the archive format migration and the restore of the last snapshot through an App on a
 * scratch vault, then compares the git log, the files on disk, the status text and the App's flags
 * with what is expected. The launch of the shared fixture writes the vault and the settings; a
 * test then calls start, changes files behind the App's back where it needs to, and sends
 * messages. The order matters, as a change made before start would already be there when the App
 * opens the vault. The rules for the migration's final status are checked without a driver, by
 * handing finished answers straight to migration_arm.
 */
#include "gui/vault_ops/migration.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>

#include <fmt/format.h>

#include "config/settings_file.hpp"
#include "gui/app/app.hpp"
#include "gui/background/migration_job.hpp"
#include "logging.hpp"
#include "support/app_status.hpp"
#include "support/driver.hpp"
#include "test_support.hpp"
#include "vault/git.hpp"
#include "vault/git_commit.hpp"
#include "vault/write_registry.hpp"

namespace corvane::ui {
namespace migration_test {

namespace fs = std::filesystem;
using corvane::testing::slurp;
using corvane::testing::spit;

// The id comes without its @ signs: "I7" is written as '@I7@', the key under which the loaded tree
// holds the person. The quotes are needed because a plain YAML value cannot begin with @.
std::string person_note(std::string_view id, std::string_view given) {
  return fmt::format("---\ntype: person\ngedcom_id: '@{}@'\ngiven: {}\nsurname: Berg\n---\n", id, given);
}

// Every file of the vault outside `.git` and the safety-net folder with its
// bytes; a link with its target.
std::map<std::string, std::string> vault_files(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const std::string name = it->path().filename().string();
    if (name == ".git" || name == vault_backup_folder_name()) {
      // This must be called before the iterator moves on, or the walk would enter the folder. The
      // contents of .git change with each commit and would spoil every before-and-after
      // comparison.
      it.disable_recursion_pending();
      continue;
    }
    // Names are relative to the given root, so the map of a copy can be compared with the map of
    // the vault itself: both hold "Persons/I1.md".
    const std::string rel = it->path().lexically_relative(root).generic_string();
    // Links are tested first because is_regular_file follows them. Reading only the target gives
    // even a link to itself an entry. Folders get none, so an empty one does not show in the map.
    if (it->is_symlink())
      files[rel] = "-> " + fs::read_symlink(it->path()).string();
    else if (it->is_regular_file())
      files[rel] = slurp(it->path());
  }
  return files;
}

// The newest commit comes first, as git log prints it. If git fails, the test is marked as failed
// and the list is empty, so the caller's comparison still runs.
std::vector<std::string> git_subjects(const fs::path& root) {
  auto out = git_output(root, {"log", "--format=%s"});
  EXPECT_TRUE(out) << (out ? "" : out.error().display());
  std::vector<std::string> lines;
  std::istringstream in(out ? *out : std::string());
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The migration's copies: the "<seconds>-migration" folders of the vault's
// safety net.
std::vector<fs::path> migration_copies(const fs::path& root) {
  // With the error code, a missing safety-net folder gives an empty list instead of an exception.
  // The order of the entries is not defined, so tests index the result only when they expect a
  // single copy.
  std::vector<fs::path> found;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(root / vault_backup_folder_name(), ec))
    if (entry.path().filename().string().ends_with("-migration")) found.push_back(entry.path());
  return found;
}

// Only the type of the message is compared, not its contents.
template <class T>
bool handled(const std::vector<Message>& messages) {
  return std::any_of(messages.begin(), messages.end(), [](const Message& m) { return m.get_if<T>() != nullptr; });
}

using testing::status_text;

// root is empty until the setup callback has run, so tests use it only after launch. The callback
// creates the vault's folder first, lets the test fill it, and saves the settings that point to it
// last.
struct VaultRoad : ::testing::Test {
  // Launches the App on the vault made by `make`, the only known vault.
  std::unique_ptr<testing::Driver> launch(const std::function<void(const fs::path&)>& make) {
    return std::make_unique<testing::Driver>([&](testing::ScratchHome& home) {
      root = home.root() / "Berg";
      fs::create_directories(root);
      make(root);
      AppConfig config;
      VaultEntry entry;
      entry.id = "berg";
      entry.name = "Berg";
      entry.path = root;
      config.vaults.push_back(entry);
      // ASSERT returns from the enclosing function without a value, so the lambda must return
      // void. A failure leaves only the lambda, not the test; the same holds for the ASSERTs in
      // the functions passed as `make`.
      ASSERT_TRUE(save_app_config(config));
    });
  }
  fs::path root;
};

// --- The migration, end to end -------------------------------------------------

// Anna's note is current; Ewa's is named after her, not her id.
void legacy_vault(const fs::path& root, bool with_git) {
  spit(root / "Persons" / "I1.md", person_note("I1", "Anna"));
  spit(root / "Persons" / "Ewa Berg.md", person_note("I7", "Ewa"));
  // Without a repository there is no history to fall back on, which leaves the migration's own
  // copy as the only possible safety net.
  if (!with_git) return;
  ASSERT_TRUE(ensure_git_repo(root));
  ASSERT_TRUE(git_commit_vault(root, "legacy"));
}

using Migration = VaultRoad;

// No message asks for the migration here: start has already put the question up, and ConfirmAccept
// answers it.
TEST_F(Migration, TheConfirmedMigrationIsCommittedBetweenTwoSnapshotsAndCopiedFirst) {
  auto d = launch([](const fs::path& r) { legacy_vault(r, true); });
  d->start();
  ASSERT_TRUE(d->app().migration_pending);
  // A change not yet in the history: the snapshot before takes it.
  spit(root / "Persons" / "I1.md", person_note("I1", "Anna") + "\nBorn in the mill.\n");
  // Taken after the edit, so the copy is later required to hold the line about the mill, which the
  // "legacy" commit lacks.
  const auto before = vault_files(root);

  const auto messages = d->send(m::ConfirmAccept{});
  EXPECT_TRUE(handled<m::MigrationFinished>(messages));

  const auto subjects = git_subjects(root);
  // Guards the begin() + 3 below, which would run past the end of a shorter list.
  ASSERT_GE(subjects.size(), 3u);
  EXPECT_EQ(std::vector(subjects.begin(), subjects.begin() + 3),
            (std::vector<std::string>{"Archive format migration", "Before the archive format migration", "legacy"}));
  EXPECT_TRUE(fs::exists(root / "Persons" / "I7.md"));
  EXPECT_FALSE(fs::exists(root / "Persons" / "Ewa Berg.md"));

  // The copy holds every note as it was before the rewrite.
  const auto copies = migration_copies(root);
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(vault_files(copies[0]), (std::map<std::string, std::string>{
                                        {"Persons/Ewa Berg.md", before.at("Persons/Ewa Berg.md")},
                                        {"Persons/I1.md", before.at("Persons/I1.md")}}));

  EXPECT_FALSE(d->app().migration_pending);
  // Anna's note counts as rewritten although it was current: I1.md and I7.md make 2, and "Ewa
  // Berg.md" is the 1 old file removed.
  EXPECT_EQ(status_text(d->app()), "Archive format updated: 2 notes rewritten, 1 old files removed.");
  EXPECT_FALSE(d->app().status->is_error());
  // The window reads the vault again.
  EXPECT_TRUE(handled<m::TreeReloaded>(messages));
  // The reload has not merely been started: it has ended by the time send returns, so the tree can
  // be checked for Ewa under her id.
  EXPECT_FALSE(d->app().reload_in_flight);
  EXPECT_TRUE(d->app().workspace()->tree->persons.contains("@I7@"));
}

// The vault does have a repository; it is the git program that cannot be found, so neither
// snapshot is committed and the log keeps its single entry.
TEST_F(Migration, WithoutGitTheCopyAloneIsTheSafetyNet) {
  auto d = launch([](const fs::path& r) { legacy_vault(r, true); });
  d->start();
  // The folder lies beside the vault, not inside it, so it does not become part of what is
  // migrated.
  const fs::path empty_bin = root.parent_path() / "no-bin";
  fs::create_directories(empty_bin);
  {
    // The inner block puts PATH back before git_subjects runs, which needs git itself.
    corvane::testing::ScopedEnv path("PATH", empty_bin.c_str());
    d->send(m::MigrateVault{});
  }
  EXPECT_EQ(git_subjects(root), std::vector<std::string>{"legacy"});
  EXPECT_TRUE(fs::exists(root / "Persons" / "I7.md"));
  ASSERT_EQ(migration_copies(root).size(), 1u);
  EXPECT_TRUE(fs::exists(migration_copies(root)[0] / "Persons" / "Ewa Berg.md"));
  EXPECT_FALSE(d->app().migration_pending);
  EXPECT_EQ(status_text(d->app()), "Archive format updated: 2 notes rewritten, 1 old files removed.");
}

// Both safety nets fail at once: there is no git for a snapshot, and the copy stops at a note it
// cannot read. The migration must then refuse before it touches any file.
TEST_F(Migration, WithoutGitAndWithAnUnreadableNoteNothingIsRewritten) {
  auto d = launch([](const fs::path& r) { legacy_vault(r, false); });
  d->start();
  ASSERT_TRUE(d->app().migration_pending);
  // A note that cannot be read, even by root: a link to itself.
  fs::create_symlink("Loop.md", root / "Persons" / "Loop.md");
  const auto before = vault_files(root);
  // The capture must exist before the message is sent, or the warning would be missed. It goes on
  // counting until the test ends, which is why the second try below brings the total to 2.
  log::Capture capture;
  corvane::testing::ScopedEnv path("PATH", "");
  const auto messages = d->send(m::MigrateVault{});
  EXPECT_EQ(vault_files(root), before);
  EXPECT_TRUE(d->app().migration_pending);
  EXPECT_EQ(status_text(d->app()), "The archive format was not updated: no safety snapshot could be made.");
  EXPECT_TRUE(d->app().status->is_error());
  EXPECT_FALSE(handled<m::TreeReloaded>(messages));
  EXPECT_EQ(capture.count(log::Level::Warn, fmt::format("migration: {}: no safety net", root.string())), 1u);
  // The flag stays: the next try is refused the same way.
  d->send(m::MigrateVault{});
  EXPECT_TRUE(d->app().migration_pending);
  EXPECT_EQ(vault_files(root), before);
  EXPECT_EQ(capture.count(log::Level::Warn, "no safety net"), 2u);
}

// The rewrite cannot write Ewa's note where it belongs: it says so, and no
// commit follows the snapshot before it.
TEST_F(Migration, AnErrorOfTheRewriteLeavesOnlyTheSnapshotBefore) {
  auto d = launch([](const fs::path& r) { legacy_vault(r, true); });
  d->start();
  // A folder now has the name that Ewa's note should get, so the file cannot be written. Her old
  // file must survive this, as it is then the only one in place that holds her data.
  fs::create_directories(root / "Persons" / "I7.md");
  // Git does not track an empty folder, so this edit is what gives the snapshot before the
  // migration something to commit.
  spit(root / "Persons" / "I1.md", person_note("I1", "Anna") + "\nBorn in the mill.\n");
  const auto messages = d->send(m::MigrateVault{});
  EXPECT_EQ(git_subjects(root), (std::vector<std::string>{"Before the archive format migration", "legacy"}));
  EXPECT_TRUE(fs::exists(root / "Persons" / "Ewa Berg.md"));
  // Only the start is compared, as the rest carries the text of the file error.
  EXPECT_TRUE(status_text(d->app()).starts_with("The update stopped: 1 files failed (")) << status_text(d->app());
  EXPECT_TRUE(d->app().status->is_error());
  EXPECT_TRUE(d->app().migration_pending);
  // The views follow the disk all the same.
  EXPECT_TRUE(handled<m::TreeReloaded>(messages));
}

TEST_F(Migration, WhileItRunsSavesAndASecondMigrationAreRefused) {
  auto d = launch([](const fs::path& r) { legacy_vault(r, true); });
  d->start();
  // The job is started but has not run yet: it holds the vault.
  tk::Task job = d->app().update(m::MigrateVault{});
  EXPECT_TRUE(vault_write_in_flight(root));
  d->send(m::MigrateVault{});
  EXPECT_EQ(status_text(d->app()), "A save is still running \u2014 try again in a moment.");
  EXPECT_TRUE(d->app().status->is_error());
  EXPECT_FALSE(check_vault_idle(d->app()));

  // Running the task to its end releases the vault. The single copy found afterwards shows that
  // the refused second migration left nothing on disk.
  d->run(std::move(job));
  EXPECT_FALSE(vault_write_in_flight(root));
  EXPECT_EQ(migration_copies(root).size(), 1u);
  EXPECT_FALSE(d->app().migration_pending);
  EXPECT_TRUE(check_vault_idle(d->app()));
}

// --- The migration's answer ------------------------------------------------------

struct Finished : ::testing::Test {
  fs::path vault = corvane::testing::fresh_test_dir("migration-finished");
  App app;
  void SetUp() override {
    app.clock = std::make_shared<FakeClock>();
    VaultWorkspace ws;
    ws.vault_root = vault;
    app.phase = Ready{std::move(ws)};
  }
  void TearDown() override { fs::remove_all(vault); }
};

TEST_F(Finished, TheStatusFollowsTheFirstMatchingRuleAndOnlyTheOpenVaultReloads) {
  // Says which vault the answer names. None leaves the path as the case built it.
  enum class Named { Open, Other, None };
  struct Case {
    const char* name;
    m::MigrationFinished done;
    Named vault;
    std::string text;
    bool error;
    bool reload;
    bool pending_after;  // pending before: true
  };
  auto finished = [](std::size_t records, std::size_t removed, Texts skipped, TextPairs errors, bool refused,
                     bool still_legacy) {
    // The vault's path, the first field, stays empty here and is filled in by the loop, because it
    // depends on the fixture.
    return m::MigrationFinished{{}, records, removed, std::move(skipped), std::move(errors), refused, still_legacy};
  };
  // The cases overlap on purpose to fix the order of the rules. A refusal wins over errors, errors
  // win over skipped files, and the plain counts come last: 3 records with 1 skipped file and 2
  // errors report only the errors. An answer for another vault still shows its status, but starts
  // no reload and leaves the pending flag alone, even though that vault is no longer legacy.
  const std::vector<Case> cases = {
      {"errors win over skipped files",
       finished(3, 1, {"Families/F1.md"}, {{"Persons/A.md", "bad front matter"}, {"Persons/B.md", "denied"}}, false,
                true),
       Named::Open, "The update stopped: 2 files failed (Persons/A.md: bad front matter).", true, true, true},
      {"skipped files", finished(3, 1, {"Families/F1.md (no id)", "x.md"}, {}, false, false), Named::Open,
       "Archive format updated; 2 notes could not be read and were left as they are (first: Families/F1.md (no id)).",
       true, true, false},
      {"one note", finished(1, 0, {}, {}, false, false), Named::Open,
       "Archive format updated: 1 note rewritten, 0 old files removed.", false, true, false},
      {"grouped counts", finished(1234, 1001, {}, {}, false, false), Named::Open,
       "Archive format updated: 1,234 notes rewritten, 1,001 old files removed.", false, true, false},
      {"another vault", finished(2, 1, {}, {}, false, false), Named::Other,
       "Archive format updated: 2 notes rewritten, 1 old files removed.", false, false, true},
      {"refused", finished(0, 0, {}, {{"/v", "no safety net"}}, true, true), Named::Open,
       "The archive format was not updated: no safety snapshot could be made.", true, false, true},
      {"the job did not complete", migration_crashed("task 3 panicked"), Named::None,
       "The archive format was not updated: no safety snapshot could be made.", true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one App, so each starts from the same state. A case that reloads leaves
    // reload_in_flight set, and without the reset the next case would seem to have started a
    // reload too.
    app.migration_pending = true;
    app.full_reload_pending = false;
    app.reload_in_flight.reset();
    app.status.reset();
    m::MigrationFinished done = c.done;
    // The open vault in another spelling still is the open vault.
    if (c.vault == Named::Open) done.vault = vault / ".";
    if (c.vault == Named::Other) done.vault = vault / "elsewhere";
    Message message = done;
    ASSERT_TRUE(migration_arm(app, message));
    EXPECT_EQ(status_text(app), c.text);
    ASSERT_TRUE(app.status);
    EXPECT_EQ(app.status->is_error(), c.error);
    // Checks only that a reload was started, as its task is not run here. The line below checks
    // that no second, full reload was queued as well.
    EXPECT_EQ(app.reload_in_flight.has_value(), c.reload);
    EXPECT_FALSE(app.full_reload_pending);
    EXPECT_EQ(app.migration_pending, c.pending_after);
  }
}

// --- The snapshot restore -----------------------------------------------------

// Five persons committed, then five files changed outside: four notes
// edited and a new one.
void drifted_vault(const fs::path& root, std::map<std::string, std::string>* committed = nullptr) {
  // `committed` is filled between the commit and the edits, so it holds the state a restore must
  // bring back. Its names are relative to Persons ("I1.md", not "Persons/I1.md") and must be
  // compared with a map of that same folder. I5.md stays unchanged: 4 edits and 1 new file make 5.
  for (int i = 1; i <= 5; ++i)
    spit(root / "Persons" / fmt::format("I{}.md", i), person_note(fmt::format("I{}", i), "Anna"));
  ASSERT_TRUE(ensure_git_repo(root));
  ASSERT_TRUE(git_commit_vault(root, "start"));
  if (committed) *committed = vault_files(root / "Persons");
  for (int i = 1; i <= 4; ++i)
    spit(root / "Persons" / fmt::format("I{}.md", i), person_note(fmt::format("I{}", i), "Changed"));
  spit(root / "Persons" / "I6.md", person_note("I6", "Stranger"));
}

using SnapshotRestore = VaultRoad;

TEST_F(SnapshotRestore, TheConfirmedRestoreSetsTheChangesAsideAndReverts) {
  std::map<std::string, std::string> committed;
  auto d = launch([&](const fs::path& r) { drifted_vault(r, &committed); });
  d->start();
  ASSERT_EQ(d->app().drift_paths.size(), 5u);

  d->send(m::AskRestoreVaultSnapshot{});
  const auto& overlay = d->app().workspace()->overlay;
  ASSERT_TRUE(overlay && std::holds_alternative<ConfirmOverlay>(*overlay));
  // Both references point into the App's own state, so they are read only before the next message,
  // which may close the overlay.
  const auto& ask = std::get<ConfirmOverlay>(*overlay);
  EXPECT_EQ(ask.title, "Restore the last snapshot?");
  EXPECT_EQ(ask.body,
            "5 files changed outside the app since the last snapshot (Persons/I1.md, Persons/I2.md, Persons/I3.md). "
            "Restore the snapshot? The changes stay in the history.");
  // The question carries the message to send on consent, so the ConfirmAccept below leads to the
  // restore itself.
  EXPECT_EQ(*ask.on_confirm, Message{m::RestoreVaultSnapshot{}});

  const auto messages = d->send(m::ConfirmAccept{});
  // Equal maps mean both that the four edited notes are back and that the new I6.md is gone.
  EXPECT_EQ(vault_files(root / "Persons"), committed);
  // The restore adds to the history instead of rewinding it: the changes are committed first and
  // that commit is then reverted. The files match "start" again, while the outside edits can still
  // be found in the commit between.
  EXPECT_EQ(git_subjects(root), (std::vector<std::string>{"Revert \"Changes made outside the app (set aside)\"",
                                                          "Changes made outside the app (set aside)", "start"}));
  EXPECT_EQ(status_text(d->app()), "The last snapshot was restored.");
  EXPECT_TRUE(d->app().drift_paths.empty());
  EXPECT_FALSE(d->app().migration_pending);
  // The window reads the restored files.
  EXPECT_TRUE(handled<m::TreeReloaded>(messages));
  const FamilyTree& tree = *d->app().workspace()->tree;
  EXPECT_FALSE(tree.persons.contains("@I6@"));
  ASSERT_TRUE(tree.persons.contains("@I1@"));
  EXPECT_EQ(tree.persons.at("@I1@").name.given, "Anna");
}

TEST_F(SnapshotRestore, ChangesAlreadyCommittedOrAFailingGitRestoreNothing) {
  auto d = launch([](const fs::path& r) { drifted_vault(r); });
  d->start();
  ASSERT_EQ(d->app().drift_paths.size(), 5u);
  // The map leaves out .git, so damage to the index does not show in it, and any difference found
  // later is a change to the notes.
  const auto drifted = vault_files(root);

  // A broken index: git fails, the user sees why, the files stay.
  const std::string index = slurp(root / ".git" / "index");
  // The original bytes were kept so the index can be put back; the second half of the test needs a
  // working repository.
  spit(root / ".git" / "index", "not an index");
  d->send(m::RestoreVaultSnapshot{});
  EXPECT_TRUE(status_text(d->app()).starts_with("The snapshot could not be restored: ")) << status_text(d->app());
  EXPECT_TRUE(d->app().status->is_error());
  EXPECT_EQ(d->app().drift_paths.size(), 5u);
  EXPECT_EQ(vault_files(root), drifted);
  spit(root / ".git" / "index", index);

  // An automatic snapshot took the changes in meanwhile.
  ASSERT_TRUE(git_commit_vault(root, "automatic"));
  d->advance(std::chrono::seconds(10));
  const auto messages = d->send(m::RestoreVaultSnapshot{});
  EXPECT_EQ(status_text(d->app()), "There is nothing to restore.");
  EXPECT_TRUE(d->app().drift_paths.empty());
  EXPECT_FALSE(handled<m::TreeReloaded>(messages));
  // The edited notes stay as they are, because "automatic" is now the last snapshot and already
  // contains them.
  EXPECT_EQ(vault_files(root), drifted);
  EXPECT_EQ(git_subjects(root), (std::vector<std::string>{"automatic", "start"}));
}

// The body names files in the order given and stops after the third, while the count covers the
// whole list: 1,234 entries give f0.md to f2.md and the number with its thousands separator. A
// single entry is listed without a comma.
TEST(DriftConfirmBody, NamesAtMostThreeFilesAndTheGroupedCount) {
  struct Case {
    std::size_t files;
    std::string expected;
  };
  const Case cases[] = {
      {1, "1 files changed outside the app since the last snapshot (f0.md). Restore the snapshot? The changes stay in "
          "the history."},
      {1234, "1,234 files changed outside the app since the last snapshot (f0.md, f1.md, f2.md). Restore the "
             "snapshot? The changes stay in the history."},
  };
  for (const Case& c : cases) {
    std::vector<std::string> changed;
    for (std::size_t i = 0; i < c.files; ++i) changed.push_back(fmt::format("f{}.md", i));
    EXPECT_EQ(drift_confirm_body(changed), c.expected);
  }
}

}  // namespace migration_test
}  // namespace corvane::ui
