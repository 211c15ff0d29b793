// The media strips: what counts as a file inside the vault (links leading
// out of it never do), the portrait rule, and what each tile sends.
#include "gui/detail_view/media.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "detail_fixture.hpp"
#include "gui/app/message.hpp"

namespace corvane::ui {
namespace {

using detail_testing::DetailFixture;
using MediaStrips = DetailFixture;
namespace fs = std::filesystem;

// Puts the same entry to the file rule, the tile row, the person's strip and the portrait choice,
// which must all agree. Each list holds a single entry, so having a value at all means that the
// entry was accepted.
TEST_F(MediaStrips, OnlyFilesInsideTheVaultAreShown) {
  const fs::path outside = corvane::testing::fresh_test_dir("detail_view_outside");
  corvane::testing::spit(outside / "a.jpg", detail_testing::kTinyPng);
  corvane::testing::spit(outside.parent_path() / "outside.jpg", detail_testing::kTinyPng);
  fs::create_directory_symlink(outside, root / "media");
  fs::create_directories(root / "pics");
  fs::create_symlink(outside / "a.jpg", root / "pics" / "link.jpg");
  picture("inside.jpg");
  // A folder with a picture's name: existing under a .jpg name is not enough to be shown.
  fs::create_directories(root / "folder.jpg");
  // This link leads back to the vault itself, so inner/inside.jpg reaches a real file inside it
  // and is refused all the same. The way to the file counts, not only where it ends.
  fs::create_directory_symlink(root, root / "inner");

  const std::optional<fs::path> real = vault_real_root(root);
  ASSERT_TRUE(real);
  struct Case {
    const char* entry;
    bool shown;
  };
  // The spelling matters too: "inside.jpg" is shown while "./inside.jpg", the same file, is not.
  const std::vector<Case> cases = {
      {"../outside.jpg", false}, {"C:/photos/a.jpg", false}, {"/abs.png", false},
      {"media/a.jpg", false},  // a folder link leading outside
      {"pics/link.jpg", false},  // a file link leading outside
      {"inner/inside.jpg", false},  // a folder link that stays inside
      {"folder.jpg", false},     {"missing.jpg", false},     {"", false},
      {"inside.jpg", true},      {"./inside.jpg", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    EXPECT_EQ(vault_media_file(root, real, c.entry).has_value(), c.shown);
    const std::vector<std::string> media{c.entry};
    EXPECT_EQ(media_tiles_row(media, root, 56).has_value(), c.shown);
    EXPECT_EQ(person_media_strip(media, root, false).has_value(), c.shown);
    EXPECT_EQ(vault_portrait_entry(root, media).has_value(), c.shown) << "never a portrait";
  }
  // In a single tile a refused entry is its plain text.
  tk::testing::Simulator sim([&] { return media_tile(root, "../outside.jpg", 56); });
  EXPECT_EQ(texts(sim), std::vector<std::string>{"../outside.jpg"});
  EXPECT_FALSE(sim.find_id(media_tile_id("../outside.jpg")));
}

// The kind follows the extension whatever its case, as Record.PDF shows. A PDF is a button, a
// picture a tile without text, another file plain text, and a file that is not there leaves
// nothing in the row.
TEST_F(MediaStrips, TilesByKind) {
  file("scans/Record.PDF");
  file("notes.txt");
  picture("p.jpg");
  const std::vector<std::string> media{"scans/Record.PDF", "notes.txt", "p.jpg", "gone.mp3"};
  tk::testing::Simulator sim([&] { return *media_tiles_row(media, root, 56); });
  EXPECT_EQ(texts(sim), (std::vector<std::string>{"Record.PDF", "notes.txt"}));
  // The button shows only the file name, but the message carries the whole entry with its folder.
  // A picture's message carries the full path under the vault root instead.
  EXPECT_EQ(press(sim, "Record.PDF"), std::vector<Message>{m::OpenMedia{"scans/Record.PDF"}});
  EXPECT_EQ(press_id(sim, media_tile_id("p.jpg")), std::vector<Message>{m::PreviewImage{root / "p.jpg"}});
  EXPECT_TRUE(press(sim, "notes.txt").empty()) << "other files are text";
}

// With true as its last argument person_media_strip leaves the portrait out; with false it draws
// it large.
TEST_F(MediaStrips, PortraitIsTheFirstExistingPictureAndNeverRepeated) {
  picture("me.jpg");
  file("doc.pdf");
  {
    const std::vector<std::string> media{"me.jpg"};
    tk::testing::Simulator sim([&] { return *person_media_strip(media, root, false); });
    // Has to stop the test on failure, because the next line dereferences the same lookup.
    ASSERT_TRUE(sim.find_id(media_tile_id("me.jpg")));
    EXPECT_EQ(sim.find_id(media_tile_id("me.jpg"))->bounds.width, 150) << "the large portrait tile";
    EXPECT_FALSE(person_media_strip(media, root, true)) << "skipped, nothing is left";
  }
  {
    // The search passes over the missing picture and the PDF and settles on me.jpg. The name is
    // listed twice, so leaving the portrait out must drop both copies and not just the first.
    const std::vector<std::string> media{"missing.jpg", "doc.pdf", "me.jpg", "me.jpg"};
    EXPECT_EQ(vault_portrait_entry(root, media), "me.jpg");
    tk::testing::Simulator sim([&] { return *person_media_strip(media, root, true); });
    EXPECT_FALSE(sim.find_id(media_tile_id("me.jpg"))) << "no 56-pixel copy of the portrait";
    EXPECT_TRUE(sim.find_text("doc.pdf"));
  }
  // When no entry exists on disk there is no strip or row at all, rather than an empty one.
  const std::vector<std::string> gone{"a.jpg", "b.pdf"};
  EXPECT_FALSE(person_media_strip(gone, root, false));
  EXPECT_FALSE(media_tiles_row(gone, root, 56));
}

}  // namespace
}  // namespace corvane::ui
