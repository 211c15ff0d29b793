// The photo overlay in face mode (two tagged faces and a box awaiting a
// person) and the question before a union with children is removed, over
// the example vault, rendered offscreen in both themes to PNGs under
// build/gallery/. It runs in a child process, as it registers the window's
// fonts.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include <fmt/format.h>

#include "../kit/run_in_child.hpp"
#include "gallery/gallery_support.hpp"
#include "i18n/locale.hpp"
#include "support/driver.hpp"
#include "test_support.hpp"
#include "tk/platform.hpp"
#include "tk/render.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;

// The index links each name to the scene at the same place in RenderAll's scenes array, so the two
// must keep the same order and length. The names are also the stems of the PNG files, which
// Renders looks up once per theme.
constexpr const char* kPhotoSheets[] = {"photo_faces", "edit_union_removal"};

// A picture with something to look at: a warm gradient with two pale ovals.
void write_family_photo(const fs::path& file) {
  fs::create_directories(file.parent_path());
  const std::uint32_t w = 900, h = 600;
  // The height and width are widened to size_t before the multiplication, and the buffer holds
  // four bytes per pixel, which the loop below fills row by row.
  tk::Snapshot picture{w, h, std::vector<std::uint8_t>(std::size_t{w} * h * 4)};
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      std::uint8_t* p = &picture.rgba[(std::size_t{y} * w + x) * 4];
      // An ellipse test with radii of 70 by 90 pixels. The first oval spans x 230 to 370 and y 140
      // to 320, so the first box of the photo scene, 229.5 to 373.5 by 132 to 324 pixels, encloses
      // it. Moving an oval means moving its box.
      const auto oval = [&](float cx, float cy) {
        const float dx = (static_cast<float>(x) - cx) / 70, dy = (static_cast<float>(y) - cy) / 90;
        return dx * dx + dy * dy < 1;
      };
      const bool face = oval(300, 230) || oval(600, 250);
      // Integer arithmetic that multiplies before it divides: red runs from 120 to 199 down the
      // picture and green from 90 to 129 across it, so the casts to a byte lose nothing.
      p[0] = face ? 235 : static_cast<std::uint8_t>(120 + 80 * y / h);
      p[1] = face ? 205 : static_cast<std::uint8_t>(90 + 40 * x / w);
      p[2] = face ? 180 : 70;
      p[3] = 255;
    }
  // A failed assertion here returns from this helper only; the scene that called it goes on,
  // though the test is marked as failed.
  ASSERT_TRUE(tk::save_png(picture, file));
}

// Copies the example vault into the scratch home, so the scenes change the copy and not the source
// tree, and lists it in the settings as the vault to open.
void write_example_vault(testing::ScratchHome& home) {
  const fs::path vault = home.root() / "Example";
  fs::copy(corvane::testing::source_dir() / "examples" / "vault", vault, fs::copy_options::recursive);
  home.write_settings(fmt::format(
      "update_check = false\nautocommit = false\n[[vaults]]\nid = \"ex\"\nname = \"Example\"\npath = \"{}\"\n",
      vault.string()));
}

TEST(PhotoGalleryChild, RenderAll) {
  // The skip ends the test in an ordinary run, before any platform or font setup touches the
  // shared test process.
  if (!testing::in_child()) GTEST_SKIP() << "runs inside PhotoGallery.Renders";
  tk::init_platform(true);
  gallery::register_window_fonts();
  // Fatal assertions inside a called function do not stop the caller, so the test has to ask
  // before it goes on.
  if (::testing::Test::HasFatalFailure()) return;
  set_locale("en");
  const fs::path dir = gallery::gallery_dir();
  fs::create_directories(dir);

  const std::function<void(testing::Driver&)> scenes[] = {
      [](testing::Driver& d) {
        const fs::path photo = d.app().workspace()->vault_root / "Media" / "Wrona wedding.png";
        write_family_photo(photo);
        d.send(m::PreviewImage{photo});
        // The order matters: the preview opens the overlay, face mode comes next, and each pick
        // uses up the box drawn just before it.
        d.send(m::PhotoFacesMode{true});
        d.send(m::PhotoRegionDrawn{0.255f, 0.22f, 0.16f, 0.32f});
        d.send(m::PhotoTagPick{"@I1@"});
        d.send(m::PhotoRegionDrawn{0.59f, 0.25f, 0.16f, 0.32f});
        d.send(m::PhotoTagPick{"@I2@"});
        // No pick follows this box, so it stays pending and the search beside it shows the results
        // for the typed text.
        d.send(m::PhotoRegionDrawn{0.05f, 0.55f, 0.2f, 0.3f});
        d.send(m::PhotoTagSearch{"Wro"});
      },
      [](testing::Driver& d) {
        FamilyTree& tree = d.app().tree_mut();
        Family f;
        f.id = "F-gallery";
        f.partner1 = "@I1@";
        f.partner2 = "@I2@";
        f.union_id = UnionId{9};
        f.children = {"@I5@", "@I6@"};
        // The map keeps its own copy, so f.id can still be used to link the family from both
        // partners. Both persons must exist in the example vault, as at() throws otherwise.
        tree.families.insert_or_assign(f.id, f);
        tree.persons.at("@I1@").families_as_spouse.push_back(f.id);
        tree.persons.at("@I2@").families_as_spouse.push_back(f.id);
        d.app().workspace()->selected_person = "@I1@";
        d.send(m::BeginEdit{});
        d.app().open_inspector_panel();
        // The union is chosen by its index, so the number of unions @I1@ has in the example vault,
        // plus the one appended above, decides which is asked about.
        d.send(m::EditPersonSpouseRemove{1});
      },
  };
  for (bool dark : {false, true}) {
    for (std::size_t i = 0; i < std::size(kPhotoSheets); ++i) {
      // Each picture gets its own driver and vault copy, so tags and edits from one scene cannot
      // show up in the next.
      testing::Driver d(write_example_vault);
      d.start();
      ASSERT_TRUE(d.app().vault_open());
      d.app().theme_choice = dark ? corvane::ThemeChoice::Dark : corvane::ThemeChoice::Light;
      scenes[i](d);
      // Both scenes must end with an overlay open; without this check a plain window would be
      // saved as if it were the wanted picture.
      ASSERT_TRUE(d.app().workspace()->overlay) << kPhotoSheets[i];
      const tk::Snapshot shot = tk::render_element(d.app().view(), {1280, 800}, d.app().theme());
      const std::string name = std::string(kPhotoSheets[i]) + (dark ? "_dark.png" : "_light.png");
      EXPECT_TRUE(tk::save_png(shot, dir / name)) << name;
    }
  }
}

TEST(PhotoGallery, Renders) {
  // The child's filter does not match this test, and the skip also keeps a child from starting
  // another child.
  if (testing::in_child()) GTEST_SKIP();
  EXPECT_EQ(testing::run_in_child("PhotoGalleryChild.*", {"QT_QPA_PLATFORM=offscreen"}), 0);
  for (const char* name : kPhotoSheets)
    for (const char* theme : {"_light.png", "_dark.png"})
      EXPECT_TRUE(fs::exists(gallery::gallery_dir() / (std::string(name) + theme))) << name << theme;
}

}  // namespace
}  // namespace corvane::ui
