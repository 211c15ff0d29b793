/*
 * Runs the media import against real files in a fresh folder for each test and compares the links,
 * counters, log lines and vault contents that result. A note's links go in as a list,
 * import_note_media resolves them against a folder or an opened bundle, the copier stores what is
 * accepted under Media/, and the list comes back rewritten. The fixture keeps one report and one
 * copier for a whole test, so counts grow from call to call. When a pass fails, the copier's list
 * of written files is what take_back_media_files needs to undo it.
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
#include <set>

#include "logging.hpp"
#include "support/bounded_child.hpp"
#include "vault/media.hpp"
#include "zip_fixtures.hpp"

namespace media_test {

namespace {

using corvane::testing::slurp;
using corvane::testing::spit;

namespace fs = std::filesystem;
using corvane::testing::make_zip;
using namespace corvane;


// Every file under a folder, as relative paths.
std::set<std::string> tree(const fs::path& root) {
  std::set<std::string> out;
  // Folders are left out, so an empty Media/ makes no difference to a comparison. Links to folders
  // are not descended into, which is the iterator's default.
  for (auto& e : fs::recursive_directory_iterator(root))
    if (!e.is_directory()) out.insert(e.path().lexically_relative(root).string());
  return out;
}

class MediaImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = corvane::testing::fresh_test_dir("corvane-media");
    fs::create_directories(vault());
    fs::create_directories(import_dir());
    // The copier stores below this root, so it must be set before the first run(). The vault and
    // the import folder are siblings under dir_, which lets a listing of dir_ show a file that
    // landed beside either of them.
    copier_.vault_root = vault();
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path vault() const { return dir_ / "vault"; }
  fs::path import_dir() const { return dir_ / "import"; }

  // Takes the links by value and returns the list as import_note_media left it. A failure is
  // recorded and the test goes on, because ASSERT_TRUE cannot be used in a function that returns a
  // value. The label is the record named in the missing entries and log lines.
  std::vector<std::string> run(std::vector<std::string> links, const MediaSource& source, std::string_view label = "@I1@") {
    auto r = import_note_media(report_, label, links, source, copier_);
    EXPECT_TRUE(r) << r.error();
    return links;
  }

  fs::path dir_;
  MediaReport report_;
  MediaCopier copier_;
};

TEST_F(MediaImportTest, LinksFromAFolderImport) {
  spit(import_dir() / "photos" / "a.jpg", "picture a");
  spit(import_dir() / "My Photos" / "b.jpg", "picture b");
  spit(import_dir() / "notes.txt", "text");
  spit(vault() / "Media" / "kept.jpg", "already here");
  MediaSource source = MediaFolder{import_dir()};
  log::Capture capture;

  // Thirteen links become five. Web links stay exactly as typed and only the repeated one is
  // dropped. Both spellings of a.jpg end at one stored name, as do both of b.jpg. kept.jpg already
  // lies in the vault, so it counts neither as copied nor as deduplicated, while media/kept.jpg
  // misses because of its small m.
  auto links = run({"  HTTPS://example.org/x.jpg ", "https://example.org/x.jpg", "https://example.org/x.jpg",
                    "../photos/a.jpg", "photos\\a.jpg", "My%20Photos/b.jpg",
                    "file://" + (import_dir() / "My%20Photos" / "b.jpg").string(), "Media/kept.jpg",
                    "./Media/kept.jpg", "media/kept.jpg", "notes.txt", "   ", "photos/../../outside.jpg"},
                   source);
  EXPECT_EQ(links, (std::vector<std::string>{"  HTTPS://example.org/x.jpg ", "https://example.org/x.jpg",
                                             "Media/a.jpg", "Media/b.jpg", "Media/kept.jpg"}));
  // Counters go by link, not by resulting entry: three web links count although the list holds
  // two.
  EXPECT_EQ(report_.external, 3u);
  EXPECT_EQ(report_.skipped, 1u);
  EXPECT_EQ(capture.count(log::Level::Warn, "is no photo, scan or recording — not copied (@I1@)"), 1u);
  EXPECT_EQ(report_.missing, (std::vector<std::pair<std::string, std::string>>{
                                 {"@I1@", "media/kept.jpg"}, {"@I1@", "   "}, {"@I1@", "photos/../../outside.jpg"}}));
  EXPECT_EQ(copier_.copied, 2u);
  EXPECT_EQ(copier_.deduplicated, 2u);  // the second a.jpg and b.jpg links
  EXPECT_EQ(copier_.written, (std::vector<std::string>{"Media/a.jpg", "Media/b.jpg"}));
  EXPECT_EQ(slurp(vault() / "Media" / "b.jpg"), "picture b");

  // A second record linking the same file gets the same stored name.
  auto second = run({"photos/a.jpg"}, source, "@I2@");
  EXPECT_EQ(second, (std::vector<std::string>{"Media/a.jpg"}));
  EXPECT_EQ(copier_.copied, 2u);
  EXPECT_EQ(copier_.deduplicated, 3u);
  copier_.add_to(report_);
  EXPECT_EQ(report_.written.size(), report_.copied);
}

TEST_F(MediaImportTest, AbsoluteLinksOnlyInsideTheImportFolder) {
  spit(import_dir() / "in.jpg", "inside");
  spit(dir_ / "elsewhere" / "out.jpg", "outside");
  // The link lies inside the import folder but its target does not, so a check of the path as
  // written would let it through.
  fs::create_symlink(dir_ / "elsewhere" / "out.jpg", import_dir() / "sneaky.jpg");
  MediaSource source = MediaFolder{import_dir()};
  auto links = run({(import_dir() / "in.jpg").string(), (dir_ / "elsewhere" / "out.jpg").string(),
                    "file://localhost" + (dir_ / "elsewhere" / "out.jpg").string(), "sneaky.jpg",
                    "//server/share/x.jpg", "C:\\photos\\a.jpg"},
                   source);
  EXPECT_EQ(links, (std::vector<std::string>{"Media/in.jpg"}));
  EXPECT_EQ(report_.missing.size(), 5u);
  EXPECT_EQ(tree(vault()), (std::set<std::string>{"Media/in.jpg"}));
}

TEST_F(MediaImportTest, FailedStoreEndsTheImportWithItsText) {
  spit(import_dir() / "a.jpg", "a");
  spit(vault() / "Media", "a file where the folder should be");
  MediaSource source = MediaFolder{import_dir()};
  // The web link needs no copy, yet it does not come back either: one failed store empties the
  // whole list.
  std::vector<std::string> links = {"a.jpg", "https://x.org"};
  log::Capture capture;
  auto r = import_note_media(report_, "@I1@", links, source, copier_);
  ASSERT_FALSE(r);
  // The translated failure text names the file (its wording is the locale table's).
  EXPECT_NE(r.error(), "status.import_media_failed");
  EXPECT_NE(r.error().find((import_dir() / "a.jpg").string()), std::string::npos) << r.error();
  EXPECT_TRUE(links.empty());
  EXPECT_EQ(capture.count(log::Level::Error, "could not be copied"), 1u);
}

TEST_F(MediaImportTest, TakeBackRemovesOnlyMediaFiles) {
  spit(vault() / "Media" / "a.jpg", "a");
  spit(vault() / "Media" / "b.jpg", "b");
  spit(vault() / "Persons" / "x.md", "x");
  log::Capture capture;
  // The first three paths must be passed over: one is not under Media/, one is absolute, and one
  // starts with Media/ but climbs out again. gone.jpg stands before the two real files to show
  // that a failed removal is logged and the rest still go.
  take_back_media_files(vault(), {"Persons/x.md", "/Media/a.jpg", "Media/../Persons/x.md", "Media/gone.jpg",
                                  "Media/a.jpg", "Media/b.jpg"});
  EXPECT_EQ(tree(vault()), (std::set<std::string>{"Persons/x.md"}));
  EXPECT_EQ(capture.count(log::Level::Warn, "media: Media/gone.jpg not taken back: "), 1u);
}

// --- bundles ---------------------------------------------------------------

TEST_F(MediaImportTest, HostileBundleWritesNothingOutsideTheVault) {
  make_zip(import_dir() / "hostile.gedz", {{"../evil.txt", "evil", false},
                                           {"/abs.txt", "abs", false},
                                           {"C:evil.txt", "drive", false},
                                           {"link.jpg", "/etc/passwd", true},
                                           {"export/tree.ged", "0 HEAD\n", false},
                                           {"export/photos/ok.jpg", "fine", false}});
  auto opened = open_import_file(import_dir() / "hostile.gedz");
  ASSERT_TRUE(opened) << opened.error();
  // Listed after the bundle is written and opened, so the difference taken below holds just what
  // the import adds. It covers dir_ and not only the vault, because ../evil.txt resolved from the
  // vault would land there.
  const auto before = tree(dir_);
  log::Capture capture;
  auto links = run({"../evil.txt", "/abs.txt", "C:evil.txt", "link.jpg", "photos/ok.jpg", "file:///x/ok.jpg"},
                   opened->source);
  EXPECT_EQ(links, (std::vector<std::string>{"Media/ok.jpg"}));
  EXPECT_EQ(report_.skipped, 4u);
  for (const char* name : {"../evil.txt", "/abs.txt", "C:evil.txt", "link.jpg"}) {
    EXPECT_EQ(capture.count(log::Level::Warn,
                            fmt::format("import: {} lies outside its .gedz (refused by the zip rule) — not copied (@I1@)",
                                        name)),
              1u)
        << name;
  }
  // Only the one accepted file was added, inside the vault.
  auto after = tree(dir_);
  for (const auto& p : before) after.erase(p);
  EXPECT_EQ(after, (std::set<std::string>{"vault/Media/ok.jpg"}));
  EXPECT_EQ(copier_.copied, 1u);
  EXPECT_EQ(copier_.deduplicated, 1u);
}

TEST_F(MediaImportTest, BundleEntriesByPathAndByName) {
  make_zip(import_dir() / "b.gedz", {{"tree.ged", "0 HEAD\n", false},
                                     {"a/IMG.jpg", "one", false},
                                     {"b/IMG.jpg", "two", false},
                                     {"scans/Page.PNG", "page", false},
                                     {"readme.txt", "text", false}});
  auto opened = open_import_file(import_dir() / "b.gedz");
  ASSERT_TRUE(opened);
  const auto& bundle = std::get<MediaBundle>(opened->source);
  EXPECT_EQ(find_bundle_entry(bundle, "a/IMG.jpg")->name, "a/IMG.jpg");
  // A leading ./ and the case of letters do not matter for a path match. Without one the bare file
  // name decides, provided a single entry has it: page.png finds scans/Page.PNG, while IMG.JPG
  // could be either of two and finds nothing.
  EXPECT_EQ(find_bundle_entry(bundle, "./A/img.JPG")->name, "a/IMG.jpg");
  EXPECT_EQ(find_bundle_entry(bundle, "c/IMG.JPG"), std::nullopt);  // two candidates, no exact name
  EXPECT_EQ(find_bundle_entry(bundle, "C:/Users/x/page.png")->name, "scans/Page.PNG");

  // The two IMG.jpg entries hold different bytes, so they cannot share a stored name and the
  // second becomes IMG_2.jpg.
  auto links = run({"a/IMG.jpg", "b/IMG.jpg", "C:\\Users\\x\\Page.PNG", "readme.txt"}, opened->source);
  // A packed entry is media its bundle's writer chose, whatever its ending.
  EXPECT_EQ(links, (std::vector<std::string>{"Media/IMG.jpg", "Media/IMG_2.jpg", "Media/Page.PNG", "Media/readme.txt"}));
  EXPECT_EQ(report_.skipped, 0u);
  EXPECT_EQ(slurp(vault() / "Media" / "IMG_2.jpg"), "two");
}

TEST_F(MediaImportTest, BundleEntryOverItsDeclaredSizeFailsCleanly) {
  make_zip(import_dir() / "b.gedz", {{"tree.ged", "0 HEAD\n", false}, {"big.jpg", std::string(5000, 'x'), false}});
  BundleLimits tight;
  // The limit does not keep the bundle from opening. The failure comes when the 5000 bytes of
  // big.jpg are to be stored with 1000 allowed.
  tight.max_entry_bytes = 1000;
  auto opened = open_import_file(import_dir() / "b.gedz", tight);
  ASSERT_TRUE(opened);
  spit(import_dir() / "small.jpg", "small");
  // The pass's other record wrote a file before the failure.
  auto first = run({"small.jpg"}, MediaFolder{import_dir()});
  std::vector<std::string> links = {"big.jpg"};
  auto r = import_note_media(report_, "@I2@", links, opened->source, copier_);
  ASSERT_FALSE(r);
  take_back_media_files(vault(), copier_.written);
  // Empty means two things: small.jpg was taken back through the written list, and no partial
  // big.jpg was left behind.
  EXPECT_TRUE(fs::is_empty(vault() / "Media"));
}

// Media entries are streamed to the disk, never held whole in memory: a
// child process that could not hold one imports it, and again, when the
// same bytes are found in Media/.
TEST_F(MediaImportTest, LargeBundleEntriesAreStreamedToTheDisk) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer maps far more than the bound";
#endif
  constexpr std::size_t kSize = 64u << 20;
  make_zip(import_dir() / "big.gedz", {{"tree.ged", "0 HEAD\n", false}, {"scan.tif", std::string(kSize, 's'), false}});
  auto opened = open_import_file(import_dir() / "big.gedz");
  ASSERT_TRUE(opened) << opened.error();
  for (bool first : {true, false}) {
    SCOPED_TRACE(first ? "first import" : "second import");
    auto import_in_child = [&] {
      // A new copier each time, so the second round's copied count of 0 can only come from finding
      // the bytes in Media/, not from what an earlier copier remembered.
      MediaCopier copier;
      copier.vault_root = vault();
      std::vector<std::string> links = {"scan.tif"};
      auto r = import_note_media(report_, "@I1@", links, opened->source, copier);
      return r && links == std::vector<std::string>{"Media/scan.tif"} && copier.copied == (first ? 1u : 0u);
    };
    // The bound is 32 MiB and the entry 64 MiB, so holding it whole would fail. The child's
    // counters stay in the child, which is why the lambda checks them itself and hands back one
    // bool; the files are checked from here.
    EXPECT_TRUE(corvane::testing::runs_in_bounded_child(import_in_child, 32u << 20));
    EXPECT_EQ(tree(vault()), (std::set<std::string>{"Media/scan.tif"}));
    EXPECT_EQ(fs::file_size(vault() / "Media" / "scan.tif"), kSize);
  }
}

}  // namespace

}  // namespace media_test
