/*
 * Drives write_vault_backup, vault_changed_since_backup and unpack_backup_archive over real
 * folders and real zip files. The fixture gives each test a fresh folder with an empty vault; a
 * test fills it with spit, writes a copy to a sibling folder, then examines the zip through libzip
 * with read_zip, or unpacks it and compares both trees with files_of. The refusal tests build
 * their archives with make_zip, and some falsify the sizes in them with declare_zip_entry_size
 * before unpacking. In those the absence of a target folder afterwards matters as much as the
 * error.
 */
#include <gtest/gtest.h>

#include "test_support.hpp"

#include <unistd.h>
#include <zip.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <set>

#include <fmt/format.h>

#include "logging.hpp"
#include "vault/backup.hpp"
#include "vault/git.hpp"
#include "zip_fixtures.hpp"

#include <sys/stat.h>

namespace backup_test {

namespace {

using corvane::testing::slurp;
using corvane::testing::spit;

namespace fs = std::filesystem;
using corvane::testing::make_zip;
using namespace corvane;


// One entry as read_zip finds it. The default method 0 is the same value as ZIP_CM_STORE, so a
// default-made entry looks like a stored one.
struct ZipEntry {
  std::string data;
  zip_uint16_t method = 0;
  time_t mtime = 0;
  zip_uint32_t attributes = 0;
};

// Reads a whole archive into memory, keyed by entry name. ZIP_CHECKCONS has libzip compare the
// headers with each other and refuse the archive on a mismatch, so a badly written copy already
// fails here.
std::map<std::string, ZipEntry> read_zip(const fs::path& path) {
  std::map<std::string, ZipEntry> out;
  int err = 0;
  zip_t* za = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
  // EXPECT, not ASSERT: ASSERT returns without a value, which a function returning a map cannot
  // do. The failure is recorded and the next line leaves with an empty map.
  EXPECT_NE(za, nullptr) << "cannot open " << path;
  if (!za) return out;
  zip_int64_t n = zip_get_num_entries(za, 0);
  for (zip_int64_t i = 0; i < n; ++i) {
    zip_stat_t st;
    zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st);
    ZipEntry e;
    e.method = st.comp_method;
    e.mtime = st.mtime;
    zip_uint8_t opsys = 0;
    // For an entry written as Unix, the upper 16 bits of the attributes hold the file mode.
    zip_file_get_external_attributes(za, static_cast<zip_uint64_t>(i), 0, &opsys, &e.attributes);
    zip_file_t* f = zip_fopen_index(za, static_cast<zip_uint64_t>(i), 0);
    char buf[4096];
    // zip_fread gives 0 at the end and a negative value on an error. Both end the loop, so a
    // broken entry shows up as data that is too short.
    zip_int64_t got = 0;
    while ((got = zip_fread(f, buf, sizeof buf)) > 0) e.data.append(buf, static_cast<std::size_t>(got));
    zip_fclose(f);
    // The name belongs to the archive and is copied into the key here, before zip_discard frees
    // it. Of two entries with one name the later wins.
    out[st.name] = e;
  }
  zip_discard(za);
  return out;
}

class BackupTest : public ::testing::Test {
 protected:
  // Only the vault is created, not the backup folder: tests rely on its absence to see whether
  // write_vault_backup made it.
  void SetUp() override {
    dir_ = corvane::testing::fresh_test_dir("corvane-backup");
    fs::create_directories(vault());
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path vault() const { return dir_ / "vault"; }
  fs::path backups() const { return dir_ / "backups"; }
  fs::path dir_;
};

// Nine files and one link go in, six files come out. Left out are both .git folders, the folder
// named by vault_backup_folder_name and the symbolic link.
TEST_F(BackupTest, VaultIsZippedWholeWithTheRightMethodsAndRotated) {
  std::string picture(5000, '\x7f');
  spit(vault() / "IMG.JPG", picture);
  spit(vault() / "notes.MD", "not counted as a note");
  spit(vault() / "README.md", "# Vault\n");
  spit(vault() / "Persons" / "Jan Kowalski.md", "---\nname: Jan\n---\n");
  spit(vault() / "counters.toml", "person = 3\n");
  // Needs a file system that tells case apart, since .Git and .git must be two folders here.
  spit(vault() / ".Git" / "kept.txt", "other case is kept");
  spit(vault() / ".git" / "HEAD", "ref: refs/heads/main\n");
  spit(vault() / vault_backup_folder_name() / "1700000000" / "old.md", "safety copy");
  spit(vault() / "Persons" / ".git" / "x", "nested .git is skipped too");
  fs::create_symlink(vault() / "README.md", vault() / "link.md");

  // Older copies of this vault and one of another vault.
  for (int stamp : {100, 200, 300, 400}) spit(backups() / ("smith-" + std::to_string(stamp) + ".zip"), "old");
  // Starts with "smith-" too, but is the copy stamped 150 of the id "smith-2". Rotation by a bare
  // prefix would count it among the copies of "smith".
  spit(backups() / "smith-2-150.zip", "other vault");
  spit(backups() / "smith-50.zip.part", "abandoned");

  // Keeping 3 counts the new copy: it stays with 400 and 300, while 200 and 100 go.
  auto report = write_vault_backup(vault(), "smith", backups(), 3);
  ASSERT_TRUE(report) << report.error().text();
  EXPECT_EQ(report->path, backups() / ("smith-" + std::to_string(report->at) + ".zip"));
  EXPECT_EQ(report->files, 6u);
  // The records are README.md and Jan Kowalski.md; notes.MD counts as a file only, because of its
  // upper-case extension.
  EXPECT_EQ(report->records, 2u);
  // The size of the finished zip on disk, not the sum of the files in it.
  EXPECT_EQ(report->bytes, fs::file_size(report->path));

  auto entries = read_zip(report->path);
  std::set<std::string> names;
  for (auto& [name, e] : entries) names.insert(name);
  EXPECT_EQ(names, (std::set<std::string>{".Git/kept.txt", "IMG.JPG", "Persons/Jan Kowalski.md", "README.md",
                                          "counters.toml", "notes.MD"}));
  // The index operator would add a default entry for a missing name, and that would pass as
  // stored; the comparison of names above rules this out. The 5000 equal bytes would shrink well,
  // so the picture is stored although deflating would pay.
  EXPECT_EQ(entries["IMG.JPG"].method, ZIP_CM_STORE);
  EXPECT_EQ(entries["notes.MD"].method, ZIP_CM_DEFLATE);
  EXPECT_EQ(entries["README.md"].method, ZIP_CM_DEFLATE);
  // 1 January 1980, 00:00, the earliest time a zip entry's DOS time field can hold: tm_year counts
  // from 1900 and the month stays 0. The time is local, as libzip converts DOS times, and -1 lets
  // mktime work out daylight saving.
  std::tm dos_epoch{};
  dos_epoch.tm_year = 80;
  dos_epoch.tm_mday = 1;
  dos_epoch.tm_isdst = -1;
  for (auto& [name, e] : entries) {
    EXPECT_EQ(e.mtime, std::mktime(&dos_epoch)) << name;
    // A regular file with mode 0644, whatever the entry.
    EXPECT_EQ(e.attributes >> 16, 0100644u) << name;
    // Byte for byte the vault's file.
    EXPECT_EQ(e.data, slurp(vault() / name)) << name;
  }

  // Comparing the whole folder also shows that the new copy left no part file of its own; the one
  // found was there before.
  std::set<std::string> left;
  for (auto& e : fs::directory_iterator(backups())) left.insert(e.path().filename().string());
  EXPECT_EQ(left, (std::set<std::string>{report->path.filename().string(), "smith-400.zip", "smith-300.zip",
                                         "smith-2-150.zip", "smith-50.zip.part"}));
}

// The id comes from the user-editable settings: whatever it holds, the copy
// lands directly in the backup folder, and rotation goes by the same name.
TEST_F(BackupTest, TheVaultIdNamesOneFileInsideTheBackupFolder) {
  // The id as the settings could hold it, and the name part expected from it.
  struct Case {
    std::string_view id;
    std::string_view file_id;
  };
  // In "../x" both dots and the slash become an underscore each, giving "___x". Letters outside
  // ASCII stay, and an empty id falls back to "vault".
  const Case cases[] = {
      {"family-1", "family-1"}, {"../x", "___x"},  {"..", "__"},        {"a/b\\c", "a_b_c"},
      {"", "vault"},            {"/etc/x", "_etc_x"}, {"Łódź", "Łódź"}, {"a\nb", "a_b"},
  };
  spit(vault() / "README.md", "# Vault\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id));
    EXPECT_EQ(backup_file_id(c.id), c.file_id);
    fs::path folder = backups() / "inner";
    // The cases share one folder, so it is emptied first; a copy left by the case before would
    // break the comparison below.
    fs::remove_all(folder);
    // The old copy carries the cleaned name. With one copy kept, it disappears only if rotation
    // looks for that same name and not for the raw id.
    spit(folder / (std::string(c.file_id) + "-100.zip"), "old");
    auto report = write_vault_backup(vault(), c.id, folder, 1);
    ASSERT_TRUE(report) << report.error().text();
    EXPECT_EQ(report->path, folder / fmt::format("{}-{}.zip", c.file_id, report->at));
    std::set<fs::path> left;
    for (auto& e : fs::directory_iterator(folder)) left.insert(e.path());
    EXPECT_EQ(left, std::set<fs::path>{report->path});
    // Nothing beside or above the folder.
    std::set<std::string> around;
    for (auto& e : fs::directory_iterator(backups())) around.insert(e.path().filename().string());
    EXPECT_EQ(around, std::set<std::string>{"inner"});
  }
  EXPECT_FALSE(fs::exists(dir_ / "x-100.zip"));
}

TEST_F(BackupTest, EmptyVaultKeepLastZeroAndAClockSetBack) {
  // A copy stamped in the future: the new one looks older, yet stays.
  spit(backups() / "v-99999999999.zip", "from the future");
  // Keeping zero would remove every copy, and sorting by stamp would put the future one first. The
  // copy just written survives both, and the future one goes.
  auto report = write_vault_backup(vault(), "v", backups(), 0);
  ASSERT_TRUE(report) << report.error().text();
  EXPECT_EQ(report->files, 0u);
  EXPECT_EQ(report->records, 0u);
  // An empty map alone would not prove much, but read_zip fails the test when the archive cannot
  // be opened, so this stands for a valid zip without entries.
  EXPECT_TRUE(read_zip(report->path).empty());
  EXPECT_TRUE(fs::exists(report->path));
  EXPECT_FALSE(fs::exists(backups() / "v-99999999999.zip"));
}

TEST_F(BackupTest, RefusedTargetsAndUnlistableVaults) {
  spit(vault() / "a.md", "a");
  // The last two spellings reach the vault only once the dots are resolved, and "sub" does not
  // exist, so the check has to cope with missing parts of a path.
  for (const fs::path& dir : {vault(), vault() / "backups", vault() / "sub" / ".." / "x", dir_ / "vault" / "."}) {
    auto r = write_vault_backup(vault(), "v", dir, 10);
    ASSERT_FALSE(r) << dir;
    EXPECT_EQ(r.error().text(), "the backup would be written inside the archive itself");
  }
  // Through a link to the vault.
  fs::create_directory_symlink(vault(), dir_ / "alias");
  // The alias leads to the vault, so this target is really vault/b, though its spelling is outside
  // the vault.
  auto through_link = write_vault_backup(vault(), "v", dir_ / "alias" / "b", 10);
  ASSERT_FALSE(through_link);
  EXPECT_EQ(through_link.error().kind, BackupError::Kind::InsideArchive);
  EXPECT_FALSE(fs::exists(vault() / "backups"));

  auto missing = write_vault_backup(dir_ / "missing", "v", backups(), 10);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind, BackupError::Kind::Unlistable);
  EXPECT_TRUE(missing.error().text().starts_with((dir_ / "missing").string() + " cannot be listed: "));
  // The vault is found unlistable before the backup folder is created, so a failed run leaves no
  // empty folder.
  EXPECT_FALSE(fs::exists(backups()));
}

TEST_F(BackupTest, UnreadableFileFailsAndLeavesNoPartFile) {
  // Permission bits do not stop the superuser, so the file below would be read and the expected
  // failure would not come.
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser reads every file";
  spit(vault() / "a.md", "a");
  spit(vault() / "secret.md", "s");
  fs::permissions(vault() / "secret.md", fs::perms::none);
  auto r = write_vault_backup(vault(), "v", backups(), 10);
  // Put back before the assertions, since a failing ASSERT leaves the test at once.
  fs::permissions(vault() / "secret.md", fs::perms::owner_all);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, BackupError::Kind::Io) << r.error().text();
  // The folder itself has to exist: is_empty throws for a missing path.
  EXPECT_TRUE(fs::is_empty(backups()));
}

