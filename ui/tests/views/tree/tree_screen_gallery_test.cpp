// The tree screen for looking at: the example vault's trees with each
// switch, marker and filter, zoomed out, the Tree panel with its surname
// combo open and the context menu's spouse choice, each rendered offscreen
// in both themes to PNGs under build/gallery/tree-screen/. Runs in a child
// process, as it registers the window's fonts.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include <fmt/format.h>

#include "../../gallery/gallery_support.hpp"
#include "../../kit/run_in_child.hpp"
#include "gui/app/app.hpp"
#include "gui/app/messages/shell.hpp"
#include "gui/app/messages/views.hpp"
#include "gui/views/tree/partners.hpp"
#include "i18n/locale.hpp"
#include "support/driver.hpp"
#include "tk/platform.hpp"
#include "tk/render.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;

// Renders the example vault's tree once for each sheet and theme and saves the pictures as PNGs.
// The parent test starts a child process, which opens a fresh copy of the vault for each picture,
// shows the chosen person's tree, plays the sheet's scene and renders the window. The parent then
// checks the exit code and that each picture exists. Both tests walk the same table, so a new
// sheet is rendered and checked without further changes.
void gallery_example_vault(testing::ScratchHome& home) {
  const fs::path vault = home.root() / "Example";
  fs::copy(fs::path(CORVANE_TEST_SOURCE_DIR) / "examples" / "vault", vault, fs::copy_options::recursive);
  home.write_settings(fmt::format("update_check = false\n[[vaults]]\nid = \"v\"\nname = \"V\"\npath = \"{}\"\n",
                                  vault.string()));
}

// The person of the example vault with two partners (the richest tree).
std::string gallery_two_partner_person(const App& app) {
  // The vault must be open already, as the workspace is used unchecked.
  const FamilyTree& tree = *app.workspace()->tree;
  for (const auto& [id, person] : tree.persons) {
    std::size_t with = 0;
    // A group may have no known partner; such a group adds 0, so only named partners count towards
    // the two.
    for (const PartnerGroup& g : partner_groups_of(tree, id)) with += g.partner.has_value();
    if (with >= 2) return id;
  }
  // Falls back to the first person, which needs a graph that is not empty.
  return tree.persons.begin()->first;
}

// The name becomes the start of the file name, so it must be unique in the table. The scene
// receives the id of the person whose tree is already shown.
struct GallerySheet {
  const char* name;
  std::function<void(testing::Driver&, const std::string&)> scene;
};

const GallerySheet kTreeSheets[] = {
    {"vertical", [](testing::Driver&, const std::string&) {}},
    {"horizontal", [](testing::Driver& d, const std::string&) { d.send(m::TreeToggleOrientation{true}); }},
    {"marker-sources", [](testing::Driver& d, const std::string&) { d.send(m::TreeSetMarker{TreeMarker::Sources}); }},
    {"marker-brick", [](testing::Driver& d, const std::string&) { d.send(m::TreeSetMarker{TreeMarker::Brick}); }},
    {"marker-descendants",
     [](testing::Driver& d, const std::string&) { d.send(m::TreeSetMarker{TreeMarker::Descendants}); }},
    {"all-spouses", [](testing::Driver& d, const std::string&) { d.send(m::TreeShowAllSpousesToggled{true}); }},
    {"lines", [](testing::Driver& d, const std::string&) {
       d.send(m::TreeOccupationToggled{true});
       d.send(m::TreeBirthplaceToggled{true});
     }},
    {"filter-dims", [](testing::Driver& d, const std::string&) { d.send(m::TreeFilterSurname{"Wrona"}); }},
    {"zoom-0.3", [](testing::Driver& d, const std::string&) {
       // The greater depth comes first, so that the zoomed-out picture has more generations to
       // show.
       d.send(m::TreeSetDepth{12});
       d.send(m::Zoom{0.3f, {0, 0}});
     }},
    {"panel", [](testing::Driver& d, const std::string&) {
       d.send(m::TogglePanel{PanelId::Tree});
       d.advance(std::chrono::milliseconds(1000));  // the panel's opening
       d.send(m::ComboOpen{ComboId::TreeSurname});
     }},
    {"context-menu", [](testing::Driver& d, const std::string& id) { d.send(m::OpenContextMenu{640, 300, id}); }},
};

TEST(TreeScreenGalleryChild, RenderAll) {
  // In an ordinary run of all tests this one skips itself, and only the child started by the other
  // test does the work.
  if (!testing::in_child()) GTEST_SKIP() << "runs inside TreeScreenGallery.Renders";
  tk::init_platform(true);
  gallery::register_window_fonts();
  // A fatal failure inside the helper ends only the helper, so it has to be asked for here before
  // going on.
  if (::testing::Test::HasFatalFailure()) return;
  set_locale("en");
  const fs::path dir = gallery::gallery_dir() / "tree-screen";
  fs::create_directories(dir);
  for (bool dark : {false, true}) {
    for (const GallerySheet& sheet : kTreeSheets) {
      // A new driver for each picture keeps one sheet's switches, zoom and open panels out of the
      // next.
      testing::Driver d(gallery_example_vault);
      d.start();
      ASSERT_TRUE(d.app().vault_open());
      d.app().theme_choice = dark ? corvane::ThemeChoice::Dark : corvane::ThemeChoice::Light;
      const std::string id = gallery_two_partner_person(d.app());
      d.send(m::ShowTree{id});
      sheet.scene(d, id);
      const tk::Snapshot shot = tk::render_element(d.app().view(), {1280, 800}, d.app().theme());
      const std::string name = std::string(sheet.name) + (dark ? "_dark.png" : "_light.png");
      // Not fatal, so one picture that cannot be saved does not stop the rest.
      EXPECT_TRUE(tk::save_png(shot, dir / name)) << name;
    }
  }
}

TEST(TreeScreenGallery, Renders) {
  if (testing::in_child()) GTEST_SKIP();
  // The child also exits with 0 when its test merely skips, so the files are looked for as well:
  // eleven sheets in two themes make 22.
  EXPECT_EQ(testing::run_in_child("TreeScreenGalleryChild.*", {"QT_QPA_PLATFORM=offscreen"}), 0);
  for (const GallerySheet& sheet : kTreeSheets)
    for (const char* theme : {"_light.png", "_dark.png"})
      EXPECT_TRUE(fs::exists(gallery::gallery_dir() / "tree-screen" / (std::string(sheet.name) + theme)))
          << sheet.name << theme;
}

}  // namespace
}  // namespace corvane::ui
