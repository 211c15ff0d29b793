/*
 * Checks what the App does when a vault finishes loading, fails to load, or is left for another
 * one. The tests build VaultLoaded messages by hand, pass them to App::update or straight to
 * handle_vault_message, and then look at the phase, the workspace, the status line and the log.
 * Settings have to be saved before the message is applied, because the new workspace takes the
 * remembered person, the dismissed pairs and the panels from them. The task that comes back
 * matters too: it holds what is left of the old vault until it runs.
 */
#include "gui/handlers/vault.hpp"

#include <gtest/gtest.h>

#include "config/settings_file.hpp"
#include "gui/startup.hpp"
#include "support/inline_tasks.hpp"
#include "logging.hpp"
#include "test_support.hpp"

namespace corvane::ui {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

struct VaultLoad : ::testing::Test {
  // Member order matters here: the folder comes first because both environment variables point
  // into it, and the App is built only after they are set.
  fs::path home = corvane::testing::fresh_test_dir("vault-loaded");
  corvane::testing::ScopedEnv xdg{"XDG_CONFIG_HOME", (home / "config").c_str()};
  corvane::testing::ScopedEnv home_env{"HOME", home.c_str()};
  App app;
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();

  void SetUp() override { app.clock = clock; }

  // The folder is real but empty, since the persons come from the message that loaded() builds and
  // not from disk.
  fs::path vault_folder(const char* name) {
    fs::path p = home / name;
    fs::create_directories(p);
    return p;
  }

  // Builds the message of a successful load. Its tree holds I2 and I9 only, so I1 and I5 are
  // unknown persons to it. The watcher is an error by default, which must not stop the vault from
  // opening.
  static Message loaded(const fs::path& root, std::string watcher_error = "watching refused") {
    LoadedVault v;
    v.vault_path = root;
    v.watcher = std::unexpected(std::move(watcher_error));
    // Focus and remembered persons are kept only when the vault holds them.
    for (const char* id : {"I2", "I9"}) v.tree.persons[id].id = id;
    // TakeOnce lets a const message, and copies of it, give up the vault a single time.
    // TheRecordIsTakenOnce relies on this.
    return m::VaultLoaded{Res<TakeOnce<LoadedVault>>(TakeOnce<LoadedVault>(std::move(v)))};
  }

  // Every App-level field that belongs to the vault being left, set.
  void dirty_vault_bound_fields() {
    // Each value differs from the one expect_reset() wants, so a field that is not cleared shows
    // up. A new field bound to the vault belongs in both helpers.
    app.import_progress.busy = true;
    app.reload_in_flight = QuietMark{"/x", 1, 2};
    app.full_reload_pending = true;
    app.set_status(StatusLine::ordinary("old"));
    app.offline_geocode_tried = {"Paris"};
    app.geocode_progress = GeocodeProgress::offline();
    app.geocode_run = GeocodeRun{};
    app.export_scope = ExportScope::Ancestors;
    app.export_person = "I1";
    app.export_person_search = "Jan";
    app.founder_search = "Jan";
    app.panel_before_inspector = PanelId::Places;
    app.founder_picker_open = true;
    app.map_empty_dismissed = true;
    app.scrolled_edit_person = "I1";
    app.inspector_changed_at = clock->now();
    app.place_data_recheck_pending = true;
    app.focus_after_full_reload = "I1";
  }

