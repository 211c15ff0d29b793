/*
 * Tests write_vault_backup, vault_changed_since_backup and the texts of BackupError against real
 * directories. Each fixture test gets its own scratch directory holding a vault and a place for
 * backups; spit() fills them, and the finished archive is read back through libzip rather than
 * through the backup code. The backups directory is not made by the fixture, so tests can also
 * check whether a refused backup created it.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <zip.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "logging.hpp"
#include "vault/backup.hpp"
#include "vault/git.hpp"

namespace {

namespace fs = std::filesystem;
using namespace corvane;

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
// Makes the parent directories too, so a test can write a nested path in one call.
void spit(const fs::path& p, std::string_view bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

struct ZipEntry {
  std::string data;
  zip_uint16_t method = 0;
  time_t mtime = 0;
  zip_uint32_t attributes = 0;
};

// Reads every entry into memory, keyed by its name in the archive. A failed open is reported as a
// test failure and gives an empty map, so an empty result alone does not tell the two apart.
std::map<std::string, ZipEntry> read_zip(const fs::path& path) {
  std::map<std::string, ZipEntry> out;
  int err = 0;
  // ZIP_CHECKCONS adds libzip's stricter consistency checks, so an archive whose headers disagree
  // fails to open.
  zip_t* za = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
  // EXPECT, because ASSERT returns without a value and cannot be used in a function that returns a
  // map.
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
    zip_file_get_external_attributes(za, static_cast<zip_uint64_t>(i), 0, &opsys, &e.attributes);
    zip_file_t* f = zip_fopen_index(za, static_cast<zip_uint64_t>(i), 0);
    char buf[4096];
    zip_int64_t got = 0;
    while ((got = zip_fread(f, buf, sizeof buf)) > 0) e.data.append(buf, static_cast<std::size_t>(got));
    zip_fclose(f);
    out[st.name] = e;
  }
  zip_discard(za);
  return out;
}

class BackupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep tests that run at the same time out of each other's
    // directories.
    dir_ = fs::temp_directory_path() /
           ("corvane-backup-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(vault());
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path vault() const { return dir_ / "vault"; }
  fs::path backups() const { return dir_ / "backups"; }
  fs::path dir_;
};

TEST_F(BackupTest, VaultIsZippedWholeWithTheRightMethodsAndRotated) {
  // 5000 equal bytes would deflate very well, so finding this entry stored shows that its size
  // after compression did not decide the method.
  std::string picture(5000, '\x7f');
  spit(vault() / "IMG.JPG", picture);
  spit(vault() / "notes.MD", "not counted as a note");
  spit(vault() / "README.md", "# Vault\n");
  spit(vault() / "Persons" / "Jan Kowalski.md", "---\nname: Jan\n---\n");
  spit(vault() / "counters.toml", "person = 3\n");
  spit(vault() / ".Git" / "kept.txt", "other case is kept");
  spit(vault() / ".git" / "HEAD", "ref: refs/heads/main\n");
  spit(vault() / vault_backup_folder_name() / "1700000000" / "old.md", "safety copy");
  spit(vault() / "Persons" / ".git" / "x", "nested .git is skipped too");
  // A link to a note must neither appear as an entry nor raise the counts below.
  fs::create_symlink(vault() / "README.md", vault() / "link.md");

  // Older copies of this vault and one of another vault.
  for (int stamp : {100, 200, 300, 400}) spit(backups() / ("smith-" + std::to_string(stamp) + ".zip"), "old");
  // Starts with "smith-" as well, so rotation that matched on the prefix alone would delete
  // another vault's copy.
  spit(backups() / "smith-2-150.zip", "other vault");
  spit(backups() / "smith-50.zip.part", "abandoned");

  // Keeping 3 counts the new copy: it stays with 400 and 300, while 200 and 100 go.
  auto report = write_vault_backup(vault(), "smith", backups(), 3);
  ASSERT_TRUE(report) << report.error().text();
  EXPECT_EQ(report->path, backups() / ("smith-" + std::to_string(report->at) + ".zip"));
  EXPECT_EQ(report->files, 6u);
  // README.md and the note under Persons; notes.MD is among the 6 files but not a record, as the
  // extension's case matters.
  EXPECT_EQ(report->records, 2u);
  EXPECT_EQ(report->bytes, fs::file_size(report->path));

  auto entries = read_zip(report->path);
  std::set<std::string> names;
  for (auto& [name, e] : entries) names.insert(name);
  EXPECT_EQ(names, (std::set<std::string>{".Git/kept.txt", "IMG.JPG", "Persons/Jan Kowalski.md", "README.md",
                                          "counters.toml", "notes.MD"}));
  EXPECT_EQ(entries["IMG.JPG"].method, ZIP_CM_STORE);
  EXPECT_EQ(entries["notes.MD"].method, ZIP_CM_DEFLATE);
  EXPECT_EQ(entries["README.md"].method, ZIP_CM_DEFLATE);
  // Midnight on 1 January 1980, the earliest time a zip's DOS date field can hold (tm_year counts
  // from 1900, tm_mon stays 0). It is taken as local time because DOS dates carry no zone, and
  // tm_isdst = -1 lets mktime work out daylight saving.
  std::tm dos_epoch{};
  dos_epoch.tm_year = 80;
  dos_epoch.tm_mday = 1;
  dos_epoch.tm_isdst = -1;
  for (auto& [name, e] : entries) {
    EXPECT_EQ(e.mtime, std::mktime(&dos_epoch)) << name;
    // The upper 16 bits hold the Unix mode: 0100644 is a regular file with permissions rw-r--r--.
    EXPECT_EQ(e.attributes >> 16, 0100644u) << name;
    // Byte for byte the vault's file.
    EXPECT_EQ(e.data, slurp(vault() / name)) << name;
  }

  std::set<std::string> left;
  for (auto& e : fs::directory_iterator(backups())) left.insert(e.path().filename().string());
  EXPECT_EQ(left, (std::set<std::string>{report->path.filename().string(), "smith-400.zip", "smith-300.zip",
                                         "smith-2-150.zip", "smith-50.zip.part"}));
}

TEST_F(BackupTest, EmptyVaultKeepLastZeroAndAClockSetBack) {
  // A copy stamped in the future: the new one looks older, yet stays.
  spit(backups() / "v-99999999999.zip", "from the future");
  // Keeping 0 still leaves the copy just written, even though its stamp is lower than that of the
  // one removed.
  auto report = write_vault_backup(vault(), "v", backups(), 0);
  ASSERT_TRUE(report) << report.error().text();
  EXPECT_EQ(report->files, 0u);
  EXPECT_EQ(report->records, 0u);
  EXPECT_TRUE(read_zip(report->path).empty());
  EXPECT_TRUE(fs::exists(report->path));
  EXPECT_FALSE(fs::exists(backups() / "v-99999999999.zip"));
}

TEST_F(BackupTest, RefusedTargetsAndUnlistableVaults) {
  spit(vault() / "a.md", "a");
  // The vault itself, a child not yet made, a path that leads back inside through "..", and the
  // vault spelt with a trailing ".".
  for (const fs::path& dir : {vault(), vault() / "backups", vault() / "sub" / ".." / "x", dir_ / "vault" / "."}) {
    auto r = write_vault_backup(vault(), "v", dir, 10);
    ASSERT_FALSE(r) << dir;
    EXPECT_EQ(r.error().text(), "the backup would be written inside the archive itself");
  }
  // Through a link to the vault.
  fs::create_directory_symlink(vault(), dir_ / "alias");
  auto through_link = write_vault_backup(vault(), "v", dir_ / "alias" / "b", 10);
  ASSERT_FALSE(through_link);
  EXPECT_EQ(through_link.error().kind, BackupError::Kind::InsideArchive);
  // The refusal comes before any directory is made.
  EXPECT_FALSE(fs::exists(vault() / "backups"));

  auto missing = write_vault_backup(dir_ / "missing", "v", backups(), 10);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind, BackupError::Kind::Unlistable);
  EXPECT_TRUE(missing.error().text().starts_with((dir_ / "missing").string() + " cannot be listed: "));
  // A vault that cannot be listed fails early enough that the backups directory is not created
  // either.
  EXPECT_FALSE(fs::exists(backups()));
}

TEST_F(BackupTest, UnreadableFileFailsAndLeavesNoPartFile) {
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser reads every file";
  spit(vault() / "a.md", "a");
  spit(vault() / "secret.md", "s");
  fs::permissions(vault() / "secret.md", fs::perms::none);
  auto r = write_vault_backup(vault(), "v", backups(), 10);
  // Restored before the ASSERT, which would leave the test at once on failure.
  fs::permissions(vault() / "secret.md", fs::perms::owner_all);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, BackupError::Kind::Io) << r.error().text();
  // The directory exists by now, and holds neither a finished zip nor a part file.
  EXPECT_TRUE(fs::is_empty(backups()));
}

TEST_F(BackupTest, ErrorTexts) {
  // One error object is reused: text() goes by `kind`, so the counts set for NotWhole do not show
  // up in the EntryOutside message.
  BackupError e;
  e.kind = BackupError::Kind::NotWhole;
  e.wrote = 120;
  e.read_back = 119;
  EXPECT_EQ(e.text(), "the backup did not land whole: wrote 120 files, read back 119");
  EXPECT_EQ(BackupError::io("disk full").text(), "IO error: disk full");
  EXPECT_EQ(BackupError::zip("Not a zip archive").text(), "zip error: Not a zip archive");
  e.kind = BackupError::Kind::EntryOutside;
  e.entry = "../evil.txt";
  EXPECT_EQ(e.text(), "the archive holds an entry outside it: ../evil.txt");
}

TEST_F(BackupTest, ChangedSinceBackupComparesWholeSeconds) {
  // With false as the second argument the answer depends on whether the vault holds a file that
  // counts: none here, a.md below.
  EXPECT_FALSE(vault_changed_since_backup(vault(), false, 0));
  spit(vault() / "a.md", "a");
  spit(vault() / ".git" / "index", "ignored");
  EXPECT_TRUE(vault_changed_since_backup(vault(), false, 0));

  const std::uint64_t t = 1700000000;
  auto at = [](std::uint64_t secs, int millis) {
    return std::chrono::file_clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(secs)) +
                                             std::chrono::milliseconds(millis));
  };
  // 0.9 s past the backup still falls in second t, so it counts as unchanged; t + 1 is the first
  // time that counts as changed. The .git file is 50 s newer and must not matter.
  fs::last_write_time(vault() / "a.md", at(t, 900));
  fs::last_write_time(vault() / ".git" / "index", at(t + 50, 0));
  EXPECT_FALSE(vault_changed_since_backup(vault(), true, t));
  fs::last_write_time(vault() / "a.md", at(t + 1, 0));
  EXPECT_TRUE(vault_changed_since_backup(vault(), true, t));
  fs::remove(vault() / "a.md");  // a deletion alone is not seen
  // Removing a.md also updated the vault directory's own time to now, far later than t, so
  // directory times are not compared either.
  EXPECT_FALSE(vault_changed_since_backup(vault(), true, t));
  // A vault that is not there is reported as changed.
  EXPECT_TRUE(vault_changed_since_backup(dir_ / "missing", true, t));
}

}  // namespace