TEST_F(BackupTest, ErrorTexts) {
  BackupError e;
  e.kind = BackupError::Kind::NotWhole;
  e.wrote = 120;
  e.read_back = 119;
  EXPECT_EQ(e.text(), "the backup did not land whole: wrote 120 files, read back 119");
  EXPECT_EQ(BackupError::io("disk full").text(), "IO error: disk full");
  EXPECT_EQ(BackupError::zip("Not a zip archive").text(), "zip error: Not a zip archive");
  // The same object goes on with its old counts, so the text must draw only on the field that
  // belongs to the new kind.
  e.kind = BackupError::Kind::EntryOutside;
  e.entry = "../evil.txt";
  EXPECT_EQ(e.text(), "the archive holds an entry outside it: ../evil.txt");
}

TEST_F(BackupTest, ChangedSinceBackupComparesWholeSeconds) {
  // With no files there is nothing to copy, so even a vault without a backup reports no change.
  EXPECT_FALSE(vault_changed_since_backup(vault(), false, 0));
  spit(vault() / "a.md", "a");
  spit(vault() / ".git" / "index", "ignored");
  EXPECT_TRUE(vault_changed_since_backup(vault(), false, 0));

  const std::uint64_t t = 1700000000;
  // Builds the time on the system clock and converts it, as the file clock may count from another
  // epoch.
  auto at = [](std::uint64_t secs, int millis) {
    return std::chrono::file_clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(secs)) +
                                             std::chrono::milliseconds(millis));
  };
  // 900 ms past t is still second t, and only a later second counts as a change. The .git file is
  // 50 seconds newer and does not count at all.
  fs::last_write_time(vault() / "a.md", at(t, 900));
  fs::last_write_time(vault() / ".git" / "index", at(t + 50, 0));
  EXPECT_FALSE(vault_changed_since_backup(vault(), true, t));
  fs::last_write_time(vault() / "a.md", at(t + 1, 0));
  EXPECT_TRUE(vault_changed_since_backup(vault(), true, t));
  fs::remove(vault() / "a.md");  // a deletion alone is not seen
  EXPECT_FALSE(vault_changed_since_backup(vault(), true, t));
  // A vault that cannot be listed is reported as changed, not as unchanged.
  EXPECT_TRUE(vault_changed_since_backup(dir_ / "missing", true, t));
}


