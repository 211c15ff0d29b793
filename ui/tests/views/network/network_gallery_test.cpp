// The network and timeline screens for looking at: the example vault's
// network at rest (defaults, every switch, a lineage highlight, one person's
// surroundings with the Graph panel) and its timelines (two era packs with
// their bands, a hidden group, one person's timeline, the filter panel),
// rendered offscreen in both themes to PNGs under build/gallery/network/.
// Runs in a child process, as it registers the window's fonts.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include <fmt/format.h>

#include "../../gallery/gallery_support.hpp"
#include "../../kit/run_in_child.hpp"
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

// The example vault, and two era packs in the data folder's maps folder.
void network_gallery_vault(testing::ScratchHome& home) {
  const fs::path vault = home.root() / "Example";
  // The app opens a copy in the scratch home, so whatever it writes to the vault leaves the
  // example in the source tree unchanged.
  fs::copy(fs::path(CORVANE_TEST_SOURCE_DIR) / "examples" / "vault", vault, fs::copy_options::recursive);
  home.write_settings(fmt::format("update_check = false\n[[vaults]]\nid = \"v\"\nname = \"V\"\npath = \"{}\"\n",
                                  vault.string()));
  // The two ranges meet without overlapping, 1815 to 1879 and 1880 to 1913, so the bands lie side
  // by side.
  for (const auto& [name, from, to] : {std::tuple{"world-1815", 1815, 1879}, std::tuple{"world-1880", 1880, 1913}}) {
    const fs::path pack = home.data_folder() / "maps" / name;
    corvane::testing::spit(pack / "manifest.toml", fmt::format("name = \"{}\"\nfrom = {}\nto = {}\n", name, from, to));
    // A valid collection without any shapes: these packs supply a name and a span of years, and no
    // borders.
    corvane::testing::spit(pack / "admin0.geojson", "{\"type\":\"FeatureCollection\",\"features\":[]}");
  }
}

void network_gallery_settle(testing::Driver& d) {
  // Ticks the simulation until it rests. The limit of 400 ticks keeps a layout that never settles
  // from hanging the run.
  for (int i = 0; i < 400; ++i) {
    // Gives null when the main tab is not a network, so timeline sheets return at once. The
    // workspace is used unchecked, so a vault must be open before this is called.
    const GraphScreen* g = d.app().workspace()->main_tab.as<GraphScreen>();
    if (!g || g->sim.at_rest()) return;
    d.send(m::GraphTick{});
  }
}

// One picture to take: `name` is the stem of its file name, and `scene` sends the messages that
// bring a freshly started app to the wanted state.
struct NetworkGallerySheet {
  const char* name;
  std::function<void(testing::Driver&)> scene;
};

// Both tests below walk this table, so a new row is rendered and its two files are looked for
// without further changes.
const NetworkGallerySheet kNetworkSheets[] = {
    {"network-defaults", [](testing::Driver& d) { d.send(m::ShowNetwork{}); }},
    {"network-all-switches",
     [](testing::Driver& d) {
       d.send(m::ShowNetwork{});
       d.send(m::GraphTogglePlaces{true});
       d.send(m::GraphToggleFamilyNodes{true});
       d.send(m::GraphToggleMarriages{true});
       d.send(m::GraphToggleRelations{true});
     }},
    {"network-lineage",
     [](testing::Driver& d) {
       d.send(m::ShowNetwork{});
       d.send(m::GraphHighlight{"@I5@"});
     }},
    {"network-person-panel",
     [](testing::Driver& d) {
       d.send(m::ShowPersonGraph{"@I1@"});
       d.send(m::TogglePanel{PanelId::Graph});
       // Lets a second pass on the driver after the panel is toggled, before the picture is taken.
       d.advance(std::chrono::milliseconds(1000));
     }},
    {"timeline-bands",
     [](testing::Driver& d) {
       d.send(m::ShowTimeline{});
       d.send(m::TimelineToggleBands{true});
     }},
    {"timeline-hidden-births",
     [](testing::Driver& d) {
       d.send(m::ShowTimeline{});
       d.send(m::TimelineToggleBucket{EventBucket::Birth});
     }},
    {"timeline-person", [](testing::Driver& d) { d.send(m::GoToTimeline{"@I1@"}); }},
    {"timeline-filters",
     [](testing::Driver& d) {
       d.send(m::ShowTimeline{});
       d.send(m::TogglePanel{PanelId::Filters});
       d.advance(std::chrono::milliseconds(1000));
     }},
};

TEST(NetworkGalleryChild, RenderAll) {
  if (!testing::in_child()) GTEST_SKIP() << "runs inside NetworkGallery.Renders";
  tk::init_platform(true);
  gallery::register_window_fonts();
  // A fatal assertion inside the helper only returns from the helper, so this test has to look for
  // the failure itself and stop.
  if (::testing::Test::HasFatalFailure()) return;
  set_locale("en");
  const fs::path dir = gallery::gallery_dir() / "network";
  fs::create_directories(dir);
  for (bool dark : {false, true}) {
    for (const NetworkGallerySheet& sheet : kNetworkSheets) {
      // A new app in a new home for every sheet and theme, so switches and panels from one scene
      // do not show up in the next.
      testing::Driver d(network_gallery_vault);
      d.start();
      // Fatal, since the scenes and the settling need an open workspace.
      ASSERT_TRUE(d.app().vault_open());
      d.app().theme_choice = dark ? corvane::ThemeChoice::Dark : corvane::ThemeChoice::Light;
      sheet.scene(d);
      // Comes after the scene, so the picture shows the network at rest with that scene's switches
      // applied.
      network_gallery_settle(d);
      const tk::Snapshot shot = tk::render_element(d.app().view(), {1280, 800}, d.app().theme());
      const std::string name = std::string(sheet.name) + (dark ? "_dark.png" : "_light.png");
      // Not fatal: when one picture cannot be saved, the others are still rendered.
      EXPECT_TRUE(tk::save_png(shot, dir / name)) << name;
    }
  }
}

TEST(NetworkGallery, Renders) {
  if (testing::in_child()) GTEST_SKIP();
  // The filter selects only the rendering test, and the offscreen platform lets it run without a
  // display. An exit code of 0 means that the child's checks passed.
  EXPECT_EQ(testing::run_in_child("NetworkGalleryChild.*", {"QT_QPA_PLATFORM=offscreen"}), 0);
  // Looks for every sheet in both themes, 8 × 2 = 16 files; the suffixes must match those
  // RenderAll appends.
  for (const NetworkGallerySheet& sheet : kNetworkSheets)
    for (const char* theme : {"_light.png", "_dark.png"})
      EXPECT_TRUE(fs::exists(gallery::gallery_dir() / "network" / (std::string(sheet.name) + theme)))
          << sheet.name << theme;
}

}  // namespace
}  // namespace corvane::ui
