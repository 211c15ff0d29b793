/*
 * Checks how a file chosen for import is opened: a .gedz archive gives the bytes of its first
 * GEDCOM file and a MediaBundle indexing the other entries, a plain file gives its bytes and a
 * MediaFolder. The archives are made by the local make_zip, which can also write folder and link
 * entries, and are opened with open_import_file or, with decoding and building callbacks,
 * unpack_gedz_bundle. Media is read later, through the bundle's archive, so a bad media entry may
 * show only then. Tests that count warnings create the log capture before the call that logs them.
 */
#include <gtest/gtest.h>

#include "test_support.hpp"

#include "i18n/text_args.hpp"

#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "logging.hpp"
#include "vault/bundle.hpp"

namespace bundle_test {

namespace {

namespace fs = std::filesystem;
using namespace corvane;

// A name ending in a slash makes a folder entry and its data is not used; for a link the data is
// the target.
struct ZipItem {
  std::string name;
  std::string data;
  bool symlink = false;
};

// Writes a zip with the given entries, in order.
void make_zip(const fs::path& path, const std::vector<ZipItem>& items) {
  // ASSERT inside a helper leaves only the helper: the calling test is marked as failed but runs
  // on.
  int err = 0;
  zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  ASSERT_NE(za, nullptr);
  for (const auto& item : items) {
    // The source only points at the item's data, and libzip reads it in zip_close. The items must
    // therefore stay alive until then, which the reference parameter ensures.
    zip_source_t* src = zip_source_buffer(za, item.data.data(), item.data.size(), 0);
    zip_int64_t idx = item.name.ends_with('/') ? zip_dir_add(za, item.name.c_str(), ZIP_FL_ENC_UTF_8)
                                               : zip_file_add(za, item.name.c_str(), src, ZIP_FL_ENC_UTF_8);
    // zip_file_add takes over the source when it succeeds, but zip_dir_add never receives it, so
    // it has to be freed here.
    if (item.name.ends_with('/')) zip_source_free(src);
    ASSERT_GE(idx, 0) << item.name << ": " << zip_strerror(za);
    zip_set_file_compression(za, static_cast<zip_uint64_t>(idx), ZIP_CM_STORE, 0);
    // The Unix mode sits in the upper 16 bits of the attributes, and its file type bits are what
    // mark the entry as a link.
    if (item.symlink)
      zip_file_set_external_attributes(za, static_cast<zip_uint64_t>(idx), 0, ZIP_OPSYS_UNIX,
                                       static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
  }
  ASSERT_EQ(zip_close(za), 0);
}


class BundleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = corvane::testing::fresh_test_dir("corvane-bundle");
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST(SafeEntryName, RefusesNamesThatLeaveTheTarget) {
  // Refused are a leading slash or backslash, a drive letter, and any part that is "." or "..".
  // Backslashes separate parts too, so "a\..\b" is read as a/../b.
  for (const char* bad : {"../evil.txt", "/abs.txt", "C:evil.txt", "c:/x", "a/./b.jpg", "\\lead.txt", "a/..",
                          "a\\..\\b", ".", "./x"})
    EXPECT_FALSE(safe_entry_name(bad)) << bad;
  // Two dots inside a part are harmless, a doubled slash is kept, and a backslash comes back as a
  // slash. "1:x" passes because a digit is no drive letter.
  EXPECT_EQ(safe_entry_name("a//b.jpg"), "a//b.jpg");
  EXPECT_EQ(safe_entry_name("x..y.jpg"), "x..y.jpg");
  EXPECT_EQ(safe_entry_name("photos\\a.jpg"), "photos/a.jpg");
  EXPECT_EQ(safe_entry_name("1:x"), "1:x");
}

TEST_F(BundleTest, IndexesEntriesAndTakesTheFirstGedcom) {
  // Indexes follow this order from 0, and the folder entry uses one up: photos/a.jpg is 2,
  // Photo.jpg 3, photo.JPG 4.
  make_zip(dir_ / "tree.GEDZ", {{"family.GED", "0 HEAD\n"},
                                {"photos/", ""},
                                {"photos/a.jpg", "jpg"},
                                {"Photo.jpg", "1"},
                                {"photo.JPG", "2"},
                                {"second.ged", "0 HEAD\n"}});
  auto opened = open_import_file(dir_ / "tree.GEDZ");
  ASSERT_TRUE(opened) << opened.error();
  EXPECT_EQ(opened->bytes, "0 HEAD\n");
  const auto& bundle = std::get<MediaBundle>(opened->source);
  EXPECT_EQ(bundle.base_folder, "");
  EXPECT_EQ(bundle.entries.at("photos/a.jpg"), (std::vector<BundleEntryRef>{{2, "photos/a.jpg"}}));
  // Keys are in lower case, so names differing only in case share one key. Their references keep
  // the original spelling and the order in the archive.
  EXPECT_EQ(bundle.entries.at("photo.jpg"), (std::vector<BundleEntryRef>{{3, "Photo.jpg"}, {4, "photo.JPG"}}));
  // Only the GEDCOM file that was taken is missing from the index; a second one stays as an
  // ordinary entry.
  EXPECT_TRUE(bundle.entries.contains("second.ged"));
  EXPECT_FALSE(bundle.entries.contains("family.ged"));
  EXPECT_EQ(bundle.archive->read_entry(2).value(), "jpg");

  make_zip(dir_ / "b.gedz", {{"export/tree.ged", "0 HEAD\n"}, {"export/media/a.jpg", "x"}});
  auto nested = open_import_file(dir_ / "b.gedz");
  ASSERT_TRUE(nested);
  // The base folder is the one that holds the GEDCOM file, and is empty when that lies at the top,
  // as above.
  EXPECT_EQ(std::get<MediaBundle>(nested->source).base_folder, "export");
}

TEST_F(BundleTest, HostileEntriesAreRefusedAndNamed) {
  make_zip(dir_ / "hostile.gedz", {{"../evil.txt", "evil"},
                                   {"/abs.txt", "abs"},
                                   {"C:evil.txt", "drive"},
                                   {"a/./b.jpg", "dot"},
                                   {"\\lead.jpg", "backslash"},
                                   {"link.jpg", "/etc/passwd", true},
                                   {"tree.ged", "0 HEAD\n"},
                                   {"ok.jpg", "fine"}});
  // Has to exist before the archive is opened, as the refusals are logged during that call.
  log::Capture capture;
  auto opened = open_import_file(dir_ / "hostile.gedz");
  ASSERT_TRUE(opened) << opened.error();
  const auto& bundle = std::get<MediaBundle>(opened->source);
  // Refused names are listed as written and in archive order. The link has a good name and is
  // refused for its type.
  EXPECT_EQ(bundle.refused, (std::vector<std::string>{"../evil.txt", "/abs.txt", "C:evil.txt", "a/./b.jpg",
                                                      "\\lead.jpg", "link.jpg"}));
  EXPECT_EQ(capture.count(log::Level::Warn, "import: a .gedz entry was refused: "), 6u);
  EXPECT_EQ(capture.count(log::Level::Warn, "import: a .gedz entry was refused: ../evil.txt"), 1u);
  EXPECT_EQ(bundle.entries.size(), 1u);
  EXPECT_TRUE(bundle.entries.contains("ok.jpg"));
}

TEST_F(BundleTest, FailuresGiveTheirTexts) {
  make_zip(dir_ / "none.gedz", {{"a.jpg", "x"}});
  EXPECT_EQ(open_import_file(dir_ / "none.gedz").error(), lookup_text_with_args("status.gedz_no_ged", {}));
  // The GEDCOM file's name leaves the target, so it is refused and the archive counts as having
  // none.
  make_zip(dir_ / "refused.gedz", {{"../tree.ged", "0 HEAD\n"}, {"a.jpg", "x"}});
  EXPECT_EQ(open_import_file(dir_ / "refused.gedz").error(), lookup_text_with_args("status.gedz_no_ged", {}));

  std::ofstream(dir_ / "not.gedz") << "this is not a zip at all";
  auto not_zip = open_import_file(dir_ / "not.gedz");
  ASSERT_FALSE(not_zip);
  EXPECT_EQ(not_zip.error(), lookup_text_with_args("status.gedz_unreadable", {{"err", "Not a zip archive"}}));

  auto missing = open_import_file(dir_ / "missing.gedz");
  ASSERT_FALSE(missing);
  // An empty err leaves just the fixed beginning of the text, which works as long as err stands at
  // its end.
  EXPECT_TRUE(missing.error().starts_with(lookup_text_with_args("status.gedz_unreadable", {{"err", ""}}))) << missing.error();

  // An entry that declares 300 MiB is refused before anything is read.
  make_zip(dir_ / "huge.gedz", {{"family.ged", "0 HEAD\n"}});
  // The file holds 7 bytes, but the declared 314572800 exceed the 268435456 (256 MiB) allowed, and
  // the declared size decides.
  corvane::testing::declare_zip_entry_size(dir_ / "huge.gedz", "family.ged", 300u << 20);
  EXPECT_EQ(open_import_file(dir_ / "huge.gedz").error(),
            lookup_text_with_args("status.gedz_unreadable",
                                  {{"err", "File size limit exceeded: 314572800 bytes (max: 268435456 bytes)"}}));

  EXPECT_FALSE(open_import_file(dir_ / "missing.ged"));
}

TEST_F(BundleTest, EntryLargerThanItsDeclaredSizeIsStopped) {
  make_zip(dir_ / "bomb.gedz", {{"tree.ged", "0 HEAD\n"}, {"bomb.jpg", std::string(200000, 'z')}});
  corvane::testing::declare_zip_entry_size(dir_ / "bomb.gedz", "bomb.jpg", 10);
  // Opening succeeds because only tree.ged has to be read for it; the false size of bomb.jpg comes
  // to light in read_entry.
  auto opened = open_import_file(dir_ / "bomb.gedz");
  ASSERT_TRUE(opened) << opened.error();
  auto& bundle = std::get<MediaBundle>(opened->source);
  auto bytes = bundle.archive->read_entry(bundle.entries.at("bomb.jpg").front().index);
  ASSERT_FALSE(bytes);
  // Exact sizes: a small entry is no "0 MiB > 0 MiB".
  EXPECT_TRUE(bytes.error().message.starts_with("bomb.jpg is larger than it declares (")) << bytes.error().message;
  EXPECT_TRUE(bytes.error().message.ends_with(" bytes read, 10 declared)")) << bytes.error().message;

  BundleLimits tight;
  // The 7 bytes of tree.ged fit in 100, so the archive opens, while the 1000 bytes of big.jpg are
  // refused on reading although declared correctly.
  tight.max_entry_bytes = 100;
  make_zip(dir_ / "big.gedz", {{"tree.ged", "0 HEAD\n"}, {"big.jpg", std::string(1000, 'b')}});
  auto big = open_import_file(dir_ / "big.gedz", tight);
  ASSERT_TRUE(big);
  auto& b = std::get<MediaBundle>(big->source);
  EXPECT_FALSE(b.archive->read_entry(b.entries.at("big.jpg").front().index));
}

TEST_F(BundleTest, PlainFilesAndKindsByName) {
  fs::create_directories(dir_ / "in");
  // None of these has the extension .gedz: a name that is only a dot and letters has no extension,
  // and the last one ends in .txt. All three are read as plain files.
  for (const char* name : {"tree.ged", ".gedz", "tree.gedz.txt"}) {
    std::ofstream(dir_ / "in" / name) << "0 HEAD\n";
    auto opened = open_import_file(dir_ / "in" / name);
    ASSERT_TRUE(opened) << name << ": " << opened.error();
    EXPECT_EQ(opened->bytes, "0 HEAD\n");
    EXPECT_EQ(std::get<MediaFolder>(opened->source).folder, dir_ / "in") << name;
  }
  // A bare name: an empty folder.
  std::error_code ec;
  // The current folder belongs to the whole process, so it is put back before the assertion can
  // leave the test.
  auto old = fs::current_path();
  fs::current_path(dir_ / "in");
  auto bare = open_import_file("tree.ged");
  fs::current_path(old);
  ASSERT_TRUE(bare);
  EXPECT_EQ(std::get<MediaFolder>(bare->source).folder, fs::path());
}

// Stands in for the import result. unpack_gedz_bundle logs what is in its warnings, and text shows
// what the building callback was given.
struct FakeImport {
  std::vector<std::string> warnings;
  std::string text;
};

TEST_F(BundleTest, CallbacksRunInOrderAndWarningsAreLogged) {
  make_zip(dir_ / "t.gedz", {{"t.ged", "RAW"}});
  std::vector<int> stages;
  log::Capture capture;
  // The raw bytes go to the first callback and its text to the second, so "RAW" comes out as
  // "decoded RAW". The last callback is told the stages, 0 and then 1.
  auto r = unpack_gedz_bundle<FakeImport>(
      dir_ / "t.gedz", [](std::string_view b) -> std::expected<std::string, std::string> { return "decoded " + std::string(b); },
      [](const std::string& t) -> std::expected<FakeImport, std::string> {
        return FakeImport{{"odd date", "no name"}, t};
      },
      [&](int s) { stages.push_back(s); });
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->first.text, "decoded RAW");
  EXPECT_TRUE(std::holds_alternative<MediaBundle>(r->second));
  EXPECT_EQ(stages, (std::vector<int>{0, 1}));
  EXPECT_EQ(capture.count(log::Level::Warn, "import: odd date"), 1u);
  EXPECT_EQ(capture.count(log::Level::Warn, "import: no name"), 1u);

  // The second callback would succeed here, so the error can only be the decoder's, passed on
  // unchanged. A null stage callback is accepted.
  auto failed = unpack_gedz_bundle<FakeImport>(
      dir_ / "t.gedz", [](std::string_view) -> std::expected<std::string, std::string> { return std::unexpected("bad encoding"); },
      [](const std::string&) -> std::expected<FakeImport, std::string> { return FakeImport{}; }, nullptr);
  EXPECT_EQ(failed.error(), "bad encoding");
}

}  // namespace

}  // namespace bundle_test