// Every file under a folder with its bytes.
std::map<std::string, std::string> files_of(const fs::path& root) {
  // Keys are relative with forward slashes, so trees at different places compare equal. Folders
  // have no key of their own: an empty one would go unnoticed.
  std::map<std::string, std::string> out;
  for (auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) out[e.path().lexically_relative(root).generic_string()] = slurp(e.path());
  return out;
}

TEST_F(BackupTest, UnpackedCopyEqualsTheVaultByteForByte) {
  // The set covers contents of 70003 and 100000 bytes, an empty file, nested folders and a name
  // outside ASCII.
  spit(vault() / "IMG.JPG", std::string(70000, '\x01') + "end");
  spit(vault() / "notes.MD", "notes");
  spit(vault() / "Persons" / "Zoë Nowak.md", "---\nname: Zoë\n---\n");
  spit(vault() / "Media" / "deep" / "scan.pdf", std::string(100000, 'p'));
  spit(vault() / "empty.txt", "");
  spit(vault() / ".git" / "HEAD", "x");
  auto report = write_vault_backup(vault(), "v", backups(), 10);
  ASSERT_TRUE(report) << report.error().text();
  auto restored = dir_ / "restored";
  auto r = unpack_backup_archive(report->path, restored);
  ASSERT_TRUE(r) << r.error().text();
  auto expected = files_of(vault());
  // The copy leaves .git out, so the expected tree must too.
  expected.erase(".git/HEAD");
  EXPECT_EQ(files_of(restored), expected);

  // A target that holds anything is refused and kept as it was.
  auto again = unpack_backup_archive(report->path, restored);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().text(), restored.string() + " is not empty");
  EXPECT_EQ(files_of(restored), expected);
}

