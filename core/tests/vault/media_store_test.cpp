/*
 * Exercises copying pictures and documents into a vault's Media folder, the cleaning of their file
 * names, and the choice of a portrait from a note's list of paths. The fixture tests work on real
 * files in a fresh directory, while the name tests only pass strings and touch no disk. Within the
 * storing tests the calls build on each other: the name each one gets depends on the files that
 * earlier calls left in Media.
 */
#include <gtest/gtest.h>

#include "test_support.hpp"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "vault/media_store.hpp"

namespace media_store_test {

namespace {

using corvane::testing::slurp;
using corvane::testing::spit;

namespace fs = std::filesystem;
using namespace corvane;


// The vault and the outside folder are siblings under one directory, so "../outside.jpg" seen from
// the vault is a real path that leaves it.
class MediaStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = corvane::testing::fresh_test_dir("corvane-media-store");
    fs::create_directories(dir_ / "vault");
    fs::create_directories(dir_ / "outside");
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path vault() const { return dir_ / "vault"; }
  fs::path dir_;
};

TEST_F(MediaStoreTest, NamesAreNumberedAndIdenticalFilesReused) {
  spit(dir_ / "outside" / "photo.jpg", "first picture");
  spit(dir_ / "outside" / "b" / "photo.jpg", "other picture");
  auto first = media_target_file_name(vault(), dir_ / "outside" / "photo.jpg");
  ASSERT_TRUE(first) << first.error().message;
  // The flag is true when the call stored a new file and false when it reused one with the same
  // bytes.
  EXPECT_EQ(*first, (StoredMedia{"Media/photo.jpg", true}));
  auto second = media_target_file_name(vault(), dir_ / "outside" / "b" / "photo.jpg");
  EXPECT_EQ(*second, (StoredMedia{"Media/photo_2.jpg", true}));
  auto again = media_target_file_name(vault(), dir_ / "outside" / "photo.jpg");
  EXPECT_EQ(*again, (StoredMedia{"Media/photo.jpg", false}));
  EXPECT_EQ(slurp(vault() / "Media" / "photo_2.jpg"), "other picture");
  // No temporary files remain.
  std::size_t files = 0;
  for ([[maybe_unused]] auto& e : fs::directory_iterator(vault() / "Media")) ++files;
  // Three calls, two files: a third copy made by the repeated call would show here too.
  EXPECT_EQ(files, 2u);
}

TEST_F(MediaStoreTest, FoldersAndSameSizeDifferentBytesAreSkipped) {
  // A folder holds the first name, and scan_2.png has the same five-byte length as the source but
  // other bytes. Comparing sizes alone would reuse it; the right answer is scan_3.png.
  fs::create_directories(vault() / "Media" / "scan.png");
  spit(vault() / "Media" / "scan_2.png", "12345");
  spit(dir_ / "outside" / "scan.png", "abcde");
  auto r = store_media_file(vault(), "scan.png", dir_ / "outside" / "scan.png", [&](const fs::path& target) -> Status {
    spit(target, "abcde");
    return {};
  });
  ASSERT_TRUE(r);
  EXPECT_EQ(r->name, "Media/scan_3.png");
  // The same bytes again: the stored file is reused, nothing is written.
  auto again = store_media_file(vault(), "scan.png", dir_ / "outside" / "scan.png",
                                [](const fs::path&) -> Status { return fail("not called"); });
  // The writer fails if it is called, so a success here proves that the match was found before any
  // writing.
  EXPECT_EQ(again.value(), (StoredMedia{"Media/scan_3.png", false}));

  // A source that cannot be read is reported; a writer's failure too.
  auto bad_read = store_media_file(vault(), "scan_2.png", dir_ / "outside" / "gone.png",
                                   [](const fs::path&) -> Status { return {}; });
  // This writer reports success, so the error can only come from reading the source.
  ASSERT_FALSE(bad_read);
  EXPECT_TRUE(bad_read.error().message.starts_with("cannot read " + (dir_ / "outside" / "gone.png").string()))
      << bad_read.error().message;
  spit(dir_ / "outside" / "new.png", "x");
  auto bad_write = store_media_file(vault(), "new.png", dir_ / "outside" / "new.png",
                                    [](const fs::path&) -> Status { return fail("disk full"); });
  ASSERT_FALSE(bad_write);
  // A failed write must leave nothing under the final name, or a partial file would hold it.
  EXPECT_FALSE(fs::exists(vault() / "Media" / "new.png"));
}

TEST(MediaNames, SanitisedStemsAndExtensions) {
  struct Case {
    std::string_view input;
    std::string stem;
    std::optional<std::string> ext;
  };
  // Only the last path part counts, split at its last dot: "x.tar.gz" gives "x_tar" and "gz". A
  // leading dot starts no extension, and a name with nothing usable becomes "media". Replacement
  // goes by character, not byte: "¿?" is three bytes in UTF-8 but gives two underscores.
  const Case cases[] = {
      {"Zdjęcie ślubne.JPG", "Zdjęcie_ślubne", "JPG"},
      {".jpg", "_jpg", std::nullopt},
      {"¿?.png", "__", "png"},
      {"", "media", std::nullopt},
      {"x.tar.gz", "x_tar", "gz"},
      {"C:\\scans\\Page 1.TIFF", "Page_1", "TIFF"},
      {"folder/", "folder", std::nullopt},
      {"a/..", "media", std::nullopt},
      {"noext", "noext", std::nullopt},
      {"trailing.", "trailing", std::nullopt},
      {"ǅemal-2.jpg", "ǅemal-2", "jpg"},
  };
  for (const auto& c : cases) {
    auto [stem, ext] = split_media_file_name(c.input);
    EXPECT_EQ(stem, c.stem) << c.input;
    EXPECT_EQ(ext, c.ext) << c.input;
  }
  // Letters and digits outside ASCII stay, as does the hyphen; the space, slash and dot become
  // underscores.
  EXPECT_EQ(sanitize_media_name("a b/c.d-é٣"), "a_b_c_d-é٣");
}

TEST(MediaNames, ExtensionTest) {
  EXPECT_TRUE(path_extension_in("C:\\scans\\Page.TIFF", MEDIA_EXTENSIONS));
  // A bare ".jpg" counts as a picture here, though split_media_file_name gives it no extension.
  EXPECT_TRUE(path_extension_in(".jpg", IMAGE_EXTENSIONS));
  EXPECT_FALSE(path_extension_in("archive.jpg.bak", MEDIA_EXTENSIONS));
  EXPECT_FALSE(path_extension_in("jpg", MEDIA_EXTENSIONS));
  EXPECT_FALSE(path_extension_in("a.jpg/readme", MEDIA_EXTENSIONS));
  EXPECT_FALSE(path_extension_in("Media/doc.pdf", IMAGE_EXTENSIONS));
  EXPECT_TRUE(path_extension_in("Media/doc.pdf", MEDIA_EXTENSIONS));
}

TEST_F(MediaStoreTest, PortraitIsTheFirstExistingPictureInsideTheVault) {
  spit(vault() / "Media" / "doc.pdf", "pdf");
  spit(vault() / "Media" / "face.jpg", "jpg");
  // The file exists, so its entry is refused for where it lies, not for being absent.
  spit(dir_ / "outside.jpg", "outside");
  EXPECT_EQ(resolve_portrait_image(vault(), {"", "Media/doc.pdf", "../outside.jpg", "Media/gone.png",
                                             "Media/face.jpg", "Media/later.jpg"}),
            "Media/face.jpg");
  EXPECT_EQ(resolve_portrait_image(vault(), {"../outside.jpg"}), std::nullopt);
}

// A link anywhere on the way refuses the entry, even one that stays inside
// the vault: a note's path names a file of the vault, never what a link
// there points to.
TEST_F(MediaStoreTest, PortraitRefusesALinkInAnyComponent) {
  spit(vault() / "Media" / "real" / "face.jpg", "jpg");
  spit(dir_ / "outside" / "away.jpg", "outside");
  fs::create_directory_symlink(vault() / "Media" / "real", vault() / "Media" / "inner");
  fs::create_directory_symlink(dir_ / "outside", vault() / "Media" / "out");
  fs::create_symlink(vault() / "Media" / "real" / "face.jpg", vault() / "Media" / "alias.jpg");
  fs::create_directories(vault() / "Media" / "folder.jpg");
  struct Case {
    const char* link;
    bool found;
  };
  // The first row is the control: the same picture is found by its plain path, so the inner and
  // alias rows fail because of the link. The last row is refused for its "..", even though it
  // leads back to that file.
  const Case cases[] = {
      {"Media/real/face.jpg", true}, {"Media/inner/face.jpg", false}, {"Media/out/away.jpg", false},
      {"Media/alias.jpg", false},    {"Media/folder.jpg", false},     {"Media/real/../real/face.jpg", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    EXPECT_EQ(resolve_portrait_image(vault(), {c.link}).has_value(), c.found);
  }
}

}  // namespace

}  // namespace media_store_test
