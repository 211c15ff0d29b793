// The settings page reads config.toml once per message, never per frame,
// and a change made on it is in the file at once; a failed save says so.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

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

  reads = settings_file_reads();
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

TEST_F(SettingsSnapshot, ToggledChurchFeastsReachTheFileAndThePageAtOnce) {
  (void)app.update(settings_message(SettingsMsg::Toggle{}));
  (void)app.update(m::ToggleChurchFeasts{false});
  auto read = deserialize_app_config(file_text());
  ASSERT_TRUE(read);
  const auto stored = read->app.find("show_church_feasts");
  ASSERT_NE(stored, read->app.end());
  EXPECT_FALSE(stored->second.as_bool());
  const auto shown = app.settings_snapshot->app.find("show_church_feasts");
  ASSERT_NE(shown, app.settings_snapshot->app.end());
  EXPECT_FALSE(shown->second.as_bool());
}

TEST_F(SettingsSnapshot, ASaveThatFailsShowsTheErrorAndTheFileValue) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
  home.write_settings("site_tree_gens = 1\n");
  (void)app.update(settings_message(SettingsMsg::Open{SettingsSection::Data}));
  const fs::path folder = app_config_path().parent_path();
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
  (void)app.update(m::SetSiteTreeGens{3});
  fs::permissions(folder, fs::perms::owner_all);
  ASSERT_TRUE(app.status);
  EXPECT_TRUE(app.status->is_error());
  EXPECT_TRUE(app.status->text.starts_with("Saving failed: ")) << app.status->text;
  EXPECT_EQ(app.settings_snapshot->site_tree_gens, 1u);
  EXPECT_EQ(file_text(), "site_tree_gens = 1\n");
}

}  // namespace settings_snapshot_test
}  // namespace corvane::ui
