#pragma once
// An App with an open vault in a scratch home (settings under it), the
// default side panels and a fake clock, for the panel and edit-state tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <type_traits>
#include <string>
#include <utility>

#include "config/panel_layout.hpp"
#include "gui/app/app.hpp"
#include "gui/app/update.hpp"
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
    // As after an opening: the derived lists are built for this revision.
    app.derived_lists_revision = ws.data_revision;
    app.phase = Ready{std::move(ws)};
  }

  VaultWorkspace& ws() { return *app.workspace(); }
  PanelSlot& slot(PanelId kind) { return *find_panel(ws().panel_layout, kind); }
  bool visible(PanelId kind) { return panel_visible(ws().panel_layout, kind); }
  void close_vault() { app.phase = NoVault{}; }

  static MapScreen life_story_map(std::optional<std::string> person, bool playing) {
    MapScreen map;
    map.life_story = true;
    map.person = std::move(person);
    map.playback_running = playing;
    return map;
  }

  // A fresh screen of that key (none: home).
  static Screen screen_of(const std::optional<ViewKind>& key) {
    if (!key) return HomeScreen{};
    return std::visit(
        [](const auto& k) -> Screen {
          using K = std::decay_t<decltype(k)>;
          if constexpr (std::is_same_v<K, view::Tree>) return TreeScreen{};
          else if constexpr (std::is_same_v<K, view::Graph>) return GraphScreen{};
          else if constexpr (std::is_same_v<K, view::Map>) return MapScreen{};
          else if constexpr (std::is_same_v<K, view::LifeStory>) return life_story_map(std::nullopt, false);
          else if constexpr (std::is_same_v<K, view::Stats>) return StatsScreen{};
          else if constexpr (std::is_same_v<K, view::Query>) return QueryScreen{};
          else if constexpr (std::is_same_v<K, view::Analysis>) return AnalysisScreen{k.v0, {}};
          else if constexpr (std::is_same_v<K, view::Timeline>) return TimelineScreen{};
          else if constexpr (std::is_same_v<K, view::Compare>) return CompareScreen{};
          else return HomeScreen{};
        },
        *key);
  }

  // Shows a screen in the main tab and applies its panels.
  void show(Screen screen) {
    if (std::holds_alternative<HomeScreen>(screen)) app.update(m::GoHome{});
    else app.show_screen_in_tab(std::move(screen));
    app.apply_view_panel_layout();
  }
  void show(const std::optional<ViewKind>& key) { show(screen_of(key)); }
};

}  // namespace corvane::ui::panels_testing
