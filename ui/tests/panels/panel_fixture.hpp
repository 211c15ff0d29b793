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

  // Puts a screen in the main tab (none: home) and applies its panels.
  void show(const std::optional<ViewKind>& key) {
    ws().main_tab = ViewTab{key ? screen_of(*key) : Screen{HomeScreen{}}};
    app.apply_view_panel_layout();
  }

  // A fresh screen that shows `key`.
  static Screen screen_of(const ViewKind& key) {
    return std::visit(
        [](const auto& k) -> Screen {
          using K = std::decay_t<decltype(k)>;
          if constexpr (std::is_same_v<K, view::Tree>) return TreeScreen{};
          else if constexpr (std::is_same_v<K, view::Graph>) return GraphScreen{};
          else if constexpr (std::is_same_v<K, view::Map> || std::is_same_v<K, view::LifeStory>) {
            MapScreen s;
            s.life_story = std::is_same_v<K, view::LifeStory>;
            return s;
          } else if constexpr (std::is_same_v<K, view::Stats>) return StatsScreen{};
          else if constexpr (std::is_same_v<K, view::Snapshot>) return SnapshotScreen{};
          else if constexpr (std::is_same_v<K, view::ResearchHealth>) return ResearchHealthScreen{};
          else if constexpr (std::is_same_v<K, view::Query>) return QueryScreen{};
          else if constexpr (std::is_same_v<K, view::Analysis>) {
            AnalysisScreen s;
            s.id = k.v0;
            return s;
          } else if constexpr (std::is_same_v<K, view::Timeline>) return TimelineScreen{};
          else if constexpr (std::is_same_v<K, view::HistoryDiff>) return HistoryDiffScreen{};
          else if constexpr (std::is_same_v<K, view::Compare>) return CompareScreen{};
          else return AddRelativeScreen{};
        },
        key);
  }
};

}  // namespace corvane::ui::panels_testing
