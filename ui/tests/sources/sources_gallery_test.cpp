// The sources panel's list face for a person to look at, light and dark,
// rendered offscreen to PNGs under build/gallery/ from the example vault:
// the recent list, the list grouped by category, and the Polish capture box.
// It runs in a child process, as it registers the window's fonts.
#include <gtest/gtest.h>

#include "gallery/gallery_support.hpp"

#include <filesystem>
#include <string>

#include <fmt/format.h>

#include "../kit/run_in_child.hpp"
#include "gui/app/app.hpp"
#include "gui/panels/anniversaries/anniversaries_panel.hpp"
#include "gui/panels/research_log/research_list.hpp"
#include "gui/panels/sources/source_list.hpp"
#include "i18n/locale.hpp"
#include "support/driver.hpp"
#include "tk/platform.hpp"
#include "tk/render.hpp"
#include "tk/testing.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;
using gallery::app_theme;
using gallery::gallery_dir;

void sources_gallery_vault(testing::ScratchHome& home) {
  const fs::path vault = home.root() / "Example";
  fs::copy(fs::path(CORVANE_TEST_SOURCE_DIR) / "examples" / "vault", vault, fs::copy_options::recursive);
  home.write_settings(fmt::format("update_check = false\n[[vaults]]\nid = \"ex\"\nname = \"Example\"\npath = \"{}\"\n",
                                  vault.string()));
}

TEST(SourcesGalleryChild, RenderAll) {
  if (!testing::in_child()) GTEST_SKIP() << "runs inside SourcesGallery.Renders";
  tk::init_platform(true);
  gallery::register_window_fonts();
  testing::Driver d(sources_gallery_vault);
  d.start();
  ASSERT_TRUE(d.app().vault_open());
  const fs::path dir = gallery_dir();
  fs::create_directories(dir);
  App& app = d.app();
  auto shot = [&](const std::string& name) {
    for (bool dark : {false, true}) {
      tk::testing::Simulator sim(
          [&] { return tk::element(tk::container(sources_slot_view(app)).padding(12).width(tk::fixed(340))); },
          {340, 900}, app_theme(dark));
      EXPECT_TRUE(tk::save_png(sim.snapshot(), dir / ("sources_" + name + (dark ? "_dark.png" : "_light.png"))));
    }
  };
  shot("recent");
  d.send(m::ViewSource{"@S1@"});
  shot("page");
  d.send(m::CancelSourceEdit{});
  for (bool dark : {false, true}) {
    tk::testing::Simulator sim(
        [&] { return tk::element(tk::container(research_log_slot_view(app)).padding(12).width(tk::fixed(340))); },
        {340, 900}, app_theme(dark));
    EXPECT_TRUE(tk::save_png(sim.snapshot(), dir / (std::string("research_list") + (dark ? "_dark.png" : "_light.png"))));
    ASSERT_FALSE(app.workspace()->tree->research_notes.empty());
    app.workspace()->research_log.open_note = app.workspace()->tree->research_notes.begin()->first;
    sim.rebuild();
    EXPECT_TRUE(tk::save_png(sim.snapshot(), dir / (std::string("research_page") + (dark ? "_dark.png" : "_light.png"))));
    app.workspace()->research_log.open_note.reset();
  }
  d.send(m::BrowseScope{ListScope::All});
  d.send(m::SourcesGroup{SourceGrouping::Repository});
  shot("grouped");
  d.send(m::BrowseScope{ListScope::Recent});
  d.send(m::SourcesGroup{SourceGrouping::None});
  d.send(m::CaptureUrlInput{"https://geneteka.genealodzy.pl/index.php?op=gt&w=04lo&rid=B"});
  {
    ThreadLocaleOverride polish(build_locale_table("pl"));
    shot("capture_pl");
  }
  for (bool dark : {false, true}) {
    tk::testing::Simulator sim(
        [&] { return tk::element(tk::container(anniversaries_slot_view(app)).padding(12).width(tk::fixed(340))); },
        {340, 1100}, app_theme(dark));
    EXPECT_TRUE(tk::save_png(sim.snapshot(), dir / (std::string("anniversaries") + (dark ? "_dark.png" : "_light.png"))));
  }
}

TEST(SourcesGallery, Renders) {
  if (testing::in_child()) GTEST_SKIP();
  EXPECT_EQ(testing::run_in_child("SourcesGalleryChild.*", {"QT_QPA_PLATFORM=offscreen"}), 0);
  for (const char* name : {"sources_recent", "sources_page", "sources_grouped", "sources_capture_pl", "research_list", "research_page", "anniversaries"})
    for (const char* theme : {"_light.png", "_dark.png"})
      EXPECT_TRUE(fs::exists(gallery_dir() / (std::string(name) + theme))) << name << theme;
}

}  // namespace
}  // namespace corvane::ui
