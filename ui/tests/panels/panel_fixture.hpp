#pragma once
// An App with an open vault in a scratch home (settings under it), the
// default side panels and a fake clock, for the panel and edit-state tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "config/panel_layout.hpp"
#include "gui/app/app.hpp"
#include "gui/state/panels.hpp"
#include "test_support.hpp"

namespace corvane::ui::panels_testing {

namespace fs = std::filesystem;

struct OpenVault : ::testing::Test {
  fs::path home = corvane::testing::fresh_test_dir("panels");
  corvane::testing::ScopedEnv xdg_config{"XDG_CONFIG_HOME", (home / "config").c_str()};
  corvane::testing::ScopedEnv xdg_data{"XDG_DATA_HOME", (home / "data").c_str()};
  corvane::testing::ScopedEnv home_env{"HOME", home.c_str()};
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  App app;

  void SetUp() override {
    app.clock = clock;
    VaultWorkspace ws;
    ws.vault_root = home / "vault";
    fs::create_directories(ws.vault_root);
    ws.panel_layout = default_panel_layout();
    app.phase = Ready{std::move(ws)};
  }

  VaultWorkspace& ws() { return *app.workspace(); }
  PanelSlot& slot(PanelId kind) { return *find_panel(ws().panel_layout, kind); }
  bool visible(PanelId kind) { return panel_visible(ws().panel_layout, kind); }
  void close_vault() { app.phase = NoVault{}; }

  static Screen screen_of(const ViewKind& key) {
    if (std::holds_alternative<view::Tree>(key)) return TreeScreen{};
    if (std::holds_alternative<view::Graph>(key)) return GraphScreen{};
    if (std::holds_alternative<view::Map>(key)) return MapScreen{};
    if (std::holds_alternative<view::LifeStory>(key)) {
      MapScreen story;
      story.life_story = true;
      return story;
    }
    if (std::holds_alternative<view::Stats>(key)) return StatsScreen{};
    if (std::holds_alternative<view::Snapshot>(key)) return SnapshotScreen{};
    if (std::holds_alternative<view::ResearchHealth>(key)) return ResearchHealthScreen{};
    if (std::holds_alternative<view::Query>(key)) return QueryScreen{};
    if (const auto* analysis = std::get_if<view::Analysis>(&key)) {
      AnalysisScreen screen;
      screen.id = analysis->v0;
      return screen;
    }
    if (std::holds_alternative<view::Timeline>(key)) return TimelineScreen{};
    if (std::holds_alternative<view::HistoryDiff>(key)) return HistoryDiffScreen{};
    if (std::holds_alternative<view::Compare>(key)) return CompareScreen{};
    return AddRelativeScreen{};
  }

  // Puts a screen in the main tab (none: home) and applies its panels.
  void show(const std::optional<ViewKind>& key) {
    ws().main_tab = ViewTab{key ? screen_of(*key) : Screen{HomeScreen{}}};
    app.apply_view_panel_layout();
  }
};

}  // namespace corvane::ui::panels_testing
