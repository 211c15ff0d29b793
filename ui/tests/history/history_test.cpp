// The history cases end to end: a real git vault opened through the
// driver, messages sent as the window sends them, the jobs run inline.
#include "gui/handlers/history.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "config/settings_file.hpp"
#include "git_vault.hpp"
#include "gui/jobs/history_jobs.hpp"
#include "gui/app/screens/history_diff.hpp"
#include "gui/state/panels.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "logging.hpp"
#include "support/driver.hpp"
#include "tk/testing.hpp"
#include "vault/write_registry.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;
using corvane::testing::spit;
using testing::commit_all;
using testing::commits_of;
using testing::person_note;
using testing::write_notes;

template <class T>
std::size_t count_of(const std::vector<Message>& handled) {
  // `get_if` gives null for a message of another type, so the comparison adds 1 for a match and 0
  // otherwise.
  std::size_t n = 0;
  for (const Message& m : handled) n += m.get_if<T>() != nullptr;
  return n;
}

// "Lis family" with two persons and its first commit, opened at launch.
struct HistoryVault : ::testing::Test {
  // `vault` and `first` have no meaning until `open()` has run, since the scratch home they depend
  // on belongs to the driver. `open()` fills them in from within the driver's set-up function.
  fs::path vault;
  GitCommit first;
  std::unique_ptr<testing::Driver> d;

  void open(std::string_view settings = "") {
    d = std::make_unique<testing::Driver>([&](testing::ScratchHome& home) {
      vault = home.root() / "Lis family";
      write_notes(vault, {{"Persons/I1.md", person_note("I1", "Anna Lis")},
                          {"Persons/I2.md", person_note("I2", "Jan Lis")}});
      // Committed before the app starts, so the first commit holds the two notes and the ignore
      // file but not the counters.toml that opening the vault sets up.
      first = commit_all(vault, "first");
      // The extra settings must come before `[[vaults]]`: in TOML a key after a table header
      // belongs to that table, so `autocommit = false` placed lower would become a field of the
      // vault.
      home.write_settings(fmt::format("update_check = false\n{}\n[[vaults]]\nid = \"lis\"\nname = \"Lis\"\npath = \"{}\"\n",
                                      settings, vault.string()));
    });
    // The vault is opened from the settings at start, so the notes, the commit and the settings
    // file must all be in place by now.
    d->start();
    ASSERT_TRUE(d->app().vault_open());
  }
  App& app() { return d->app(); }
  // Dereferences the workspace without a check, so it may be used only while a vault is open.
  VaultWorkspace& ws() { return *d->app().workspace(); }

  // A note written as the window writes: through the vault's write guard.
  // A note written as the program writes one: its automatic commit takes it.
  void guarded_write(const std::string& path, std::string_view text) {
    // The note is written and registered inside the write session, which is then moved into
    // `end_vault_write` and cannot be used again. No commit is made here; the tests send a
    // `StatusTick` afterwards to set it off.
    VaultWriteSession session = begin_vault_write(vault);
    spit(vault / path, text);
    note_vault_note_changed(vault, path);
    end_vault_write(std::move(session));
  }
  // .git becomes a file that points elsewhere; the core refuses it.
  void break_repository() {
    fs::rename(vault / ".git", vault / ".git-kept");
    spit(vault / ".git", "gitdir: /elsewhere\n");
  }
  void mend_repository() {
    // The file has to go first, because the kept folder cannot be renamed onto an existing file.
    fs::remove(vault / ".git");
    fs::rename(vault / ".git-kept", vault / ".git");
  }
};

// --- Comparisons -----------------------------------------------------------

std::vector<std::string> paths_of(const HistoryDiffScreen& screen) {
  std::vector<std::string> out;
  for (const auto& e : screen.entries) out.push_back(e.path);
  return out;
}

