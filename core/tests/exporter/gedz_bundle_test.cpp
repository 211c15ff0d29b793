/*
 * Checks the bundle that packs the GEDCOM text and a tree's media into one zip archive, and the
 * table that picks an exporter by file name. MediaVault lays out a folder and a tree that names
 * its files; the tests export that tree and read the archive as raw central directory bytes,
 * through libzip and through the import side. The rules for a single media file are also tested
 * alone, by the size check and by the file reader. Failure is covered too: an export that cannot
 * finish must leave the older file as it was.
 */
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>
#include <zip.h>

#include <cstdint>
#include <map>

#include "export_tree_fixture.hpp"
#include "exporter/exporters.hpp"
#include "exporter/gedz_bundle.hpp"
#include "platform/file_ops.hpp"
#include "test_support.hpp"
#include "vault/bundle.hpp"

namespace corvane::gedz_bundle_test {
namespace {

namespace fs = std::filesystem;
using corvane::testing::fresh_test_dir;
using corvane::testing::slurp;
using corvane::testing::spit;

// One entry as the central directory records it.
struct CentralEntry {
  std::string name;
  std::uint16_t method = 0;
  std::uint16_t dos_time = 0;
  std::uint16_t dos_date = 0;
  // The high byte of the "version made by" field. It decides how external is read: for Unix the
  // upper 16 bits are the file mode.
  std::uint8_t made_by_system = 0;
  std::uint32_t external = 0;
  bool operator==(const CentralEntry&) const = default;
};

// Reads a little-endian number from its highest byte down: the bytes 34 12 give 0x1234. The cast
// to unsigned char matters, since a negative char would be sign-extended and overwrite the higher
// bits. At most four bytes fit the result.
std::uint32_t le(const std::string& b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
  return v;
}

// The archive's own bytes read as the format defines them, so that what
// libzip made of our options is checked, not what it reports back.
std::vector<CentralEntry> central_directory(const std::string& zip) {
  // The end record stands last in the archive, so searching from the back passes over the same
  // four bytes inside packed content.
  std::size_t end = zip.rfind(std::string("PK\x05\x06", 4));
  EXPECT_NE(end, std::string::npos);
  EXPECT_EQ(le(zip, end + 20, 2), 0u) << "no archive comment";
  std::size_t at = le(zip, end + 16, 4);
  const std::size_t count = le(zip, end + 10, 2);
  std::vector<CentralEntry> entries;
  for (std::size_t i = 0; i < count; ++i) {
    EXPECT_EQ(le(zip, at, 4), 0x02014b50u);
    CentralEntry e;
    e.made_by_system = static_cast<std::uint8_t>(zip[at + 5]);
    e.method = static_cast<std::uint16_t>(le(zip, at + 10, 2));
    e.dos_time = static_cast<std::uint16_t>(le(zip, at + 12, 2));
    e.dos_date = static_cast<std::uint16_t>(le(zip, at + 14, 2));
    const std::size_t name_length = le(zip, at + 28, 2);
    const std::size_t extra_length = le(zip, at + 30, 2);
    const std::size_t comment_length = le(zip, at + 32, 2);
    e.external = le(zip, at + 38, 4);
    e.name = zip.substr(at + 46, name_length);
    entries.push_back(e);
    // A header has 46 fixed bytes, then name, extra field and comment. Leaving one of them out
    // would put the next read off the signature; "corvane.ged" with neither extra nor comment
    // moves at by 57.
    at += 46 + name_length + extra_length + comment_length;
  }
  return entries;
}

std::map<std::string, std::string> entry_bytes(const fs::path& archive_path) {
  std::map<std::string, std::string> bytes;
  int code = 0;
  zip_t* archive = zip_open(archive_path.c_str(), ZIP_RDONLY, &code);
  EXPECT_NE(archive, nullptr) << code;
  if (!archive) return bytes;
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
    zip_stat_t st;
    zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st);
    zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
    std::string content(st.size, '\0');
    EXPECT_EQ(zip_fread(file, content.data(), st.size), static_cast<zip_int64_t>(st.size));
    zip_fclose(file);
    bytes[st.name] = content;
  }
  zip_discard(archive);
  return bytes;
}

std::vector<std::string> file_lines(std::string_view gedcom) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while ((at = gedcom.find("\n2 FILE ", at)) != std::string_view::npos) {
    // Steps over the 8 bytes of "\n2 FILE ". The leading line feed in the search keeps the same
    // words inside a value from matching.
    at += 8;
    lines.emplace_back(gedcom.substr(at, gedcom.find('\n', at) - at));
  }
  return lines;
}

