// The settings page reads config.toml once per message, never per frame,
// and a change made on it is in the file at once; a failed save says so.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "config/settings_file.hpp"
#include "config/settings_reader.hpp"
#include "gui/app/app.hpp"
#include "gui/app/settings_msg.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/shell/frame/overlay.hpp"
#include "i18n/locale.hpp"
#include "product_profile.hpp"
#include "support/scratch_home.hpp"
#include "tk/testing.hpp"

namespace corvane::ui {
namespace settings_snapshot_test {

namespace fs = std::filesystem;

// Builds an App with an open vault inside a scratch home, drives it through app.update and
// compares the places where a setting can be seen: the config file on disk, app.settings_snapshot
// and the status line. settings_file_reads() is a running count, so the tests note it before a
// step and check the difference afterwards. home is declared before app, so it exists first and
// outlives it. SetUp makes the phase Ready, which the tests rely on when they use app.workspace()
// without a null check.
struct SettingsSnapshot : ::testing::Test {
  testing::ScratchHome home{*desktop::product_profile()};
  App app;
  void SetUp() override {
    set_locale("en");
    app.clock = std::make_shared<FakeClock>();
    app.profile = desktop::product_profile();
    VaultWorkspace ws;
    ws.vault_root = home.root() / "vault";
    app.phase = Ready{std::move(ws)};
  }
  // Reads the raw bytes, so a comparison with the written text is exact, line ends included. A
  // file that cannot be opened gives an empty string, not an error.
  std::string file_text() const {
    std::ifstream in(app_config_path(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
};

TEST_F(SettingsSnapshot, RedrawsReadNoFileAndEachMessageReadsItOnce) {
  home.write_settings("[app]\nshow_church_feasts = false\n");
  (void)app.update(settings_message(SettingsMsg::Toggle{}));
  ASSERT_TRUE(app.settings_snapshot);  // read as the page opened
  EXPECT_EQ(app.settings_snapshot->app.count("show_church_feasts"), 1u);
  std::uint64_t reads = settings_file_reads();

  // Taken after the page has opened, so that its own read is left out. The baseline then stays put
  // and the checks add up from here: 0 after the redraws, still 0 after the tick, 1 after the
  // search message.
  reads = settings_file_reads();
  // The lambda dereferences the workspace and its overlay, so the page must be open whenever sim
  // builds the view.
  tk::testing::Simulator sim([this] {
    const VaultWorkspace& ws = *app.workspace();
    return overlay_view(*ws.overlay, ws.tree.get(), OverlayInputs{&app}).body;
  }, {1280, 800});
  for (int i = 0; i < 100; ++i) sim.rebuild();
  EXPECT_EQ(settings_file_reads() - reads, 0u);

  (void)app.update(m::StatusTick{});  // ticks do not count
  EXPECT_EQ(settings_file_reads() - reads, 0u);
  (void)app.update(m::FounderSearch{"a"});
  EXPECT_EQ(settings_file_reads() - reads, 1u);
}

// By its message and by its shortcut, whose message is handled inside the
// key's own.
TEST_F(SettingsSnapshot, OpeningThePageReadsTheFileOnce) {
  home.write_settings("[app]\nshow_church_feasts = false\n");
  (void)app.update(m::FounderSearch{""});  // the fixture's first message builds its lists
  for (bool by_shortcut : {false, true}) {
    // Toggle closes an open page, so without this the second pass would close the page left by the
    // first.
    app.workspace()->overlay.reset();
    const std::uint64_t before = settings_file_reads();
    (void)app.update(by_shortcut ? Message(m::Shortcut{ShortcutAction::ToggleSettings})
                                 : settings_message(SettingsMsg::Toggle{}));
    ASSERT_TRUE(app.workspace()->overlay) << by_shortcut;
    // A 2 in the shortcut pass would mean that the inner settings message read the file again on
    // top of the key's own message.
    EXPECT_EQ(settings_file_reads() - before, 1u) << by_shortcut;
    EXPECT_EQ(app.settings_snapshot->app.count("show_church_feasts"), 1u);
  }
}

// Each broken version a change meets is moved aside and named on the
// status line; the one before it stays where it was.
TEST_F(SettingsSnapshot, AChangeOverABrokenFileNamesTheKeptCopy) {
  (void)app.update(settings_message(SettingsMsg::Toggle{}));
  const fs::path file = app_config_path();
  const std::string versions[] = {"[app\nfirst broken", "= second broken"};
  std::vector<fs::path> named;
  for (const std::string& broken : versions) {
    home.write_settings(broken);
    app.status.reset();
    (void)app.update(m::ToggleChurchFeasts{false});
    ASSERT_TRUE(app.status) << broken;
    EXPECT_FALSE(app.status->is_error()) << app.status->text;
    const std::string prefix = "config.toml could not be read; it is kept as ";
    ASSERT_TRUE(app.status->text.starts_with(prefix)) << app.status->text;
    // Everything after the prefix is taken as the path, so the status text must end with the file
    // name, without a full stop or further words.
    const fs::path copy = app.status->text.substr(prefix.size());
    EXPECT_EQ(copy.parent_path(), file.parent_path());
    EXPECT_TRUE(copy.filename().string().starts_with("config.toml.bad")) << copy;
    std::ifstream in(copy, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), broken);
    // Compares nothing in the first pass. In the second it fails if the new copy took the first
    // one's name and so replaced it.
    for (const fs::path& earlier : named) EXPECT_NE(copy, earlier);
    named.push_back(copy);
    // The change must also leave a readable file in the old place, with the toggled key in it.
    auto read = deserialize_app_config(file_text());
    ASSERT_TRUE(read) << file_text();
    EXPECT_EQ(read->app.count("show_church_feasts"), 1u);
  }
  // A change over a sound file names nothing.
  app.status.reset();
  (void)app.update(m::ToggleChurchFeasts{true});
  EXPECT_FALSE(app.status);
}

TEST_F(SettingsSnapshot, ToggledChurchFeastsReachTheFileAndThePageAtOnce) {
  (void)app.update(settings_message(SettingsMsg::Toggle{}));
  (void)app.update(m::ToggleChurchFeasts{false});
  auto read = deserialize_app_config(file_text());
  ASSERT_TRUE(read);
  const auto stored = read->app.find("show_church_feasts");
  ASSERT_NE(stored, read->app.end());
  EXPECT_FALSE(stored->second.as_bool());
  // The snapshot must have been renewed by the same update that wrote the file; no later message
  // runs here to refresh it.
  const auto shown = app.settings_snapshot->app.find("show_church_feasts");
  ASSERT_NE(shown, app.settings_snapshot->app.end());
  EXPECT_FALSE(shown->second.as_bool());
}

TEST_F(SettingsSnapshot, ASaveThatFailsShowsTheErrorAndTheFileValue) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
  home.write_settings("site_tree_gens = 1\n");
  (void)app.update(settings_message(SettingsMsg::Open{SettingsSection::Data}));
  const fs::path folder = app_config_path().parent_path();
  // Without write permission no entry can be created or renamed in the folder, while the file in
  // it can still be read.
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
  (void)app.update(m::SetSiteTreeGens{3});
  // Restored before the first ASSERT: a failing one returns at once and would leave the folder
  // locked.
  fs::permissions(folder, fs::perms::owner_all);
  ASSERT_TRUE(app.status);
  EXPECT_TRUE(app.status->is_error());
  EXPECT_TRUE(app.status->text.starts_with("Saving failed: ")) << app.status->text;
  // Still 1 and not the requested 3: the page shows what is stored, not what was tried.
  EXPECT_EQ(app.settings_snapshot->site_tree_gens, 1u);
  EXPECT_EQ(file_text(), "site_tree_gens = 1\n");
}

}  // namespace settings_snapshot_test
}  // namespace corvane::ui