TEST_F(BackupTest, HostileArchivesFailWholeAndLeaveNothing) {
  // Each item is a name, its data and whether it is a symbolic link, whose data is then the link's
  // target.
  struct Case {
    std::vector<std::tuple<std::string, std::string, bool>> items;
    std::string text;
  };
  const Case cases[] = {
      {{{"a.md", "a", false}, {"../evil.txt", "evil", false}}, "the archive holds an entry outside it: ../evil.txt"},
      {{{"/abs.txt", "abs", false}}, "the archive holds an entry outside it: /abs.txt"},
      {{{"C:evil.txt", "drive", false}}, "the archive holds an entry outside it: C:evil.txt"},
      {{{"a.md", "a", false}, {"link", "/etc", true}, {"link/passwd", "x", false}},
       "the archive holds an entry outside it: link"},
  };
  for (const auto& c : cases) {
    make_zip(dir_ / "hostile.zip", c.items);
    // The same target serves every case. In the first and last, the good a.md comes before the bad
    // entry, and it must not remain either.
    auto target = dir_ / "restore-target";
    auto r = unpack_backup_archive(dir_ / "hostile.zip", target);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text(), c.text);
    EXPECT_FALSE(fs::exists(target));
    EXPECT_FALSE(fs::exists(dir_ / "evil.txt"));
    EXPECT_FALSE(fs::exists("/abs.txt"));
  }

  // An entry that unpacks to more than it declares, and one over the limit.
  make_zip(dir_ / "bomb.zip", {{"a.md", "a", false}, {"big.bin", std::string(300000, 'z'), false}});
  // 300000 bytes are held but 1000 declared, so a check of the declared size alone would let the
  // entry through.
  corvane::testing::declare_zip_entry_size(dir_ / "bomb.zip", "big.bin", 1000);
  auto bomb = unpack_backup_archive(dir_ / "bomb.zip", dir_ / "t1");
  ASSERT_FALSE(bomb);
  EXPECT_FALSE(fs::exists(dir_ / "t1"));

  make_zip(dir_ / "large.zip", {{"big.bin", std::string(5000, 'z'), false}});
  UnpackLimits tight;
  // This entry is honest about its 5000 bytes; only the limit on the total refuses it.
  tight.max_total_bytes = 4000;
  auto large = unpack_backup_archive(dir_ / "large.zip", dir_ / "t2", tight);
  ASSERT_FALSE(large);
  EXPECT_EQ(large.error().kind, BackupError::Kind::Zip);
  EXPECT_FALSE(fs::exists(dir_ / "t2"));

  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // archive is opened.
  std::ofstream(dir_ / "not.zip") << "plain text";
  auto not_zip = unpack_backup_archive(dir_ / "not.zip", dir_ / "t3");
  ASSERT_FALSE(not_zip);
  EXPECT_EQ(not_zip.error().text(), "zip error: Not a zip archive");
}

