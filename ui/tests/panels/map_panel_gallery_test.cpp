// The map's side panel for looking at: the example vault's whole-family map
// with the panel on Layers and on Base map, and as a life story on Story,
// Cinema and Words, rendered offscreen in both themes to PNGs under
// build/gallery/map_panel/. Runs in a child process, as it registers the
// window's fonts.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include <fmt/format.h>

#include "../gallery/gallery_support.hpp"
#include "../kit/run_in_child.hpp"
#include "gui/app/app.hpp"
#include "gui/app/messages/shell.hpp"
#include "gui/app/messages/views.hpp"
#include "i18n/locale.hpp"
#include "support/driver.hpp"
#include "test_support.hpp"
#include "tk/platform.hpp"
#include "tk/render.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;

void map_panel_gallery_vault(testing::ScratchHome& home) {
  const fs::path vault = home.root() / "Example";
  fs::copy(fs::path(CORVANE_TEST_SOURCE_DIR) / "examples" / "vault", vault, fs::copy_options::recursive);
  home.write_settings(fmt::format("update_check = false\n[[vaults]]\nid = \"v\"\nname = \"V\"\npath = \"{}\"\n",
                                  vault.string()));
}

void map_panel_gallery_life_story(testing::Driver& d) {
  MapScreen* map = d.app().workspace()->main_tab.as<MapScreen>();
  map->life_story = true;
  map->person = "@I1@";
  map->filters.lineage = std::map<std::string, std::string>{{"@I1@", "@I1@"}};
}

struct MapPanelGallerySheet {
  const char* name;
  std::function<void(testing::Driver&)> scene;
};

const MapPanelGallerySheet kMapPanelSheets[] = {
    {"map-panel-layers", [](testing::Driver&) {}},
    {"map-panel-basemap", [](testing::Driver& d) { d.send(m::MapFiltersTab{MapFiltersSection::Basemap}); }},
    {"map-panel-story",
     [](testing::Driver& d) {
       map_panel_gallery_life_story(d);
       d.send(m::MapFiltersTab{MapFiltersSection::Story});
     }},
    {"map-panel-cinema",
     [](testing::Driver& d) {
       map_panel_gallery_life_story(d);
       d.send(m::MapFiltersTab{MapFiltersSection::Cinema});
       d.send(m::MapPreset{MapPresetKind::ShortRiddle});
     }},
    {"map-panel-words",
     [](testing::Driver& d) {
       map_panel_gallery_life_story(d);
       d.send(m::MapFiltersTab{MapFiltersSection::Words});
     }},
};

TEST(MapPanelGalleryChild, RenderAll) {
  if (!testing::in_child()) GTEST_SKIP() << "runs inside MapPanelGallery.Renders";
  tk::init_platform(true);
  gallery::register_window_fonts();
  if (::testing::Test::HasFatalFailure()) return;
  set_locale("en");
  const fs::path dir = gallery::gallery_dir() / "map_panel";
  fs::create_directories(dir);
  for (bool dark : {false, true}) {
    for (const MapPanelGallerySheet& sheet : kMapPanelSheets) {
      testing::Driver d(map_panel_gallery_vault);
      d.start();
      ASSERT_TRUE(d.app().vault_open());
      d.app().theme_choice = dark ? corvane::ThemeChoice::Dark : corvane::ThemeChoice::Light;
      d.send(m::ShowMap{});
      d.send(m::TogglePanel{PanelId::Filters});
      sheet.scene(d);
      d.advance(std::chrono::milliseconds(1000));
      const tk::Snapshot shot = tk::render_element(d.app().view(), {1280, 900}, d.app().theme());
      const std::string name = std::string(sheet.name) + (dark ? "_dark.png" : "_light.png");
      EXPECT_TRUE(tk::save_png(shot, dir / name)) << name;
    }
  }
}

TEST(MapPanelGallery, Renders) {
  if (testing::in_child()) GTEST_SKIP();
  EXPECT_EQ(testing::run_in_child("MapPanelGalleryChild.*", {"QT_QPA_PLATFORM=offscreen"}), 0);
  for (const MapPanelGallerySheet& sheet : kMapPanelSheets)
    for (const char* theme : {"_light.png", "_dark.png"})
      EXPECT_TRUE(fs::exists(gallery::gallery_dir() / "map_panel" / (std::string(sheet.name) + theme)))
          << sheet.name << theme;
}

}  // namespace
}  // namespace corvane::ui
