/*
 * Tests the way from a vault folder on disk to the open vault in the app, with real files in a
 * scratch home. The copy reminder is called directly with the file times that the open job gives.
 * The fixture OpenRoad takes the whole road: launch() writes the vault and the settings, the test
 * sets what the app should remember, start() opens the vault, and the status line, the overlay and
 * the workspace are read. The last test runs the open job alone and compares its migration answer
 * with that of a separate check.
 */
#include "gui/vault_ops/apply_loaded.hpp"

#include <gtest/gtest.h>

#include <chrono>

#include <fmt/format.h>

#include "config/settings_file.hpp"
#include "gui/startup.hpp"
#include "gui/vault_ops/after_open.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "logging.hpp"
#include "support/app_status.hpp"
#include "support/driver.hpp"
#include "vault/counters.hpp"
#include "vault/git.hpp"
#include "vault/git_commit.hpp"
#include "vault/validation.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using corvane::testing::spit;

// The id is quoted because a plain YAML value cannot begin with "@".
std::string person_note(std::string_view id, std::string_view given, bool research = false) {
  return fmt::format("---\ntype: person\ngedcom_id: '@{}@'\ngiven: {}\nsurname: Berg\n{}---\n", id, given,
                     research ? "research: true\n" : "");
}

// A vault folder of persons, committed, so that the outside-changes check
// finds nothing of its own to say.
fs::path committed_vault(const fs::path& root, const std::vector<std::pair<std::string, bool>>& persons) {
  fs::create_directories(root);
  // Ids follow the order of the list, from 1: {"Zofia", "Ada"} become I1 and I2. The tests rely on
  // this when they name "@I2@".
  int n = 0;
  for (const auto& [given, research] : persons) {
    ++n;
    spit(root / "Persons" / fmt::format("I{}.md", n), person_note(fmt::format("I{}", n), given, research));
  }
  // An ASSERT would not compile here, as it needs a function that returns nothing.
  EXPECT_TRUE(ensure_git_repo(root));
  (void)git_commit_vault(root, "start");
  return root;
}

// The name repeats the id. Without `last_backup_at` the entry is that of a vault never copied.
VaultEntry entry_for(const fs::path& root, std::string id, std::optional<std::uint64_t> last_backup_at = {}) {
  VaultEntry e;
  e.id = std::move(id);
  e.name = e.id;
  e.path = root;
  e.last_backup_at = last_backup_at;
  return e;
}

std::uint64_t unix_seconds(WallTime t) {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count());
}

// Every file of the vault's own dated `at`.
void date_files(const fs::path& root, WallTime at) {
  // File times have a clock of their own, so the wall time is converted, cut to whole seconds
  // first.
  const auto stamp = std::chrono::file_clock::from_sys(std::chrono::floor<std::chrono::seconds>(at));
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    if (it->path().filename() == ".git") {
      // Keeps the iterator from going down into .git; it must be called before the next ++it. The
      // repository's own files keep their dates.
      it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file()) fs::last_write_time(it->path(), stamp);
  }
}

using testing::status_text;

// The open vault's own record, as the open job hands it over, with the
// watcher error of a watcher that could not start.
Message loaded_without_watcher(const fs::path& root, std::string why) {
  auto vault = open_vault_job(root);
  EXPECT_TRUE(vault) << vault.error();
  // The watcher is replaced after a real open, so the rest of the record is what the job gives in
  // earnest.
  vault->watcher = std::unexpected(std::move(why));
  return m::VaultLoaded{TakeOnce<LoadedVault>(std::move(*vault))};
}

// --- The copy reminder, on the driver's fixed clock --------------------------