// A copy is unpacked only where the disk holds what it declares: checked
// before anything is written, whatever the limits allow.
TEST_F(BackupTest, RestoreChecksTheFreeSpaceBeforeWritingAnything) {
  constexpr std::uint32_t kDeclared = 0xfffffffe;  // nearly 4 GiB, each
  // Rounding down and adding one makes the total just exceed the free space. With 107374182400
  // bytes free the division gives 25, so 26 entries declare 111669149644 bytes.
  const std::uint64_t count = fs::space(dir_).available / kDeclared + 1;
  std::vector<std::tuple<std::string, std::string, bool>> items;
  for (std::uint64_t i = 0; i < count; ++i) items.emplace_back(fmt::format("f{}.bin", i), "x", false);
  make_zip(dir_ / "huge.zip", items);
  for (const auto& item : items) corvane::testing::declare_zip_entry_size(dir_ / "huge.zip", std::get<0>(item), kDeclared);

  UnpackLimits unbounded;
  // With both limits at their maximum, the free space is the only reason left to refuse.
  unbounded.max_entry_bytes = unbounded.max_total_bytes = std::numeric_limits<std::uint64_t>::max();
  auto r = unpack_backup_archive(dir_ / "huge.zip", dir_ / "restored", unbounded);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, BackupError::Kind::Io);
  // The text is compared only up to the comma, because the free space may change while the test
  // runs.
  EXPECT_NE(r.error().text().find(fmt::format(": not enough free space: the copy holds {} bytes, ", count * kDeclared)),
            std::string::npos)
      << r.error().text();
  EXPECT_FALSE(fs::exists(dir_ / "restored"));
}

