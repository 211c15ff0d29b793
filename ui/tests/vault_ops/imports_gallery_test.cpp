// An import for a person to look at: the question before it, the home's
// notice while the notes are written, and the window with the summary over
// the reopened vault, light and dark, as PNGs under build/gallery/. Runs in
// a child process, as it registers the window's fonts.
#include <gtest/gtest.h>

#include <string>

#include "../kit/run_in_child.hpp"
#include "gallery/gallery_support.hpp"
#include "gui/app/app.hpp"
#include "gui/app/status.hpp"
#include "gui/shell/home/home.hpp"
#include "gui/vault_ops/imports.hpp"
#include "i18n/locale.hpp"
#include "support/driver.hpp"
#include "tk/platform.hpp"
#include "tk/render.hpp"
#include "tk/testing.hpp"
#include "vault_ops/imports_support.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;
using gallery::app_theme;
using gallery::gallery_dir;

// Does its work only when the Renders test starts it in a child; elsewhere it skips. Each theme
// gets a fresh driver and scratch home, and within a theme the steps build on each other.
TEST(ImportsGalleryChild, RenderAll) {
  if (!testing::in_child()) GTEST_SKIP() << "runs inside ImportsGallery.Renders";
  tk::init_platform(true);
  gallery::register_window_fonts();
  const fs::path dir = gallery_dir();
  fs::create_directories(dir);
  // Declared before the drivers, so it is in place when `write_git_vault` commits and outlives
  // each of them.
  corvane::testing::IsolatedGitConfig git_config;
  for (bool dark : {false, true}) {
    const std::string suffix = dark ? "_dark.png" : "_light.png";
    const tk::Theme theme = app_theme(dark);
    testing::Driver d([&](testing::ScratchHome& home) {
      testing::write_git_vault(home, fs::path(CORVANE_TEST_SOURCE_DIR) / "examples" / "vault");
    });
    d.start();
    ASSERT_TRUE(d.app().vault_open());
    d.app().theme_choice = dark ? corvane::ThemeChoice::Dark : corvane::ThemeChoice::Light;
    const fs::path bundle = testing::write_bundle(d.home().root() / "incoming");

    // Queued before the message goes out, as the file dialog takes its answer while `send` runs;
    // with none queued it counts as cancelled.
    d.tasks().dialog_answers.push_back({bundle});
    d.send(m::OpenImport{"gedcom"});
    const VaultWorkspace* ws = d.app().workspace();
    ASSERT_TRUE(ws && ws->overlay && std::holds_alternative<ConfirmOverlay>(*ws->overlay));
    // Copied out, because closing the modal below drops the overlay that holds it.
    const Message on_confirm = *std::get<ConfirmOverlay>(*ws->overlay).on_confirm;
    {
      tk::testing::Simulator window([&] { return d.app().view(); }, {1280, 800}, theme);
      EXPECT_TRUE(window.find_text(lookup_text("confirm.import_title")));
      EXPECT_TRUE(tk::save_png(window.snapshot(), dir / ("import_confirm" + suffix)));
    }

    d.send(m::CloseModal{});
    // Runs the whole job but only collects its messages, so the window can be stepped through an
    // import whose files are already written.
    std::vector<Message> out = d.run_collect(d.app().update(on_confirm));
    ASSERT_FALSE(out.empty());
    std::size_t i = 0;
    // Stops with `i` on the Writing message, already sent. The bound keeps the last message, the
    // import's result, out of this loop.
    for (; i + 1 < out.size(); ++i) {
      d.send(out[i]);
      if (d.app().import_progress.stage == RewriteStage::Writing) break;
    }
    {
      // A local copy: the values set on it shape this picture and leave the app alone.
      HomeInputs in = home_inputs_of(d.app());
      in.dark = dark;
      in.count_up = 1;
      tk::testing::Simulator home([&] { return home_view(in, *d.app().profile); }, {1280, 800}, theme);
      EXPECT_TRUE(home.find_text("Writing the notes"));
      EXPECT_TRUE(tk::save_png(home.snapshot(), dir / ("import_rewrite_notice" + suffix)));
    }
    // Steps past the Writing message and sends the rest. With stages 0 to 8 and the result, `i`
    // was 6, so 7, 8 and the result follow, and the result reopens the vault.
    for (++i; i < out.size(); ++i) d.send(out[i]);
    ASSERT_TRUE(d.app().vault_open());
    ASSERT_TRUE(d.app().status);
    // The home's tiles have counted up; the summary still stands.
    d.advance(std::chrono::seconds(2));
    ASSERT_TRUE(d.app().status);
    {
      tk::testing::Simulator window([&] { return d.app().view(); }, {1280, 800}, theme);
      EXPECT_TRUE(window.find_text(d.app().status->text)) << d.app().status->text;
      EXPECT_TRUE(tk::save_png(window.snapshot(), dir / ("import_summary" + suffix)));
    }

    // A file of no person for the 60 of the vault: the question before the loss.
    const fs::path header = d.home().root() / "incoming" / "header.ged";
    // A header and a trailer with no person record between them, so the file brings 0 persons.
    corvane::testing::spit(header, "0 HEAD\n1 CHAR UTF-8\n0 TRLR\n");
    // Sent directly, which passes over the file dialog and the usual question; the overlay checked
    // next comes from the import's refusal.
    d.send(m::ImportConfirmed{"gedcom", header});
    // Fetched again, since the reopen may have replaced the workspace the earlier pointer named.
    ws = d.app().workspace();
    ASSERT_TRUE(ws && ws->overlay && std::holds_alternative<ConfirmOverlay>(*ws->overlay));
    {
      tk::testing::Simulator window([&] { return d.app().view(); }, {1280, 800}, theme);
      EXPECT_TRUE(window.find_text(lookup_text("confirm.import_loss_title")));
      EXPECT_TRUE(tk::save_png(window.snapshot(), dir / ("import_loss_confirm" + suffix)));
    }
  }
}

TEST(ImportsGallery, Renders) {
  if (testing::in_child()) GTEST_SKIP();
  // The offscreen platform lets Qt render without a display.
  EXPECT_EQ(testing::run_in_child("ImportsGalleryChild.*", {"QT_QPA_PLATFORM=offscreen"}), 0);
  // Four names in two themes make eight files, such as import_confirm_light.png; the names must
  // match those the child saves under.
  for (const char* name : {"import_confirm", "import_rewrite_notice", "import_summary", "import_loss_confirm"})
    for (const char* theme : {"_light.png", "_dark.png"})
      EXPECT_TRUE(fs::exists(gallery_dir() / (std::string(name) + theme))) << name << theme;
}

}  // namespace
}  // namespace corvane::ui