TEST_F(HistoryVault, ComparingTheFirstCommitListsEveryFileAsAddedAndOpensTheFirst) {
  open();
  // The founder picker and the inspector are opened beforehand so that the test can see the
  // comparison close both. Without this the two checks near the end would hold even if it closed
  // nothing.
  app().founder_picker_open = true;
  ws().panel_layout = default_panel_layout();
  open_side_panel_exclusive(ws().panel_layout, PanelId::Inspector);
  ASSERT_TRUE(panel_visible(ws().panel_layout, PanelId::Inspector));

  // `send` also returns the messages that followed from the one sent, as the jobs run inline. The
  // single `HistoryDiffFileLoaded` shows that the first file's diff was fetched without a click.
  const auto handled = d->send(m::HistoryCompare{first.hash + "^", first.hash, "In the first"});
  EXPECT_EQ(count_of<m::HistoryDiffFileLoaded>(handled), 1u);
  const HistoryDiffScreen* screen = ws().main_tab.as<HistoryDiffScreen>();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->from, kGitEmptyTree);
  EXPECT_EQ(screen->to, first.hash);
  EXPECT_EQ(screen->title, "In the first");
  // The ignore file the repository's set-up wrote went in with the notes.
  EXPECT_EQ(paths_of(*screen), (std::vector<std::string>{".gitignore", "Persons/I1.md", "Persons/I2.md"}));
  for (const DiffEntry& e : screen->entries) EXPECT_EQ(e.status, DiffStatus::Added) << e.path;
  EXPECT_EQ(screen->selected, 0u);
  ASSERT_TRUE(screen->file_diff);
  // A line of .gitignore, which sorts before the notes and so is the file at index 0.
  EXPECT_NE(screen->file_diff->find("+graph/"), std::string::npos) << *screen->file_diff;
  EXPECT_FALSE(app().status) << "the running line is cleared";
  EXPECT_FALSE(app().founder_picker_open);
  EXPECT_FALSE(panel_visible(ws().panel_layout, PanelId::Inspector));
  // With both ends fixed there is nothing to run again after a save. A comparison with the present
  // files does give a task here, as the next test shows.
  EXPECT_TRUE(refresh_working_tree_diff(app()).is_none()) << "two commits never change";
}

TEST_F(HistoryVault, AWorkingTreeComparisonRefreshedAfterASaveKeepsTheOpenFile) {
  open();
  spit(vault / "Persons" / "I1.md", person_note("I1", "Anna Nowak"));
  spit(vault / "Persons" / "I2.md", person_note("I2", "Jan Nowak"));
  d->send(m::HistoryCompare{first.hash, std::nullopt, "Now"});
  // Looks the screen up again at each use, so no pointer is held across a message or a refresh
  // that may replace the tab.
  const auto screen = [&] { return ws().main_tab.as<HistoryDiffScreen>(); };
  ASSERT_NE(screen(), nullptr);
  EXPECT_EQ(paths_of(*screen()), (std::vector<std::string>{"Persons/I1.md", "Persons/I2.md"}));

  EXPECT_EQ(count_of<m::HistoryDiffFileLoaded>(d->send(m::HistoryDiffFile{9})), 0u) << "past the list: nothing";
  d->send(m::HistoryDiffFile{1});
  EXPECT_EQ(screen()->selected, 1u);
  EXPECT_NE(screen()->file_diff->find("+name: Jan Nowak"), std::string::npos);

  // A save puts a file before the open one (and is committed at once).
  guarded_write("Persons/I0.md", person_note("I0", "Ewa Lis"));
  // The tick sets off the automatic commit of the guarded write. The comparison still starts at
  // the first commit, so I0 is listed although it is committed by the time of the refresh.
  d->send(m::StatusTick{});
  ASSERT_EQ(commits_of(vault).size(), 2u);
  d->run(refresh_working_tree_diff(app()));
  ASSERT_NE(screen(), nullptr);
  // The save's commit holds the counters the open set up: they differ from the first commit too.
  EXPECT_EQ(paths_of(*screen()),
            (std::vector<std::string>{"Persons/I0.md", "Persons/I1.md", "Persons/I2.md", "counters.toml"}));
  // The selection follows the path and not the number. I2 was at index 1; I0 now sorts before it
  // and moves it to 2. Keeping the number would show I1 under the reader's eyes.
  EXPECT_EQ(screen()->selected, 2u) << "the same file, at its new place";
  EXPECT_NE(screen()->file_diff->find("+name: Jan Nowak"), std::string::npos);

  // The open file no longer differs: the first file opens.
  spit(vault / "Persons" / "I2.md", person_note("I2", "Jan Lis"));
  // I2 again has the text of the first commit and leaves the list, so its path is no longer found
  // and the selection falls back to index 0, now I0.
  d->run(refresh_working_tree_diff(app()));
  EXPECT_EQ(paths_of(*screen()), (std::vector<std::string>{"Persons/I0.md", "Persons/I1.md", "counters.toml"}));
  EXPECT_EQ(screen()->selected, 0u);
  EXPECT_NE(screen()->file_diff->find("+name: Ewa Lis"), std::string::npos);

  // A file diff of another comparison is dropped silently.
  const HistoryDiffScreen before = *screen();
  // The vault and the request number are the current ones and index 1 lies within the three
  // entries. The start "abcd" is what marks this answer as belonging to another comparison, so the
  // start must be checked too.
  d->send(m::HistoryDiffFileLoaded{ws().vault_root, app().file_diff_request, "abcd", std::nullopt, 1,
                                   std::string("other")});
  EXPECT_EQ(*screen(), before);
}