  void expect_reset() {
    EXPECT_FALSE(app.import_progress.busy);
    EXPECT_FALSE(app.reload_in_flight);
    EXPECT_FALSE(app.full_reload_pending);
    // Opening a vault may set a status of its own, such as the notice of the missing watcher, so
    // only the old text is refused here.
    EXPECT_FALSE(app.status_shown_at && app.status && app.status->text == "old");
    EXPECT_TRUE(app.offline_geocode_tried.empty());
    EXPECT_TRUE(app.geocode_progress.none());
    EXPECT_FALSE(app.geocode_run);
    EXPECT_EQ(app.export_scope, ExportScope::All);
    EXPECT_FALSE(app.export_person);
    EXPECT_TRUE(app.export_person_search.empty());
    EXPECT_TRUE(app.founder_search.empty());
    EXPECT_FALSE(app.panel_before_inspector);
    EXPECT_FALSE(app.founder_picker_open);
    EXPECT_FALSE(app.map_empty_dismissed);
    EXPECT_FALSE(app.scrolled_edit_person);
    EXPECT_FALSE(app.inspector_changed_at);
    EXPECT_FALSE(app.place_data_recheck_pending);
    EXPECT_FALSE(app.focus_after_full_reload);
  }
};

TEST_F(VaultLoad, AFailureLeavesFailedAndResetsAllTheSame) {
  dirty_vault_bound_fields();
  // The two helpers do not cover this mark, so it is set apart. After a failure the kept line must
  // be dropped and not shown again.
  app.reload_marks.status_before_reload = std::pair{fs::path("/v"), StatusLine::ordinary("kept")};
  log::Capture capture;
  app.update(m::VaultLoaded{Res<TakeOnce<LoadedVault>>(std::unexpected("IO error: gone"))});
  ASSERT_TRUE(std::holds_alternative<Failed>(app.phase));
  EXPECT_EQ(std::get<Failed>(app.phase).error, "IO error: gone");
  EXPECT_FALSE(app.workspace());
  expect_reset();
  EXPECT_FALSE(app.status);
  EXPECT_FALSE(app.reload_marks.status_before_reload);
  auto records = capture.records();
  // One failure gives exactly one record, so the error is not logged again further up.
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].level, log::Level::Error);
  EXPECT_EQ(records[0].target, "corvane_ui::gui::handlers::vault");
  EXPECT_EQ(records[0].message, "vault load failed: IO error: gone");
}

TEST_F(VaultLoad, ALoadedVaultIsInstalledWithTheSettings) {
  const fs::path root = vault_folder("Smith");
  AppConfig config;
  // I9 is in the tree that loaded() builds. A remembered person the vault does not hold would not
  // be selected.
  config.vault_people_settings_mut(root).last_person = "I9";
  config.add_dismissed_pair(root, "I1", "I2");
  config.panels = PanelLayoutConfig{{PanelEntryConfig{"sources", true, true, 420.0f}}};
  ASSERT_TRUE(save_app_config(config));

  dirty_vault_bound_fields();
  log::Capture capture;
  EXPECT_TRUE(handle_vault_message(app, loaded(root)).is_consumed());
  const VaultWorkspace* ws = app.workspace();
  ASSERT_TRUE(ws);
  expect_reset();
  EXPECT_EQ(ws->vault_root, root);
  EXPECT_EQ(ws->selected_person, "I9");
  EXPECT_TRUE(ws->dismissed_pairs.contains({"I1", "I2"}));
  ASSERT_FALSE(ws->panel_layout.empty());
  EXPECT_EQ(ws->panel_layout.front().kind, *panel_kind_from_word("sources"));
  EXPECT_FLOAT_EQ(ws->panel_layout.front().width, 420.0f);
  EXPECT_TRUE(ws->main_tab.is_home());
  // A refused watcher leaves this empty and costs one warning, while the rest of the workspace is
  // installed as usual.
  EXPECT_FALSE(ws->watcher);
  EXPECT_GT(ws->data_revision, 0u);
  // The fake clock is not advanced during the test, so the times can be compared exactly.
  EXPECT_EQ(app.home_shown_at, clock->now());
  EXPECT_EQ(capture.count(log::Level::Warn, "vault opened without a file watcher: watching refused"), 1u);
}

TEST_F(VaultLoad, TheFocusAskedForWinsOverTheRememberedPerson) {
  const fs::path root = vault_folder("Smith");
  AppConfig config;
  config.vault_people_settings_mut(root).last_person = "I9";
  ASSERT_TRUE(save_app_config(config));
  // I2 and I9 are both in the tree, so only the precedence decides. The request is used up by the
  // load and does not reach a later one.
  app.focus_after_reload = "I2";
  app.update(loaded(root));
  ASSERT_TRUE(app.workspace());
  EXPECT_EQ(app.workspace()->selected_person, "I2");
  EXPECT_FALSE(app.focus_after_reload);
}

