// The home screen for a person to look at: the dashboard of the example
// vault and the first steps, light and dark, rendered offscreen to PNGs
// under build/gallery/. The cards must lie above the backdrop: the paper of
// a statistics tile is sampled where it is drawn. It runs in a child
// process, as it registers the window's fonts.
#include <gtest/gtest.h>

#include "gallery/gallery_support.hpp"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <fmt/format.h>

#include "../kit/run_in_child.hpp"
#include "assets.hpp"
#include "gui/app/app.hpp"
#include "gui/app/theme.hpp"
#include "gui/kit/glyph_fonts.hpp"
#include "gui/kit/styles.hpp"
#include "gui/shell/home/home.hpp"
#include "i18n/locale.hpp"
#include "product_profile.hpp"
#include "support/driver.hpp"
#include "tk/platform.hpp"
#include "tk/render.hpp"
#include "tk/testing.hpp"
#include "tk/text.hpp"

namespace corvane::ui {
namespace {

using gallery::app_theme;
using gallery::gallery_dir;
using gallery::register_window_fonts;

namespace fs = std::filesystem;

void example_vault(testing::ScratchHome& home) {
  const fs::path vault = home.root() / "Example";
  fs::copy(fs::path(CORVANE_TEST_SOURCE_DIR) / "examples" / "vault", vault, fs::copy_options::recursive);
  home.write_settings(fmt::format("update_check = false\n[[vaults]]\nid = \"ex\"\nname = \"Example\"\npath = \"{}\"\n",
                                  vault.string()));
}

TEST(HomeGalleryChild, RenderAll) {
  if (!testing::in_child()) GTEST_SKIP() << "runs inside HomeGallery.Renders";
  tk::init_platform(true);
  register_window_fonts();
  testing::Driver d(example_vault);
  d.start();
  ASSERT_TRUE(d.app().vault_open());
  const fs::path dir = gallery_dir();
  fs::create_directories(dir);
  for (bool dark : {false, true}) {
    const tk::Theme theme = app_theme(dark);
    const std::string suffix = dark ? "_dark.png" : "_light.png";

    HomeInputs in = home_inputs_of(d.app());
    in.dark = dark;
    in.count_up = 1;
    in.today = {2026, 4, 20};  // three days before a birth of the example family
    tk::testing::Simulator dashboard([&] { return home_view(in, *d.app().profile); }, {1280, 800}, theme);
    const tk::Snapshot shot = dashboard.snapshot();
    EXPECT_TRUE(tk::save_png(shot, dir / ("home_dashboard" + suffix)));
    // Just above the "people" caption lies the tile's paper.
    const auto caption = dashboard.find_text(lookup_text("home.people"));
    ASSERT_TRUE(caption);
    const tk::Color paper = kit_colors(dark).paper;
    const tk::Color sampled = shot.at({caption->bounds.x + caption->bounds.width + 4, caption->bounds.y + 2});
    EXPECT_NEAR(sampled.r, paper.r, 2.0 / 255) << (dark ? "dark" : "light");
    EXPECT_NEAR(sampled.g, paper.g, 2.0 / 255);
    EXPECT_NEAR(sampled.b, paper.b, 2.0 / 255);

    // A short window: the dashboard scrolls from its top.
    tk::testing::Simulator short_window([&] { return home_view(in, *d.app().profile); }, {1280, 520}, theme);
    EXPECT_TRUE(tk::save_png(short_window.snapshot(), dir / ("home_dashboard_short" + suffix)));

    HomeInputs empty;
    empty.dark = dark;
    empty.summary.first_steps = true;
    empty.first_steps_source = "gramps";
    tk::testing::Simulator first([&] { return home_view(empty, *d.app().profile); }, {1280, 800}, theme);
    EXPECT_TRUE(tk::save_png(first.snapshot(), dir / ("home_first_steps" + suffix)));
    tk::testing::Simulator narrow([&] { return home_view(empty, *d.app().profile); }, {900, 800}, theme);
    EXPECT_TRUE(tk::save_png(narrow.snapshot(), dir / ("home_first_steps_narrow" + suffix)));
  }
}

TEST(HomeGallery, Renders) {
  if (testing::in_child()) GTEST_SKIP();
  EXPECT_EQ(testing::run_in_child("HomeGalleryChild.*", {"QT_QPA_PLATFORM=offscreen"}), 0);
  for (const char* name : {"home_dashboard", "home_dashboard_short", "home_first_steps", "home_first_steps_narrow"})
    for (const char* theme : {"_light.png", "_dark.png"})
      EXPECT_TRUE(fs::exists(gallery_dir() / (std::string(name) + theme))) << name << theme;
}

}  // namespace
}  // namespace corvane::ui