TEST_F(HistoryVault, AnEmptyComparisonOpensWithoutAFileAndAFailedOneKeepsTheScreen) {
  open();
  auto handled = d->send(m::HistoryCompare{first.hash, std::nullopt, "Now"});
  EXPECT_EQ(count_of<m::HistoryDiffFileLoaded>(handled), 0u);
  const HistoryDiffScreen* screen = ws().main_tab.as<HistoryDiffScreen>();
  ASSERT_NE(screen, nullptr);
  EXPECT_TRUE(screen->entries.empty());
  EXPECT_FALSE(screen->selected);
  // A copy and not a pointer, so that the check at the end compares with the state before the
  // failed comparison.
  const HistoryDiffScreen before = *screen;

  // No commit has this id, so git itself fails. The error goes to the status line while the screen
  // opened before keeps its entries and title.
  handled = d->send(m::HistoryCompare{first.hash, std::string("ffffffff"), "Nowhere"});
  ASSERT_TRUE(app().status);
  EXPECT_TRUE(app().status->is_error());
  EXPECT_TRUE(app().status->text.starts_with(lookup_text_with_args("status.diff_failed", {{"err", "git exited"}})))
      << app().status->text;
  EXPECT_EQ(*ws().main_tab.as<HistoryDiffScreen>(), before);
}

// The screen as a person reaches it: the health panel's History section,
// its "Changes" and "↔ now" buttons, a click on a listed file; drawn at
// 1024x768. On the root commit, after an outside edit, between two snapshots.
TEST_F(HistoryVault, TheHistoryButtonsOpenTheScreenWithItsFilesAndTheSelectedFilesDiff) {
  open();
  const tk::Size window{1024, 768};
  d->send(m::TogglePanel{PanelId::Health});
  d->advance(std::chrono::milliseconds(1000));  // the panel slides open
  ASSERT_TRUE(d->view(window).click(lookup_text("history.panel")));
  // Asks for a new view each time, so the answer reflects the messages handled since the last
  // click. Texts are looked up here with `find_text`; `shows_line` below compares the whole text.
  auto shows = [&](std::string_view text) { return d->view(window).find_text(text).has_value(); };
  // The newest snapshot's button: the first of its kind in the list.
  auto click_newest = [&](std::string_view label) {
    // The same view serves for finding the text and for clicking it, so the bounds match what is
    // clicked. It returns right after the click, without going on through texts that may be out of
    // date.
    tk::testing::Simulator& sim = d->view(window);
    for (const auto& f : sim.all_texts())
      if (f.text == label) {
        sim.click_at(f.bounds.center());
        return true;
      }
    return false;
  };
  auto shows_line = [&](std::string_view line) {
    for (const auto& f : d->view(window).all_texts())
      if (f.text == line) return true;
    return false;
  };

  // The root commit: every file added (the set-up's ignore file with the
  // notes), the first one's diff shown.
  ASSERT_TRUE(d->view(window).click(lookup_text("history.diff_changes")));
  ASSERT_NE(ws().main_tab.as<HistoryDiffScreen>(), nullptr);
  EXPECT_FALSE(d->view(window).find_id("screen-placeholder")) << "the screen is drawn, not its placeholder";
  EXPECT_TRUE(shows(lookup_text_with_args("history.diff_in", {{"s", "first"}})));
  // Three files: .gitignore and the two notes.
  EXPECT_TRUE(shows(lookup_plural_text("diff.count", 3)));
  EXPECT_TRUE(shows("A  .gitignore"));
  EXPECT_TRUE(shows("A  Persons/I1.md"));
  EXPECT_TRUE(shows("A  Persons/I2.md"));
  EXPECT_TRUE(shows_line("+graph/"));
  // A click on another file shows its diff.
  ASSERT_TRUE(d->view(window).click("A  Persons/I2.md"));
  EXPECT_EQ(ws().main_tab.as<HistoryDiffScreen>()->selected, 2u);
  EXPECT_TRUE(shows_line("+name: Jan Lis"));
  // The former file's line must be gone, which shows that the diff was replaced and not added to.
  EXPECT_FALSE(shows_line("+graph/"));

  // An outside edit, compared with now: the edited file, its old and new lines.
  spit(vault / "Persons" / "I1.md", person_note("I1", "Anna Nowak"));
  ASSERT_TRUE(d->view(window).click(lookup_text("history.vs_now")));
  EXPECT_TRUE(shows(lookup_text_with_args("history.diff_vs_now", {{"s", "first"}})));
  EXPECT_TRUE(shows("M  Persons/I1.md"));
  // I2 is the same in the first commit and on disk, so it must vanish from the list left by the
  // previous comparison.
  EXPECT_FALSE(shows("A  Persons/I2.md"));
  EXPECT_TRUE(shows_line("-name: Anna Lis"));
  EXPECT_TRUE(shows_line("+name: Anna Nowak"));

  // Between two snapshots: a snapshot saved by its button, then the newest
  // one's changes (listed first).
  ASSERT_TRUE(d->view(window).click(lookup_text("history.save_snapshot")));
  // The edit of I1 was written without registering it, and yet the user's snapshot commits it. An
  // automatic snapshot would have left it out.
  ASSERT_EQ(commits_of(vault).size(), 2u);
  ASSERT_EQ(ws().history_commits.size(), 2u);
  const GitCommit second = ws().history_commits.front();
  // With two snapshots listed, each button text appears twice, so the helper that takes the first
  // match is used from here on.
  ASSERT_TRUE(click_newest(lookup_text("history.diff_changes")));
  EXPECT_TRUE(shows(lookup_text_with_args("history.diff_in", {{"s", second.subject}})));
  EXPECT_EQ(ws().main_tab.as<HistoryDiffScreen>()->to, second.hash);
  // The open set up counters.toml; the snapshot commits it with the note.
  EXPECT_TRUE(shows(lookup_plural_text("diff.count", 2)));
  EXPECT_TRUE(shows("A  counters.toml"));
  // I1 counts as modified and not as added, because this comparison starts at the first commit,
  // which holds its older text.
  EXPECT_TRUE(shows("M  Persons/I1.md"));
  EXPECT_TRUE(shows_line("+name: Anna Nowak"));

  // Nothing changed since the second snapshot: the empty comparison says so.
  ASSERT_TRUE(click_newest(lookup_text("history.vs_now")));
  EXPECT_TRUE(shows(lookup_text("diff.none")));
}