TEST_F(VaultLoad, SwitchingVaultsKeepsNothingOfTheFirst) {
  app.update(loaded(vault_folder("First")));
  VaultWorkspace& first = *app.workspace();
  first.extra_tabs.push_back(ViewTab{TreeScreen{}});
  first.edit_states["I1"] = EditState{};
  first.overlay = ErrorDetailsOverlay{"boom"};
  first.main_tab = ViewTab{MapScreen{}};
  // Copied now because the second load replaces the workspace that the reference points to, and
  // the reference must not be used after that.
  const auto first_revision = first.data_revision;

  app.update(loaded(vault_folder("Second")));
  const VaultWorkspace& second = *app.workspace();
  EXPECT_EQ(second.vault_root.filename(), "Second");
  EXPECT_TRUE(second.main_tab.is_home());
  EXPECT_TRUE(second.extra_tabs.empty());
  EXPECT_TRUE(second.edit_states.empty());
  EXPECT_FALSE(second.overlay);
  EXPECT_FALSE(second.selected_person);
  // The revision goes on rising across vaults instead of starting over, so the two workspaces
  // never share a number here.
  EXPECT_GT(second.data_revision, first_revision);
}

// The vault left behind (switched, failed over, closed) is freed by the
// returned task, on a worker, never while the GUI thread applies the message.
TEST_F(VaultLoad, TheVaultLeftIsFreedByTheTaskNotOnTheGuiThread) {
  // Functions and not ready messages, so that each message and its folder are made when the case
  // runs, after the vault to be left has been loaded.
  const std::vector<std::pair<const char*, std::function<Message()>>> cases = {
      {"switch", [&] { return loaded(vault_folder("Next")); }},
      {"failure", [] { return Message(m::VaultLoaded{std::unexpected(std::string("gone"))}); }},
      {"picker", [] { return Message(m::SwitchArchive{}); }},
  };
  for (const auto& [name, next] : cases) {
    app.update(loaded(vault_folder("Left")));
    // A weak pointer watches an object owned by the workspace without keeping it alive, so it
    // expires exactly when the last owner is gone.
    std::weak_ptr<const GapRules> rules = app.workspace()->gap_rules;
    ASSERT_FALSE(rules.expired()) << name;
    tk::Task task = app.update(next());
    EXPECT_FALSE(rules.expired()) << name << ": freed on the GUI thread";
    // Running the task is what drops the old vault. Until then the task keeps it alive, which the
    // check above relies on.
    testing::InlineTasks().run(std::move(task));
    EXPECT_TRUE(rules.expired()) << name << ": never freed";
  }
}

TEST_F(VaultLoad, TheRecordIsTakenOnce) {
  const Message message = loaded(vault_folder("Once"));
  app.update(message);
  ASSERT_TRUE(app.workspace());
  // I5 serves as a mark. The tree does not hold it, so a workspace built anew could not come up
  // with it selected.
  app.workspace()->selected_person = "I5";
  app.update(message);  // a copy of the same message
  ASSERT_TRUE(app.workspace());
  EXPECT_EQ(app.workspace()->selected_person, "I5") << "the workspace was not built a second time";
}

TEST_F(VaultLoad, TheLineBeforeAReloadReturnsOnlyForTheSameVault) {
  const fs::path root = vault_folder("Reloaded");
  struct Case {
    const char* name;
    fs::path marked;
    bool shown;
  };
  // The second and third cases name the same folder in a different spelling, which fs::path does
  // not treat as equal, so comparing the paths as they stand would lose the line.
  const std::vector<Case> cases = {
      {"same path", root, true},
      {"same folder with a trailing separator", root / "", true},
      {"same folder through a dot", root.parent_path() / "." / root.filename(), true},
      {"another vault", root.parent_path() / "Other", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const StatusLine line{"drift", std::nullopt, StatusKind::Ordinary, true};
    app.reload_marks.status_before_reload = std::pair{c.marked, line};
    EXPECT_TRUE(handle_vault_message(app, loaded(root)).is_consumed());
    EXPECT_FALSE(app.reload_marks.status_before_reload) << "taken either way";
    // Shown again and pinned; the sticky notice of the missing watcher,
    // which comes later in the open, still passes it.
    EXPECT_EQ(app.status_pinned, c.shown);
    ASSERT_TRUE(app.status);
    EXPECT_TRUE(app.status->persistent);
    // The cases share one App, so the line and its pin are cleared by hand. Otherwise a pin left
    // from a case that shows the line could spoil the last one, which expects none.
    app.status.reset();
    app.status_pinned = false;
  }
}

}  // namespace
}  // namespace corvane::ui
