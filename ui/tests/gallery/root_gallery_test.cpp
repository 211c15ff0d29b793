// The screens without an open vault, rendered offscreen in both themes to
// PNGs under build/gallery/ for a person to look at: the picker with two
// known vaults and a status line, the loading screen and the error screen.
// It runs in a child process, as it registers the window's fonts.
#include <gtest/gtest.h>

#include "gallery/gallery_support.hpp"

#include <cstdlib>
#include <filesystem>
#include <string>

#include "../kit/run_in_child.hpp"
#include "assets.hpp"
#include "gui/app/app.hpp"
#include "gui/kit/glyph_fonts.hpp"
#include "i18n/locale.hpp"
#include "product_profile.hpp"
#include "tk/platform.hpp"
#include "tk/render.hpp"
#include "tk/text.hpp"

namespace corvane::ui {
namespace {

using gallery::app_theme;
using gallery::gallery_dir;
using gallery::register_window_fonts;

constexpr const char* kSheets[] = {"root_picker", "root_loading", "root_error"};

TEST(RootGalleryChild, RenderAll) {
  if (!testing::in_child()) GTEST_SKIP() << "runs inside RootGallery.Renders";
  tk::init_platform(true);
  register_window_fonts();
  if (::testing::Test::HasFatalFailure()) return;
  set_locale("en");
  const std::filesystem::path dir = gallery_dir();
  std::filesystem::create_directories(dir);

  NoVault picker;
  picker.typed_name = "Kowalscy";
  picker.known_vaults = {VaultEntry{"smith", "Smith family", "/home/anna/Archives/Smith family", true, std::nullopt},
                         VaultEntry{"nowak", "Nowak research", "/home/anna/Nowak", false, std::nullopt}};
  picker.known_vaults_read = true;
  const VaultPhase phases[] = {picker, Loading{lookup_text("status.loading")},
                               Failed{"Cannot read /home/anna/Nowak: no such folder"}};
  for (bool dark : {false, true}) {
    for (std::size_t i = 0; i < std::size(kSheets); ++i) {
      App app;
      app.profile = desktop::product_profile();
      app.theme_choice = dark ? corvane::ThemeChoice::Dark : corvane::ThemeChoice::Light;
      app.phase = phases[i];
      if (i == 0) app.status = StatusLine::ordinary("Archive copied to /home/anna/Backups.");
      const tk::Snapshot shot = tk::render_element(app.view(), {1280, 900}, app.theme());
      ASSERT_EQ(shot.width, 1280u);
      const std::string name = std::string(kSheets[i]) + (dark ? "_dark.png" : "_light.png");
      EXPECT_TRUE(tk::save_png(shot, dir / name)) << name;
    }
  }
}

TEST(RootGallery, Renders) {
  if (testing::in_child()) GTEST_SKIP();
  EXPECT_EQ(testing::run_in_child("RootGalleryChild.*", {"QT_QPA_PLATFORM=offscreen"}), 0);
  for (const char* name : kSheets)
    for (const char* theme : {"_light.png", "_dark.png"})
      EXPECT_TRUE(std::filesystem::exists(gallery_dir() / (std::string(name) + theme))) << name << theme;
}

}  // namespace
}  // namespace corvane::ui
