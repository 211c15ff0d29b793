// The Registry screen and the health panel for a person to look at, light and
// dark, rendered offscreen to PNGs under build/gallery/ from the example
// vault: a one-pane Registry grouped by surname with a negated nested group,
// a two-pane one, and each tab of the health panel. It runs in a child
// process, as it registers the window's fonts.
#include <gtest/gtest.h>

#include "gallery/gallery_support.hpp"

#include <filesystem>
#include <memory>
#include <string>

#include <fmt/format.h>

#include "../kit/run_in_child.hpp"
#include "gui/app/app.hpp"
#include "gui/app/messages/query.hpp"
#include "gui/app/messages/shell.hpp"
#include "gui/quality/quality_panel.hpp"
#include "gui/query/query_view.hpp"
#include "gui/state/panels.hpp"
#include "support/driver.hpp"
#include "tk/platform.hpp"
#include "tk/render.hpp"
#include "tk/testing.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;
using gallery::app_theme;
using gallery::gallery_dir;

void registry_example_vault(testing::ScratchHome& home) {
  const fs::path vault = home.root() / "Example";
  fs::copy(fs::path(CORVANE_TEST_SOURCE_DIR) / "examples" / "vault", vault, fs::copy_options::recursive);
  home.write_settings(fmt::format("update_check = false\n[[vaults]]\nid = \"ex\"\nname = \"Example\"\npath = \"{}\"\n",
                                  vault.string()));
}

TEST(QueryGalleryChild, RenderAll) {
  if (!testing::in_child()) GTEST_SKIP() << "runs inside QueryGallery.Renders";
  tk::init_platform(true);
  gallery::register_window_fonts();
  testing::Driver d(registry_example_vault);
  d.start();
  ASSERT_TRUE(d.app().vault_open());
  const fs::path dir = gallery_dir();
  fs::create_directories(dir);
  VaultWorkspace& ws = *d.app().workspace();

  // The whole window as the Registry opens, at a small and a common size.
  d.send(m::ShowQuery{QueryEntityKind::People});
  for (const tk::Size size : {tk::Size{960, 540}, tk::Size{1024, 768}}) {
    const tk::Snapshot shot = tk::render_element(d.app().view(), size, d.app().theme());
    EXPECT_TRUE(tk::save_png(shot, dir / fmt::format("registry_window_{:.0f}x{:.0f}.png", size.width, size.height)));
  }

  // One pane: grouped by surname, a condition and a negated nested group.
  d.send(m::QueryPreset{"people_by_surname"});
  d.send(m::QueryAddCondition{{}});
  d.send(m::QueryLeafOpChoice{{0}, QueryOp::Contains, false});
  d.send(m::QueryLeafValue{{0}, "a"});
  d.send(m::QueryAddGroup{{}});
  d.send(m::QueryNegateNode{{1}, true});
  d.send(m::QueryAddCondition{{1}});
  d.send(m::QueryLeafField{{1, 0}, QueryField::BirthDate});
  d.send(m::QueryLeafOpChoice{{1, 0}, QueryOp::YearBefore, false});
  d.send(m::QueryLeafValue{{1, 0}, "1850"});
  d.send(m::QueryToggleQueries{});
  const QueryScreen one = *ws.main_tab.as<QueryScreen>();
  d.send(m::QueryAddPane{});
  d.send(m::QueryEntity{QueryEntityKind::Places});
  const QueryScreen two = *ws.main_tab.as<QueryScreen>();

  for (bool dark : {false, true}) {
    const tk::Theme theme = app_theme(dark);
    const std::string suffix = dark ? "_dark.png" : "_light.png";
    tk::testing::Simulator grouped([&] { return query_screen_view(one, &ws.term_index); }, {1280, 1400}, theme);
    EXPECT_TRUE(tk::save_png(grouped.snapshot(), dir / ("registry_grouped" + suffix)));
    tk::testing::Simulator split([&] { return query_screen_view(two, &ws.term_index); }, {1400, 1000}, theme);
    EXPECT_TRUE(tk::save_png(split.snapshot(), dir / ("registry_two_panes" + suffix)));
  }
  // Each tab with what its scan found (the scans run as the panel shows them).
  d.send(m::TogglePanel{PanelId::Health});
  for (const auto& [tab, name] : {std::pair{HealthSection::Quality, "quality"}, std::pair{HealthSection::Duplicates, "duplicates"},
                                  std::pair{HealthSection::Places, "places"}, std::pair{HealthSection::History, "history"}}) {
    d.send(m::HealthTab{tab});
    for (bool dark : {false, true}) {
      tk::testing::Simulator panel([&] { return quality_panel_view(tab, d.app()); }, {380, 900}, app_theme(dark));
      EXPECT_TRUE(tk::save_png(panel.snapshot(), dir / (std::string("health_") + name + (dark ? "_dark.png" : "_light.png"))));
    }
  }
}

TEST(QueryGallery, Renders) {
  if (testing::in_child()) GTEST_SKIP();
  EXPECT_EQ(testing::run_in_child("QueryGalleryChild.*", {"QT_QPA_PLATFORM=offscreen"}), 0);
  for (const char* name : {"registry_grouped", "registry_two_panes", "health_quality", "health_history"})
    for (const char* theme : {"_light.png", "_dark.png"})
      EXPECT_TRUE(fs::exists(gallery_dir() / (std::string(name) + theme))) << name << theme;
  for (const char* name : {"registry_window_960x540.png", "registry_window_1024x768.png"})
    EXPECT_TRUE(fs::exists(gallery_dir() / name)) << name;
}

}  // namespace
}  // namespace corvane::ui