// The refusal of an entry larger than it declares names both sizes exactly.
TEST_F(BackupTest, EntryLargerThanItDeclaresIsRefusedWithItsSizes) {
  make_zip(dir_ / "bomb.zip", {{"a.md", "a", false}, {"big.bin", std::string(300000, 'z'), false}});
  corvane::testing::declare_zip_entry_size(dir_ / "bomb.zip", "big.bin", 10);
  auto bomb = unpack_backup_archive(dir_ / "bomb.zip", dir_ / "t");
  ASSERT_FALSE(bomb);
  EXPECT_EQ(bomb.error().kind, BackupError::Kind::Zip);
  EXPECT_TRUE(bomb.error().text().starts_with("zip error: big.bin is larger than it declares (")) << bomb.error().text();
  // The two checks fix the beginning and end of the text and leave the number of bytes read open.
  EXPECT_TRUE(bomb.error().text().ends_with(" bytes read, 10 declared)")) << bomb.error().text();
  EXPECT_FALSE(fs::exists(dir_ / "t"));
}

// An entry that ends before the size it declares (300 MiB here, a few bytes
// held) is a damaged copy: refused, with nothing left behind.
TEST_F(BackupTest, EntryShorterThanItDeclaresIsRefused) {
  make_zip(dir_ / "short.zip", {{"a.md", "a", false}, {"Media/film.mp4", "only this", false}});
  // 300 shifted left by 20 bits is 314572800, the size in the text below; the data "only this" is
  // the 9 bytes read.
  corvane::testing::declare_zip_entry_size(dir_ / "short.zip", "Media/film.mp4", 300u << 20);
  auto r = unpack_backup_archive(dir_ / "short.zip", dir_ / "t");
  ASSERT_FALSE(r);
  // The zip reader may see it first (a read error), else the unpacking does.
  const std::string text = r.error().text();
  EXPECT_TRUE(text == "IO error: Zip archive inconsistent" ||
              text == "zip error: Media/film.mp4 is shorter than it declares (9 bytes read, 314572800 declared)")
      << text;
  EXPECT_FALSE(fs::exists(dir_ / "t"));
}

}  // namespace

}  // namespace backup_test