// Octal 100644 is a regular file with rw-r--r--, shifted into the half of the external attributes
// that holds the Unix mode.
constexpr std::uint32_t kRegular0644 = 0100644u << 16;

// Each entry is expected with the same fixed time, date and mode, whatever the file on disk has:
// time 0, date 0x21, which is 1 January 1980 in DOS form, and system 3 for Unix.
CentralEntry entry(std::string name, std::uint16_t method) { return {std::move(name), method, 0, 0x21, 3, kRegular0644}; }

// A vault whose records name media of every kind the export meets.
struct MediaVault {
  fs::path root;
  fs::path vault;
  FamilyTree tree;

  // root must stay declared before vault, which is built from it. The vault is a subfolder so that
  // root can hold real files outside it, within reach of "../" and of the links.
  explicit MediaVault(fs::path dir) : root(std::move(dir)), vault(root / "vault") {
    spit(vault / "a/photo.jpg", "photo a");
    spit(vault / "b/Photo.JPG", "photo b");
    spit(vault / "my photo (1).jpeg", "brackets");
    spit(vault / "Łódź.png", "city");
    spit(vault / "archive.tar.gz", "tarball");
    spit(vault / ".jpg", "dot only");
    spit(vault / "fam/wedding.png", "wedding");
    spit(vault / "research/secret.jpg", "research");
    spit(root / "x.jpg", "outside");
    spit(root / "outside/target.jpg", "outside");
    fs::create_symlink(root / "outside/target.jpg", vault / "link.jpg");
    fs::create_directory_symlink(root / "outside", vault / "linked-folder");
    EXPECT_EQ(::mkfifo((vault / "pipe.jpg").c_str(), 0644), 0);
    fs::create_directories(vault / "folder.jpg");

    tree = FamilyTree::new_empty();
    Person p = export_fixture::person("@I1@", Sex::Male, "Jan", "Lis");
    // The first six can be packed. The other seven are refused, each for its own reason: outside
    // by a relative path, absolute, a link, a path through a linked folder, a FIFO, a folder, and
    // absent.
    p.media = {"a/photo.jpg", "b/Photo.JPG", "my photo (1).jpeg", "Łódź.png", "archive.tar.gz", ".jpg",
               "../x.jpg", "/etc/hostname", "link.jpg", "linked-folder/target.jpg", "pipe.jpg", "folder.jpg",
               "missing.jpg"};
    tree.persons.emplace(p.id, p);
    Person research = export_fixture::person("@I2@", Sex::Female, "Ewa", "Lis");
    research.research = true;
    research.media = {"research/secret.jpg"};
    tree.persons.emplace(research.id, research);
    // A family the writer leaves out (no exported member) still has its media packed.
    Family f = export_fixture::family("@F1@", "@I2@", std::nullopt, {});
    f.media = {"fam/wedding.png"};
    tree.families.emplace(f.id, f);
    Source s;
    s.id = "@S1@";
    s.title = "Album";
    // The same file as the first person's, so it must be packed once but named by two FILE lines.
    s.media = {"a/photo.jpg"};
    tree.sources.emplace(s.id, s);
  }
};

