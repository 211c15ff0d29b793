// The reports card over the main frame, for looking at: rendered offscreen
// in both themes to PNGs under build/gallery/. It runs in a child process,
// as it registers the window's fonts.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "../kit/run_in_child.hpp"
#include "gallery/gallery_support.hpp"
#include "gui/app/app.hpp"
#include "gui/kit/styles.hpp"
#include "gui/shell/frame/frame.hpp"
#include "gui/vault_ops/exports.hpp"
#include "i18n/locale.hpp"
#include "model/records.hpp"
#include "product_profile.hpp"
#include "tk/platform.hpp"
#include "tk/render.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {
namespace {

// The child names its PNGs from this and the parent looks for them by it, so both use the one
// constant.
constexpr const char* kShot = "overlay_reports";

TEST(ExportsGalleryChild, RenderReportsCard) {
  // A plain run of the test program reaches this test too; without the skip it would set up the
  // platform and fonts in the main process.
  if (!testing::in_child()) GTEST_SKIP() << "runs inside ExportsGallery.Renders";
  tk::init_platform(true);
  gallery::register_window_fonts();
  set_locale("en");
  const std::filesystem::path dir = gallery::gallery_dir();
  std::filesystem::create_directories(dir);

  App app;
  app.profile = desktop::product_profile();
  FamilyTree tree;
  const Overlay overlay = ReportsChooserOverlay{std::make_shared<ReportsChooserState>(ReportsChooserState{"@I1@"})};
  for (bool dark : {false, true}) {
    // Built anew for each theme, as shell_frame_view takes it by move. It holds plain pointers to
    // tree, overlay and app, which are therefore declared outside the loop.
    ShellFrameInput in;
    in.content = tk::element(tk::container(tk::text("Wrona family").size(30)).padding(24));
    in.family = &tree;
    in.overlay = &overlay;
    in.overlay_inputs.app = &app;
    const tk::Snapshot png = tk::render_element(shell_frame_view(std::move(in)), {1280, 800}, gallery::app_theme(dark));
    ASSERT_EQ(png.width, 1280u);
    EXPECT_TRUE(tk::save_png(png, dir / (std::string(kShot) + (dark ? "_dark.png" : "_light.png"))));
  }
}

TEST(ExportsGallery, Renders) {
  // Keeps a child process from starting a child of its own.
  if (testing::in_child()) GTEST_SKIP();
  EXPECT_EQ(testing::run_in_child("ExportsGalleryChild.*", {"QT_QPA_PLATFORM=offscreen"}), 0);
  // A child whose test was skipped also exits with 0, so the files themselves are looked for.
  for (const char* theme : {"_light.png", "_dark.png"})
    EXPECT_TRUE(std::filesystem::exists(gallery::gallery_dir() / (std::string(kShot) + theme))) << theme;
}

}  // namespace
}  // namespace corvane::ui