// --- Snapshots ------------------------------------------------------------

TEST_F(HistoryVault, SaveSnapshotRaisesTheMinorNumberOfTheStoredLabel) {
  // Without a stored label the first snapshot is 1.1.0. From 2.7.3 the middle number goes up and
  // the last returns to 0, which gives 2.8.0.
  const struct {
    const char* settings;
    const char* label;
  } cases[] = {{"", "1.1.0"}, {"snapshot_version = \"2.7.3\"", "2.8.0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    open(c.settings);
    // Filled in by hand to see that a successful snapshot empties it.
    app().drift_paths = {"Persons/I2.md"};
    spit(vault / "Persons" / "I2.md", person_note("I2", "Jan Nowak"));

    const auto handled = d->send(m::SaveSnapshot{});
    ASSERT_EQ(count_of<m::SnapshotDone>(handled), 1u);
    const std::string subject = lookup_text_with_args("history.commit_user", {{"v", c.label}});
    ASSERT_EQ(commits_of(vault).size(), 2u);
    EXPECT_EQ(commits_of(vault).front().subject, subject);
    EXPECT_EQ(load_app_config().snapshot_version, c.label);
    // The list shown in the window is renewed from the job's result, without the vault being
    // opened again.
    EXPECT_EQ(ws().history_commits, commits_of(vault));
    EXPECT_TRUE(app().drift_paths.empty());
    ASSERT_TRUE(app().status);
    EXPECT_EQ(app().status->text, lookup_text_with_args("status.snapshot_saved", {{"v", c.label}}));

    // Nothing changed since: no commit, and the label stays for the next try.
    d->advance(std::chrono::seconds(7));
    d->send(m::SaveSnapshot{});
    ASSERT_TRUE(app().status);
    EXPECT_EQ(app().status->text, lookup_text("status.snapshot_none"));
    EXPECT_EQ(commits_of(vault).size(), 2u);
    EXPECT_EQ(load_app_config().snapshot_version, c.label);
    // The old driver must go before the next round. `open()` builds the new driver before
    // assigning it, so without this both would exist at the same time.
    d.reset();
  }
}

TEST_F(HistoryVault, SaveSnapshotWaitsWhileAnAutomaticSnapshotRuns) {
  open();
  spit(vault / "Persons" / "I2.md", person_note("I2", "Jan Nowak"));
  // Set by hand, since jobs run inline here and no automatic snapshot could still be running
  // between two messages.
  app().auto_snapshot_running = true;
  const auto handled = d->send(m::SaveSnapshot{});
  EXPECT_EQ(count_of<m::SnapshotDone>(handled), 0u);
  ASSERT_TRUE(app().status);
  EXPECT_TRUE(app().status->is_error());
  EXPECT_EQ(app().status->text, lookup_text("status.write_busy"));
  // The edit of I2 stays on disk uncommitted: the request is refused, not queued.
  EXPECT_EQ(commits_of(vault).size(), 1u);
}

TEST_F(HistoryVault, OneNoteWriteWithAutocommitOnGivesExactlyOneAutomaticSnapshot) {
  const struct {
    const char* settings;
    std::size_t snapshots;
  } cases[] = {{"", 1}, {"autocommit = false", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings);
    open(c.settings);
    // The message waiting for the next automatic commit. It must be used for one commit and then
    // cleared, or later writes would carry the same subject.
    app().pending_commit_message = "Renamed Anna";
    app().drift_paths = {"Persons/I2.md"};
    guarded_write("Persons/I1.md", person_note("I1", "Anna Nowak"));

    auto handled = d->send(m::StatusTick{});
    EXPECT_EQ(count_of<m::AutoSnapshotDone>(handled), c.snapshots);
    // `handled` ends up with the messages of the last of these ticks; the commit count below
    // covers all three. With autocommit on it is 1 + 1 = 2, with it off it stays 1.
    for (int i = 0; i < 3; ++i) handled = d->send(m::StatusTick{});
    EXPECT_EQ(count_of<m::AutoSnapshotDone>(handled), 0u) << "the write is committed once";
    EXPECT_EQ(commits_of(vault).size(), 1 + c.snapshots);
    EXPECT_FALSE(app().auto_snapshot_running);
    if (c.snapshots == 1) {
      EXPECT_EQ(commits_of(vault).front().subject, "Renamed Anna");
      EXPECT_EQ(ws().history_commits, commits_of(vault));
      EXPECT_FALSE(app().pending_commit_message);
      EXPECT_TRUE(app().drift_paths.empty());

      // The next write gets the default message.
      guarded_write("Persons/I2.md", person_note("I2", "Jan Nowak"));
      // The pending message was used up by the commit before, so this one falls back to the
      // translated default subject.
      EXPECT_EQ(count_of<m::AutoSnapshotDone>(d->send(m::StatusTick{})), 1u);
      EXPECT_EQ(commits_of(vault).front().subject, lookup_text("history.commit_edit"));
    }
    d.reset();
  }
}

TEST_F(HistoryVault, AutomaticSnapshotFailuresShowOnceUntilOneSucceeds) {
  open();
  log::Capture capture;
  // Counts the failures reported as errors. The warning for a repeated failure contains the same
  // words but has another level, so it does not count here.
  const auto status_errors = [&] { return capture.count(log::Level::Error, "git history not updated: "); };

  break_repository();
  guarded_write("Persons/I1.md", person_note("I1", "Anna Nowak"));
  EXPECT_EQ(count_of<m::AutoSnapshotDone>(d->send(m::StatusTick{})), 1u);
  EXPECT_TRUE(app().auto_snapshot_failing);
  ASSERT_TRUE(app().status);
  EXPECT_TRUE(app().status->is_error());
  EXPECT_TRUE(app().status->text.starts_with(lookup_text_with_args("status.git_failed", {{"err", "git I/O error"}})))
      << app().status->text;
  EXPECT_EQ(status_errors(), 1u);

  // The counter tells whether the status line was set again at all. Comparing the text would not
  // show a second report with the same words.
  const std::uint64_t changes = app().status_changes;
  guarded_write("Persons/I1.md", person_note("I1", "Anna Wolf"));
  EXPECT_EQ(count_of<m::AutoSnapshotDone>(d->send(m::StatusTick{})), 1u);
  EXPECT_EQ(status_errors(), 1u) << "the second failure is only logged";
  EXPECT_EQ(app().status_changes, changes);
  EXPECT_EQ(capture.count(log::Level::Warn, "automatic snapshot still failing: git history not updated: "), 1u);
  // The mark must be cleared after a failure too; left set, it would make `SaveSnapshot` answer
  // that a write is still running.
  EXPECT_FALSE(app().auto_snapshot_running);

  mend_repository();
  guarded_write("Persons/I1.md", person_note("I1", "Anna Lis-Wolf"));
  d->send(m::StatusTick{});
  EXPECT_FALSE(app().auto_snapshot_failing);
  // The first commit and the one made after the repair. The two failed attempts left none behind.
  EXPECT_EQ(commits_of(vault).size(), 2u);

  break_repository();
  guarded_write("Persons/I1.md", person_note("I1", "Anna"));
  d->send(m::StatusTick{});
  // The success in between cleared `auto_snapshot_failing`, so this failure counts as a first one
  // again and the error count goes from 1 to 2.
  EXPECT_EQ(status_errors(), 2u) << "a failure after a success shows again";
}

TEST_F(HistoryVault, AnAutomaticSnapshotResultOfAnotherVaultIsDroppedWithItsWarning) {
  open();
  // A made-up success with two commits, while the real vault has one. The length of the list, 2 or
  // 1, then tells whether the result was taken over.
  const AutoSnapshotResult committed = std::optional<Shared<AutoSnapshot>>(
      std::make_shared<const AutoSnapshot>(AutoSnapshot{{GitCommit{"abc1234", "second", "2020-01-02"}, GitCommit{"abc1233", "first", "2020-01-01"}}}));
  const std::string root = vault.string();
  // Different spellings of the same folder must be accepted: a trailing slash, a doubled slash
  // with a dot, a step into `x` and back. "Lis family 2" begins with the vault's path but is
  // another folder, so comparing the beginning is not enough.
  const struct {
    std::string path;
    bool same;
  } cases[] = {
      {root, true},
      {root + "/", true},
      {fs::path(root).parent_path().string() + "//./Lis family", true},
      {fs::path(root).parent_path().string() + "/x/../Lis family", true},
      {fs::path(root).parent_path().string() + "/Lis family 2", false},
      {"/elsewhere", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // Set anew in each round, because an accepted result clears the mark and the message and
    // replaces the list of commits.
    app().auto_snapshot_running = true;
    app().pending_commit_message = "kept";
    ws().history_commits = commits_of(vault);
    log::Capture capture;
    d->send(m::AutoSnapshotDone{fs::path(c.path), committed});
    EXPECT_EQ(capture.count(log::Level::Warn, "stale AutoSnapshotDone from another vault dropped: " + c.path),
              c.same ? 0u : 1u);
    // The mark stands for a snapshot of the open vault. If a foreign result cleared it, a user
    // snapshot could start while that one is still at work.
    EXPECT_EQ(app().auto_snapshot_running, !c.same) << "another vault's result leaves the mark";
    EXPECT_EQ(app().pending_commit_message.has_value(), !c.same);
    EXPECT_EQ(ws().history_commits.size(), c.same ? 2u : 1u);
  }
}

TEST(HistoryNoVault, ToggleAutocommitSavesTheSettingAndTheResultsStillReport) {
  testing::Driver d([](testing::ScratchHome& home) { home.write_settings("update_check = false\n"); });
  d.start();
  ASSERT_FALSE(d.app().vault_open());
  d.send(m::ToggleAutocommit{false});
  EXPECT_FALSE(d.app().autocommit);
  // Read back from the settings file, so this checks the saved value and not just the one in
  // memory.
  EXPECT_EQ(load_app_config().autocommit, false);
  d.send(m::ToggleAutocommit{true});
  EXPECT_EQ(load_app_config().autocommit, true);

  log::Capture capture;
  d.send(m::AutoSnapshotDone{fs::path("/v"), std::optional<Shared<AutoSnapshot>>{}});
  EXPECT_EQ(capture.count(log::Level::Warn, "stale AutoSnapshotDone from another vault dropped: /v"), 1u);
  // A user snapshot's answer names its vault: with none open it is dropped.
  const auto status_before = d.app().status;
  // The request number is the current one, so what makes this answer foreign is its vault. The
  // failure text must not reach the status line.
  d.send(m::SnapshotDone{fs::path("/v"), d.app().snapshot_request, snapshot::Failed{"disk full"}});
  EXPECT_EQ(d.app().status, status_before);
  // The one message is the request itself; a job would have added its answer to the list.
  EXPECT_TRUE(d.send(m::HistoryCompare{"abcd", std::nullopt, "t"}).size() == 1u) << "no job without a vault";
}

}  // namespace
}  // namespace corvane::ui