TEST(GedzBundle, PacksTheVaultMediaAndPointsTheGedcomAtThem) {
  MediaVault v(fresh_test_dir("gedz"));
  ExportContext context;
  context.vault_folder = v.vault;
  // One mapping is for a file that gets packed and must give way to the name in the bundle; the
  // other is for a missing file and must be used.
  context.media_file_paths = {{"a/photo.jpg", "elsewhere.jpg"}, {"missing.jpg", "kept/as/mapped.jpg"}};
  const fs::path target = v.root / "out.gedz";
  ASSERT_TRUE(export_gedz_bundle(v.tree, context, target));

  // The GEDCOM text comes first and is compressed; media follow uncompressed, in byte order of
  // their stored paths, not of their entry names: ".jpg", "a/photo.jpg", "archive.tar.gz",
  // "b/Photo.JPG" and so on. In names, spaces, brackets and dots before the extension's own become
  // underscores. Photo.JPG equals photo.jpg when case is ignored, so it gets _2 and keeps its
  // capitals.
  const std::vector<CentralEntry> expected = {
      entry("corvane.ged", ZIP_CM_DEFLATE),       entry("media/_jpg", ZIP_CM_STORE),
      entry("media/photo.jpg", ZIP_CM_STORE),      entry("media/archive_tar.gz", ZIP_CM_STORE),
      entry("media/Photo_2.JPG", ZIP_CM_STORE),    entry("media/wedding.png", ZIP_CM_STORE),
      entry("media/my_photo__1_.jpeg", ZIP_CM_STORE), entry("media/Łódź.png", ZIP_CM_STORE),
  };
  EXPECT_EQ(central_directory(slurp(target)), expected);

  auto bytes = entry_bytes(target);
  EXPECT_EQ(bytes["media/photo.jpg"], "photo a");
  EXPECT_EQ(bytes["media/Photo_2.JPG"], "photo b");
  EXPECT_EQ(bytes["media/Łódź.png"], "city");
  EXPECT_EQ(bytes["media/wedding.png"], "wedding");
  const std::string& gedcom = bytes["corvane.ged"];
  EXPECT_EQ(file_lines(gedcom), (std::vector<std::string>{
                                    "media/photo.jpg", "media/Photo_2.JPG", "media/my_photo__1_.jpeg",
                                    "media/Łódź.png", "media/archive_tar.gz", "media/_jpg", "../x.jpg",
                                    "/etc/hostname", "link.jpg", "linked-folder/target.jpg", "pipe.jpg",
                                    "folder.jpg", "kept/as/mapped.jpg", "media/photo.jpg"}));

  // The import side reads the same bundle: the GEDCOM text first, every
  // media entry under its lower-case name.
  auto opened = open_import_file(target);
  ASSERT_TRUE(opened) << opened.error();
  EXPECT_EQ(opened->bytes, gedcom);
  auto& bundle = std::get<MediaBundle>(opened->source);
  EXPECT_TRUE(bundle.refused.empty());
  std::vector<std::string> names;
  for (const auto& [key, refs] : bundle.entries) names.push_back(key);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"media/_jpg", "media/archive_tar.gz", "media/my_photo__1_.jpeg",
                                             "media/photo.jpg", "media/photo_2.jpg", "media/wedding.png",
                                             "media/łódź.png"}));
  // The key is lower case although the entry is stored as Photo_2.JPG; the bytes prove that the
  // lookup did not land on the other photo.
  auto photo = bundle.archive->read_entry(bundle.entries.at("media/photo_2.jpg").front().index);
  ASSERT_TRUE(photo);
  EXPECT_EQ(*photo, "photo b");
}

TEST(GedzBundle, WithoutAVaultFolderOnlyTheGedcomIsPacked) {
  MediaVault v(fresh_test_dir("gedz"));
  const fs::path target = v.root / "out.gedz";
  // The default context names no vault folder, so nothing can be found to pack and the FILE lines
  // keep the stored paths.
  ASSERT_TRUE(export_gedz_bundle(v.tree, {}, target));
  const auto entries = central_directory(slurp(target));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0], entry("corvane.ged", ZIP_CM_DEFLATE));
  EXPECT_EQ(file_lines(entry_bytes(target)["corvane.ged"])[0], "a/photo.jpg");
}

// Root reads files whatever their mode; for the length of a scope this
// thread checks permissions like any other user.
class WithoutFileOverrides {
 public:
  // Saves the thread's capabilities before changing them, so the destructor can put them back.
  // Just the effective set is reduced: the permitted set stays whole, and that is what allows
  // raising them again. Both capability numbers are below 32, so they sit in the first of the two
  // words.
  WithoutFileOverrides() {
    syscall(SYS_capget, &header_, saved_);
    __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
    reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    syscall(SYS_capset, &header_, reduced);
  }
  ~WithoutFileOverrides() { syscall(SYS_capset, &header_, saved_); }

 private:
  __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct saved_[2]{};
};

TEST(GedzBundle, UnreadableMediaFailsAndKeepsTheOlderFile) {
  MediaVault v(fresh_test_dir("gedz"));
  spit(v.vault / "c/locked.jpg", "locked");
  fs::permissions(v.vault / "c/locked.jpg", fs::perms::none);
  v.tree.persons["@I1@"].media.push_back("c/locked.jpg");
  ExportContext context;
  context.vault_folder = v.vault;
  const fs::path out = v.root / "out";
  spit(out / "old.gedz", "older bundle");

  // Comes after the setup and lives to the end of the test, so the export meets the locked file
  // without root's override.
  WithoutFileOverrides as_a_user;
  auto result = export_gedz_bundle(v.tree, context, out / "old.gedz");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message, "c/locked.jpg: Permission denied");
  EXPECT_EQ(slurp(out / "old.gedz"), "older bundle");
  std::vector<fs::path> left;
  // Listing the folder shows that the failed export left no partial or temporary file beside the
  // old bundle.
  for (const auto& e : fs::directory_iterator(out)) left.push_back(e.path().filename());
  EXPECT_EQ(left, std::vector<fs::path>{"old.gedz"});
}