TEST(CopyReminder, FollowsTheOpenVaultsOwnEntryAndItsFilesAge) {
  struct Case {
    const char* name;
    std::optional<int> copied_days_ago;  // none: never copied
    std::optional<std::uint32_t> nag_after_days;
    std::optional<int> files_days_ago;  // none: no files at all
    std::string expected;               // empty: no notice
  };
  // Texts in the language in effect (another test may have switched it).
  const std::string stale14 = lookup_plural_text("status.copy_stale", 14, {{"count", "14"}});
  const std::string stale30 = lookup_plural_text("status.copy_stale", 30, {{"count", "30"}});
  const std::string never = lookup_text("status.copy_never");
  // The first two rows hold the default limit from both sides: 13 days are too few, 14 are enough.
  // With a limit of 30 the same is true of 29 and 30. Age alone is not enough: files 201 days old
  // have not changed since a copy made 200 days ago. A vault never copied gets its notice as soon
  // as it holds a file.
  const std::vector<Case> cases = {
      {"copied 13 days ago, changed since", 13, std::nullopt, 1, ""},
      {"copied 14 days ago, changed since", 14, std::nullopt, 1, stale14},
      {"threshold 30, 29 days", 29, 30u, 1, ""},
      {"threshold 30, 30 days", 30, 30u, 1, stale30},
      // The open seeds counters.toml beside its look at the files: not a change of the user's.
      {"copied 200 days ago, untouched since", 200, std::nullopt, 201, ""},
      {"never copied, holding notes", std::nullopt, std::nullopt, 1, never},
      {"never copied, empty folder", std::nullopt, std::nullopt, std::nullopt, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path root;
    testing::Driver d([&](testing::ScratchHome& home) {
      root = home.root() / "Berg";
      fs::create_directories(root);
      AppConfig config;
      // The same fixed time that the driver's clock shows, so "14 days ago" is exact and does not
      // depend on the day of the run.
      const WallTime now = FakeClock().wall_now();
      // Another vault comes first: the reminder reads the open vault's
      // entry, found by its folder.
      config.vaults.push_back(entry_for(home.root() / "Other", "other", unix_seconds(now)));
      // Stays empty for a vault never copied, which is not the same as a copy made at time 0.
      std::optional<std::uint64_t> copied;
      if (c.copied_days_ago) copied = unix_seconds(now - std::chrono::days(*c.copied_days_ago));
      config.vaults.push_back(entry_for(root, "berg", copied));
      // Without this the settings say nothing about a limit and the default of 14 days is used.
      if (c.nag_after_days) config.backup = BackupConfig{{}, {}, {}, c.nag_after_days};
      ASSERT_TRUE(save_app_config(config));
      if (c.files_days_ago) {
        spit(root / "Persons" / "I1.md", person_note("I1", "Anna"));
        // Must come after the writing, which gives the file today's date.
        date_files(root, now - std::chrono::days(*c.files_days_ago));
      }
    });
    // The job is run by itself and not through start(), so the status below can come from the
    // reminder alone.
    auto opened = open_vault_job(root);
    ASSERT_TRUE(opened);
    check_copy_staleness(d.app(), root, opened->file_times);
    EXPECT_EQ(status_text(d.app()), c.expected);
    if (!c.expected.empty()) {
      // The reminder is an ordinary notice that may go away again, not a sticky one.
      EXPECT_FALSE(d.app().status->persistent);
      EXPECT_FALSE(d.app().status->is_error());
    }
  }
}

TEST(CopyReminder, AVaultThatCannotBeListedCountsAsChanged) {
  testing::Driver d([](testing::ScratchHome& home) {
    AppConfig config;
    config.vaults.push_back(entry_for(home.root() / "Gone", "gone"));
    ASSERT_TRUE(save_app_config(config));
  });
  // The folder was not made, and the empty file times stand for a look at the files that failed.
  // The entry has no copy date, so the answer is "never copied" and not silence.
  check_copy_staleness(d.app(), d.home().root() / "Gone", VaultFileTimes{});
  EXPECT_EQ(status_text(d.app()), lookup_text("status.copy_never"));
  // A vault missing from the list gets no notice at all.
  d.app().status.reset();
  check_copy_staleness(d.app(), d.home().root() / "Unknown", VaultFileTimes{});
  EXPECT_FALSE(d.app().status);
}

// --- The whole open, through the launch --------------------------------------

struct OpenRoad : ::testing::Test {
  // Launches with the vault `name` (made by `make`) first in the list.
  std::unique_ptr<testing::Driver> launch(const std::string& name,
                                          const std::function<void(const fs::path&)>& make,
                                          const std::function<void(AppConfig&, const fs::path&)>& configure = {}) {
    // The driver is built but not started: a test can still set fields of the app, such as a crash
    // report, that the open will read.
    auto d = std::make_unique<testing::Driver>([&](testing::ScratchHome& home) {
      // Kept in the fixture, so that the test can reach the folder after the launch.
      root = home.root() / name;
      make(root);
      AppConfig config;
      // Copied just now, which keeps the copy reminder out of the status line that the tests read.
      config.vaults.push_back(entry_for(root, name, unix_seconds(std::chrono::system_clock::now())));
      // Called when the vault is already in the list, so the settings of its persons can be
      // changed by its folder.
      if (configure) configure(config, root);
      ASSERT_TRUE(save_app_config(config));
    });
    return d;
  }
  fs::path root;
};

TEST_F(OpenRoad, AnOrdinaryOpenBuildsTheListsAndSaysNothing) {
  auto d = launch("Berg", [](const fs::path& r) { committed_vault(r, {{"Zofia", false}, {"Ada", false}}); });
  // Must exist before start(), or the line about the loaded vault would be missed.
  log::Capture capture;
  d->start();
  ASSERT_TRUE(d->app().vault_open());
  const VaultWorkspace& ws = *d->app().workspace();
  ASSERT_EQ(ws.people_rows.size(), 2u);
  EXPECT_EQ(ws.people_rows[0].id, "@I2@");  // Ada before Zofia
  EXPECT_EQ(ws.dashboard.person_count, 2u);
  // Equal revisions mean that the lists were built from the data now in the workspace.
  EXPECT_EQ(d->app().derived_lists_revision, ws.data_revision);
  EXPECT_FALSE(d->app().migration_pending);
  EXPECT_FALSE(ws.overlay);
  EXPECT_FALSE(d->app().status) << status_text(d->app());
  EXPECT_EQ(capture.count(log::Level::Info, "vault loaded: 2 persons, 0 families, 0 sources"), 1u);
  // The counters file of a vault never stamped is brought to the format.
  EXPECT_EQ(load_counters(root).format_version, 3u);
}

TEST_F(OpenRoad, AWatcherErrorLeavesAStickyNotice) {
  auto d = launch("Berg", [](const fs::path& r) { committed_vault(r, {{"Anna", false}}); });
  d->start();
  // Begins after the first, ordinary open, so the one warning counted is that of the load sent
  // next.
  log::Capture capture;
  d->send(loaded_without_watcher(root, "too many watches"));
  ASSERT_TRUE(d->app().vault_open());
  const std::string notice = lookup_text_with_args("status.no_watcher", {{"err", "too many watches"}});
  EXPECT_EQ(status_text(d->app()), notice);
  // Persistent is what lets the notice outlive the tick below.
  EXPECT_TRUE(d->app().status->persistent);
  EXPECT_EQ(capture.count(log::Level::Warn, "vault opened without a file watcher: too many watches"), 1u);
  // The tick does not take it away.
  d->advance(30s);
  d->send(m::StatusTick{});
  EXPECT_EQ(status_text(d->app()), notice);
}

TEST_F(OpenRoad, LegacyNotesAskForTheMigrationFirst) {
  auto d = launch("Old", [](const fs::path& r) {
    committed_vault(r, {{"Anna", false}});
    // A person note named after the person, not the id: the migration renames it.
    spit(r / "Persons" / "Ewa Berg.md", person_note("I7", "Ewa"));
    // A format above the program's own 4 would bring a notice of its own; here it shows which of
    // the two comes first.
    spit(r / "counters.toml", "person = 7\nformat_version = 5\n");
    (void)git_commit_vault(r, "legacy");
  });
  d->start();
  ASSERT_TRUE(d->app().vault_open());
  EXPECT_TRUE(d->app().migration_pending);
  const auto& overlay = d->app().workspace()->overlay;
  ASSERT_TRUE(overlay);
  // The question is an overlay over a vault that is already open, and confirming it sends the
  // migration message.
  const auto* ask = std::get_if<ConfirmOverlay>(&*overlay);
  ASSERT_TRUE(ask);
  EXPECT_EQ(ask->title, lookup_text("confirm.migrate_title"));
  EXPECT_TRUE(ask->on_confirm->get_if<m::MigrateVault>());
  // The format check waits for a later open: no newer-format notice yet.
  EXPECT_NE(status_text(d->app()), lookup_text_with_args("status.vault_newer_format", {{"n", "5"}, {"ours", "4"}}));
}

TEST_F(OpenRoad, TheCountersFormatIsStampedOrWarnedAbout) {
  struct Case {
    const char* name;
    std::string counters;
    std::uint32_t format_after;
    std::string expected;
  };
  // Format 5 is above the program's 4: the file stays as it is and a notice appears. Format 3 goes
  // up to 4 when the file counts unions, as with `union = 2`, and stays 3 when it does not. Format
  // 4 is left alone.
  const std::vector<Case> cases = {
      {"newer program", "person = 1\nformat_version = 5\n", 5,
       lookup_text_with_args("status.vault_newer_format", {{"n", "5"}, {"ours", "4"}})},
      {"format 3 with unions", "person = 1\nunion = 2\nformat_version = 3\n", 4, ""},
      {"format 3 without unions", "person = 1\nformat_version = 3\n", 3, ""},
      {"current", "person = 1\nunion = 2\nformat_version = 4\n", 4, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a driver and a scratch home of its own, so no counters file is carried over.
    auto d = launch("Berg", [&](const fs::path& r) {
      committed_vault(r, {{"Anna", false}});
      // Written over whatever the first commit left and committed again, so that it is no outside
      // change.
      spit(r / "counters.toml", c.counters);
      (void)git_commit_vault(r, "counters");
    });
    d->start();
    ASSERT_TRUE(d->app().vault_open());
    // Read from the disk, not from the app: the stamp has to reach the file.
    EXPECT_EQ(load_counters(root).format_version, c.format_after);
    if (c.expected.empty()) {
      EXPECT_FALSE(d->app().status) << status_text(d->app());
    } else {
      EXPECT_EQ(status_text(d->app()), c.expected);
      EXPECT_TRUE(d->app().status->persistent);
    }
  }
}

TEST_F(OpenRoad, ACrashReportIsShownOnceOverTheVault) {
  auto d = launch("Berg", [](const fs::path& r) { committed_vault(r, {{"Anna", false}}); });
  // Set between launch and start, as a report found before the vault opens.
  d->app().crash_report = "panicked at main.cpp:1";
  d->start();
  ASSERT_TRUE(d->app().vault_open());
  const auto& overlay = d->app().workspace()->overlay;
  ASSERT_TRUE(overlay);
  const auto* report = std::get_if<ErrorDetailsOverlay>(&*overlay);
  ASSERT_TRUE(report);
  EXPECT_EQ(report->text, "panicked at main.cpp:1");
  // Showing the report uses it up, which is why the second open below has no overlay.
  EXPECT_FALSE(d->app().crash_report);
  d->run(spawn_vault_open_job(root));
  EXPECT_FALSE(d->app().workspace()->overlay);
}

TEST_F(OpenRoad, TheStatusOfAReopenReturnsOnlyForThatVault) {
  auto d = launch("Berg", [](const fs::path& r) { committed_vault(r, {{"Anna", false}}); });
  d->start();
  const StatusLine kept{"kept through the reload", std::nullopt, StatusKind::Ordinary, false};

  // `root / ""` is the same folder with a slash at the end, so the two paths must be matched as
  // folders and not letter by letter.
  d->app().reload_marks.status_before_reload = std::pair{root / "", kept};
  d->run(spawn_vault_open_job(root));
  EXPECT_EQ(d->app().status, kept);
  EXPECT_FALSE(d->app().reload_marks.status_before_reload);

  d->app().status.reset();
  d->app().reload_marks.status_before_reload = std::pair{root, kept};
  // A load that failed uses up the kept status too, without showing it; left in place, it could
  // turn up at a later open.
  d->send(m::VaultLoaded{std::unexpected(std::string("IO error: gone"))});
  EXPECT_FALSE(d->app().reload_marks.status_before_reload) << "a failed load drops it";
  EXPECT_FALSE(d->app().status);
}

TEST_F(OpenRoad, TheFounderQuestion) {
  struct Case {
    const char* name;
    bool requested;
    std::vector<std::pair<std::string, bool>> persons;
    std::optional<std::string> founder;
    bool asked;
  };
  // The question needs three things: it was asked for, somebody in the vault is not a research
  // person, and no founder is set who is still there. "@I9@" is set but nobody has that id, so it
  // counts as no founder.
  const std::vector<Case> cases = {
      {"after an import, no founder", true, {{"Anna", false}, {"Ben", true}}, std::nullopt, true},
      {"not asked for", false, {{"Anna", false}}, std::nullopt, false},
      {"only research persons", true, {{"Anna", true}, {"Ben", true}}, std::nullopt, false},
      {"founder present", true, {{"Anna", false}}, "@I1@", false},
      {"founder gone from the vault", true, {{"Anna", false}}, "@I9@", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto d = launch(
        "Berg", [&](const fs::path& r) { committed_vault(r, c.persons); },
        [&](AppConfig& config, const fs::path& r) {
          if (c.founder) config.vault_people_settings_mut(r).founder = c.founder;
        });
    // The request is cleared by the open in all five cases, also when no question follows;
    // otherwise it would come up at the next vault.
    d->app().founder_picker_after_import = c.requested;
    d->start();
    ASSERT_TRUE(d->app().vault_open());
    EXPECT_EQ(d->app().founder_picker_open, c.asked);
    EXPECT_FALSE(d->app().founder_picker_after_import);
  }
}

TEST_F(OpenRoad, TheFocusToRestoreOrTheRememberedPerson) {
  struct Case {
    const char* name;
    std::optional<std::string> focus;
    std::optional<std::string> remembered;
    std::optional<std::string> selected;
    bool tree_shown;
  };
  // The vault holds I1 and I2, so "@I9@" and "@I8@" are nobody. A focus that exists wins over the
  // remembered person and shows the tree; the remembered person is selected without a change of
  // tab.
  const std::vector<Case> cases = {
      {"focus of a person in the vault", "@I2@", "@I1@", "@I2@", true},
      {"focus of nobody: the remembered person", "@I9@", "@I1@", "@I1@", false},
      {"neither exists", "@I9@", "@I8@", std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto d = launch(
        "Berg", [&](const fs::path& r) { committed_vault(r, {{"Anna", false}, {"Ben", false}}); },
        [&](AppConfig& config, const fs::path& r) { config.vault_people_settings_mut(r).last_person = c.remembered; });
    // The focus belongs to the app and is gone after one open, found or not, while the remembered
    // person comes from the settings.
    d->app().focus_after_reload = c.focus;
    d->start();
    ASSERT_TRUE(d->app().vault_open());
    const VaultWorkspace& ws = *d->app().workspace();
    EXPECT_EQ(ws.selected_person, c.selected);
    EXPECT_FALSE(d->app().focus_after_reload);
    const auto* tree = ws.main_tab.as<TreeScreen>();
    EXPECT_EQ(tree != nullptr, c.tree_shown);
    if (tree) {
      EXPECT_EQ(tree->focus, c.focus);
      // Bringing back the focus selects a person but must not open the inspector along with the
      // tree.
      for (const PanelSlot& slot : ws.panel_layout)
        if (slot.kind == static_cast<std::uint8_t>(PanelId::Inspector)) {
          EXPECT_FALSE(slot.open);
        }
    }
  }
}

// --- The open job's answers ------------------------------------------------------

TEST(OpenJobAnswers, TheMigrationAnswerIsVaultNeedsMigrations) {
  const fs::path base = corvane::testing::fresh_test_dir("open-job-migration");
  struct Fixture {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
  };
  // One folder for each kind of note that might call for a migration, and a clean one. No expected
  // answer is written down: the job, which decides while it reads, must agree with the separate
  // check.
  const std::vector<Fixture> fixtures = {
      {"clean", {{"Persons/I1.md", person_note("I1", "Anna")}}},
      {"person named after the name", {{"Persons/I1.md", person_note("I1", "Anna")},
                                       {"Persons/Ewa Berg.md", person_note("I7", "Ewa")}}},
      {"person without id", {{"Persons/anon.md", "---\ntype: person\ngiven: Anon\n---\n"}}},
      {"source without id", {{"Sources/Book.md", "---\ntype: source\ntitle: Book\n---\n"}}},
      {"source without id outside Sources", {{"Elsewhere/s.md", "---\ntype: source\ntitle: x\n---\n"}}},
      {"unreadable person", {{"Persons/bad.md", "---\ntype: person\nsex: [x]\n---\n"}}},
  };
  // Agreement alone would also hold if both said no every time, so at least one folder has to need
  // the migration.
  bool some_legacy = false;
  for (const auto& f : fixtures) {
    SCOPED_TRACE(f.name);
    const fs::path root = base / f.name;
    fs::create_directories(root);
    for (const auto& [rel, text] : f.files) spit(root / rel, text);
    auto opened = open_vault_job(root);
    ASSERT_TRUE(opened) << opened.error();
    EXPECT_EQ(opened->needs_migration, vault_needs_migration(root));
    some_legacy = some_legacy || opened->needs_migration;
    // Each folder holds at least one note, so there is a file to see and a newest date.
    EXPECT_TRUE(opened->file_times.listed);
    EXPECT_TRUE(opened->file_times.any_file);
    EXPECT_TRUE(opened->file_times.newest);
  }
  EXPECT_TRUE(some_legacy);
  fs::remove_all(base);
}

}  // namespace
}  // namespace corvane::ui
