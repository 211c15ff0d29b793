// The era-maps panel and the place database offer for a person to look at,
// light and dark, rendered offscreen to PNGs under build/gallery/: the
// panel empty, with three packs, with the add form and its error line
// (drawn in the window on the right rail beside a map), and the offer on
// the first open of a vault. It runs in a child process, as it registers
// the window's fonts.
#include <gtest/gtest.h>

#include "gallery/gallery_support.hpp"

#include <chrono>
#include <filesystem>
#include <string>

#include <fmt/format.h>

#include "../kit/run_in_child.hpp"
#include "gui/app/app.hpp"
#include "gui/app/messages/shell.hpp"
#include "gui/app/messages/views.hpp"
#include "places/data_download.hpp"
#include "gui/app/workspace.hpp"
#include "gui/handlers/map_packs.hpp"
#include "places/worldmap_packs.hpp"
#include "support/driver.hpp"
#include "test_support.hpp"
#include "tk/platform.hpp"
#include "tk/render.hpp"
#include "tk/testing.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;
using gallery::app_theme;
using gallery::gallery_dir;

void map_packs_gallery_vault(testing::ScratchHome& home) {
  const fs::path vault = home.root() / "Example";
  fs::copy(fs::path(CORVANE_TEST_SOURCE_DIR) / "examples" / "vault", vault, fs::copy_options::recursive);
  home.write_settings(fmt::format("update_check = false\n[[vaults]]\nid = \"ex\"\nname = \"Example\"\npath = \"{}\"\n",
                                  vault.string()));
}

void save_window(App& app, const std::string& name) {
  for (bool dark : {false, true}) {
    tk::testing::Simulator sim([&] { return app.view(); }, {1280, 800}, app_theme(dark));
    EXPECT_TRUE(tk::save_png(sim.snapshot(), gallery_dir() / (name + (dark ? "_dark.png" : "_light.png"))));
  }
}

TEST(MapPacksGalleryChild, RenderAll) {
  if (!testing::in_child()) GTEST_SKIP() << "runs inside MapPacksGallery.Renders";
  tk::init_platform(true);
  gallery::register_window_fonts();
  // The offer needs a download address; nothing is fetched here.
  corvane::testing::ScopedEnv host("CORVANE_DATA_HOST_URL", "http://127.0.0.1:9");
  testing::Driver d(map_packs_gallery_vault);
  d.start();
  ASSERT_TRUE(d.app().vault_open());
  fs::create_directories(gallery_dir());
  App& app = d.app();
  save_window(app, "place_data_offer");
  app.workspace()->overlay.reset();

  app.workspace()->main_tab.screen = MapScreen{};
  d.send(m::TogglePanel{PanelId::MapPacks});
  d.advance(std::chrono::seconds(1));  // the panels' opening slide
  save_window(app, "map_packs_empty");
  // While the era maps download: the panel and the status line say so.
  {
    tk::Task run = start_era_pack_download(app);
    app.era_packs_meter->received = 7;
    d.send(m::DownloadTick{});
    save_window(app, "map_packs_downloading");
    app.era_packs_downloading = false;
    app.era_packs_meter.reset();
    app.status.reset();
  }

  const fs::path borders = d.home().root() / "borders.geojson";
  corvane::testing::spit(borders,
                         "{\"type\":\"Feature\",\"geometry\":{\"type\":\"Polygon\",\"coordinates\":"
                         "[[[0,0],[1,0],[1,1],[0,0]]]}}");
  for (const auto& [name, from, to] : {std::tuple{"Kingdom of Poland (1815)", 1815, 1830},
                                       std::tuple{"Holy Roman Empire", 1500, 1599}, std::tuple{"World 1880", 1880, 1899}})
    ASSERT_TRUE(create_map_pack_folder(map_packs_dir(), name, from, to, borders));
  d.send(m::EraPacksReloaded{});
  save_window(app, "map_packs_three");

  d.send(m::MapPackFilePicked{borders});
  d.send(m::MapPackField{MapPackFieldKind::Name, "Congress Poland"});
  d.send(m::MapPackField{MapPackFieldKind::From, "1815"});
  d.send(m::MapPackField{MapPackFieldKind::To, "18l5"});
  d.send(m::MapPackCreate{});
  save_window(app, "map_packs_form_error");
}

TEST(MapPacksGallery, Renders) {
  if (testing::in_child()) GTEST_SKIP();
  EXPECT_EQ(testing::run_in_child("MapPacksGalleryChild.*", {"QT_QPA_PLATFORM=offscreen"}), 0);
  for (const char* name : {"place_data_offer", "map_packs_empty", "map_packs_three", "map_packs_form_error"})
    for (const char* theme : {"_light.png", "_dark.png"})
      EXPECT_TRUE(fs::exists(gallery_dir() / (std::string(name) + theme))) << name << theme;
}

}  // namespace
}  // namespace corvane::ui
