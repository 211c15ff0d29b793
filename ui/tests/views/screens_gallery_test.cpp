// The statistics, research-health and year-snapshot screens of the example
// vault for a person to look at, light and dark, rendered offscreen to PNGs
// under build/gallery/. It runs in a child process, as it registers the
// window's fonts.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <fmt/format.h>

#include "../kit/run_in_child.hpp"
#include "gallery/gallery_support.hpp"
#include "gui/app/app.hpp"
#include "gui/app/messages/views.hpp"
#include "i18n/locale.hpp"
#include "support/driver.hpp"
#include "tk/platform.hpp"
#include "tk/render.hpp"
#include "tk/testing.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSheets[] = {"screen_statistics", "screen_research_health", "screen_year_snapshot"};

void example_gallery_vault(testing::ScratchHome& home) {
  const fs::path vault = home.root() / "Example";
  fs::copy(fs::path(CORVANE_TEST_SOURCE_DIR) / "examples" / "vault", vault, fs::copy_options::recursive);
  home.write_settings(fmt::format("update_check = false\n[[vaults]]\nid = \"ex\"\nname = \"Example\"\npath = \"{}\"\n",
                                  vault.string()));
}

TEST(ScreensGalleryChild, RenderAll) {
  if (!testing::in_child()) GTEST_SKIP() << "runs inside ScreensGallery.Renders";
  tk::init_platform(true);
  gallery::register_window_fonts();
  testing::Driver d(example_gallery_vault);
  d.start();
  ASSERT_TRUE(d.app().vault_open());
  const fs::path dir = gallery::gallery_dir();
  fs::create_directories(dir);
  const Message openers[] = {m::ShowStats{}, m::ShowResearchHealth{}, m::ShowSnapshot{}};
  const char* titles[] = {"stats.title", "health.title", "snapshot.title"};
  for (std::size_t i = 0; i < 3; ++i) {
    d.send(openers[i]);
    if (i == 2) {
      // A year with households and children: the slider moved and let go.
      d.send(m::SnapshotYearChanged{1900});
      d.send(m::SnapshotYearReleased{});
      d.send(m::SnapshotSettleTick{d.clock().now()});
    }
    for (bool dark : {false, true}) {
      tk::testing::Simulator window([&] { return d.app().view(); }, {1280, 800}, gallery::app_theme(dark));
      EXPECT_TRUE(window.find_text(lookup_text(titles[i]))) << titles[i];
      const std::string name = fmt::format("{}{}", kSheets[i], dark ? "_dark.png" : "_light.png");
      EXPECT_TRUE(tk::save_png(window.snapshot(), dir / name)) << name;
    }
  }
}

TEST(ScreensGallery, Renders) {
  if (testing::in_child()) GTEST_SKIP();
  EXPECT_EQ(testing::run_in_child("ScreensGalleryChild.*", {"QT_QPA_PLATFORM=offscreen"}), 0);
  for (const char* name : kSheets)
    for (const char* theme : {"_light.png", "_dark.png"})
      EXPECT_TRUE(fs::exists(gallery::gallery_dir() / (std::string(name) + theme))) << name << theme;
}

}  // namespace
}  // namespace corvane::ui