TEST(GedzBundle, MediaCheckKeepsToRegularFilesInsideTheVault) {
  MediaVault v(fresh_test_dir("gedz"));
  struct Case {
    std::string_view stored;
    std::optional<std::uint64_t> size;
  };
  // The size 7 is the length of "photo a". A backslash counts as a separator and a "." inside the
  // path is accepted, but a leading "./" is refused, as is an empty path. The link cases point to
  // a file that exists, so they are refused for being links, not for being absent.
  const Case cases[] = {
      {"a/photo.jpg", 7},  {"a\\photo.jpg", 7},  {"a/./photo.jpg", 7},       {"./a/photo.jpg", std::nullopt},
      {"../x.jpg", std::nullopt}, {"a/../../x.jpg", std::nullopt}, {"/etc/hostname", std::nullopt},
      {"link.jpg", std::nullopt}, {"linked-folder/target.jpg", std::nullopt}, {"pipe.jpg", std::nullopt},
      {"folder.jpg", std::nullopt}, {"missing.jpg", std::nullopt}, {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(packable_media_size(v.vault, c.stored), c.size) << c.stored;
}

// What the bundle opens when it packs a file: never a FIFO (without
// waiting for a writer), a device or a link; a file is read in pieces.
TEST(GedzBundle, MediaReaderOpensOnlyRegularFiles) {
  MediaVault v(fresh_test_dir("gedz"));
  for (const char* refused : {"pipe.jpg", "link.jpg", "folder.jpg", "missing.jpg"})
    EXPECT_FALSE(platform::FileReader::open(v.vault / refused)) << refused;
  EXPECT_FALSE(platform::FileReader::open("/dev/null"));
  auto reader = platform::FileReader::open(v.vault / "a/photo.jpg");
  ASSERT_TRUE(reader);
  std::string read;
  // Smaller than the 7 bytes of the file, so the loop needs at least three reads before the one
  // that returns 0 and marks the end.
  char piece[3];
  while (true) {
    auto got = reader->read_some(piece, sizeof piece);
    ASSERT_TRUE(got);
    if (*got == 0) break;
    read.append(piece, *got);
  }
  EXPECT_EQ(read, "photo a");
}

TEST(Exporters, RowsAndTheChoiceByFileName) {
  auto rows = exporter_entries();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].id, "gedcom");
  EXPECT_EQ(rows[0].label_key, "action.export_gedcom");
  EXPECT_EQ(rows[0].extension, "ged");
  EXPECT_EQ(rows[1].id, "gedz");
  EXPECT_EQ(rows[1].label_key, "action.export_gedz");
  EXPECT_EQ(rows[1].extension, "gedz");
  // The last extension decides, in upper or lower case, and anything but gedz falls back to
  // gedcom. ".gedz" alone is a name without an extension, and the extension of a folder does not
  // count.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"tree.ged", "gedcom"}, {"tree.GEDZ", "gedz"},   {"tree.gedz.ged", "gedcom"}, {"tree.ged.gedz", "gedz"},
      {".gedz", "gedcom"},    {"tree", "gedcom"},      {"tree.txt", "gedcom"},      {"dir.gedz/tree", "gedcom"},
  };
  for (const auto& [file, id] : cases) EXPECT_EQ(exporter_for_output_file(file).id, id) << file;
}

TEST(Exporters, GedcomRowWritesTheFileWhole) {
  const fs::path dir = fresh_test_dir("gedz");
  const auto& row = exporter_for_output_file("x.ged");
  ASSERT_TRUE(row.write(export_fixture::tree(), export_fixture::context(), dir / "x.ged"));
  EXPECT_EQ(slurp(dir / "x.ged"), slurp(corvane::testing::source_dir() / "core/tests/fixtures/gedcom_export/tree.ged"));
  // Missing parent folders are not created; the write reports failure instead.
  EXPECT_FALSE(row.write(FamilyTree::new_empty(), {}, dir / "no/such/folder/x.ged"));
}

}  // namespace
}  // namespace corvane::gedz_bundle_test
