/*
 * Checks that settings and archives kept under a former product name are carried over to the
 * folders of the current one, on real files below a fresh root. The fixture fills a RebrandPaths,
 * a test lays out the former folders and may alter the paths, and migrate_former_product_settings
 * returns a report of what it did. That report is checked against the disk and, in several tests,
 * handed to log_rebrand_report, whose records a log::Capture collects. The last two tests need no
 * disk: they check the text rules for ignore lines and paths directly.
 */
#include "rebrand.hpp"

#include <gtest/gtest.h>

#include "git_test_support.hpp"
#include "logging.hpp"

namespace corvane::rebrand_test {
namespace {

using testing_git::fresh_dir;
using testing_git::put;
using testing_git::slurp;
namespace fs = std::filesystem;

// SetUp only names the former and current folders. A test creates just those whose presence it
// wants to check, since whether a folder exists decides what the migration does.
class Rebrand : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fresh_dir("rebrand");
    paths_.legacy_data_dir = root_ / "roaming" / "ardenyfiles";
    paths_.data_dir = root_ / "roaming" / "corvane-family";
    paths_.legacy_backup_dir_name = ".ardenyfiles-backup";
    paths_.backup_dir_name = ".corvane-family-backup";
    // The current archives folder has another parent than the former one, and the fixture creates
    // neither, so carrying the archives means making that parent as well.
    paths_.legacy_archives_dir = root_ / "local" / "Ardeny Archives" / "ArdenyFiles";
    paths_.archives_dir = root_ / "local" / "Corvane Archives" / "Corvane Family";
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path root_;
  // Filled anew for each test, so a test may change a path here without affecting the next.
  RebrandPaths paths_;
};

TEST_F(Rebrand, NothingToCarry) {
  // Starts before the migration, so the empty record list below covers the migration itself as
  // well as log_rebrand_report.
  log::Capture capture;
  auto report = migrate_former_product_settings(paths_);
  EXPECT_TRUE(report.warnings.empty());
  EXPECT_FALSE(report.config_carried);
  EXPECT_FALSE(report.archives_carried);
  EXPECT_EQ(report.archives_touched, 0u);
  log_rebrand_report(report);
  EXPECT_TRUE(capture.records().empty());
  // An empty data folder left behind here would do harm: once the folder exists, a later run no
  // longer carries the settings.
  EXPECT_FALSE(fs::exists(paths_.data_dir));
}

TEST_F(Rebrand, CarriesFoldersRewritesSettingsAndRenamesBackupFolders) {
  const fs::path old_archives = *paths_.legacy_archives_dir;
  const fs::path outside = root_ / "elsewhere" / "Family";
  put(paths_.legacy_data_dir / "logs" / "ardenyfiles.log", "old log");
  put(paths_.legacy_data_dir / "sub" / "logs" / "kept.txt", "kept");
  // The settings mix paths that must change with near misses. {1}, the former archives folder,
  // appears below a value, in a table key and bare. {2}/smith-like/{3} ends in the same folder
  // name under another parent, and {4} differs from {1} in letter case alone.
  put(paths_.legacy_data_dir / "config.toml",
      fmt::format("# my settings\n"
                  "vault_path = \"{0}\"\n"
                  "theme = \"dark\"\n"
                  "\n"
                  "[[vaults]]\n"
                  "id = \"smith\"\n"
                  "name = \"Smith\"\n"
                  "path = \"{1}/Smith\"\n"
                  "managed = true\n"
                  "\n"
                  "[[vaults]]\n"
                  "id = \"other\"\n"
                  "name = \"Other\"\n"
                  "path = \"{2}/smith-like/{3}\"\n"
                  "\n"
                  "[vault_people.\"{1}/Smith\"]\n"
                  "founder = \"@I1@\"\n"
                  "\n"
                  "[backup]\n"
                  "dir = \"{1}\"\n"
                  "keep_last = 3\n"
                  "zz_case = \"{4}/Smith\"\n",
                  outside.string(), old_archives.string(), root_.string(),
                  old_archives.filename().string(),
                  (old_archives.parent_path() / "ardenyfiles").string()));

  // The archives: a managed vault with the former backup folder at two
  // depths and a file that merely has its name.
  const fs::path smith = old_archives / "Smith";
  put(smith / "Persons" / "Ann.md", "ann");
  put(smith / ".ardenyfiles-backup" / "run-1" / "Ann.md", "older ann");
  put(smith / "nested" / ".ardenyfiles-backup" / "x.md", "x");
  put(smith / "Media" / ".ardenyfiles-backup", "a file, not a folder");
  // Only the second line is to change, despite its indent and CRLF. The third lacks the closing
  // slash, and the last has no newline, which must not be added.
  put(smith / ".gitignore", "graph/\n  .ardenyfiles-backup/\r\n.ardenyfiles-backup\nlast");
  // A vault outside the archives named by the settings: it holds both
  // backup folders, so neither is renamed, but its ignore file is.
  put(outside / ".ardenyfiles-backup" / "a.md", "a");
  put(outside / ".corvane-family-backup" / "b.md", "b");
  put(outside / ".gitignore", ".ardenyfiles-backup/\n");

  auto report = migrate_former_product_settings(paths_);
  EXPECT_TRUE(report.warnings.empty()) << fmt::format("{}", fmt::join(report.warnings, "; "));
  EXPECT_TRUE(report.config_carried);
  EXPECT_TRUE(report.archives_carried);
  // The two are Smith and the vault outside, the latter changed in its ignore file alone.
  EXPECT_EQ(report.archives_touched, 2u);

  // Data folder: all but the top-level logs folder.
  EXPECT_FALSE(fs::exists(paths_.data_dir / "logs"));
  EXPECT_EQ(slurp(paths_.data_dir / "sub" / "logs" / "kept.txt"), "kept");
  // The staging folder lies beside the data folder and must be gone once the carry is complete.
  EXPECT_FALSE(fs::exists(root_ / "roaming" / "corvane-family.carrying"));
  EXPECT_TRUE(fs::exists(paths_.legacy_data_dir / "config.toml"));  // copied, never moved

  // Archives: the backup folder renamed at every depth, the file kept.
  const fs::path new_smith = *paths_.archives_dir / "Smith";
  EXPECT_EQ(slurp(new_smith / ".corvane-family-backup" / "run-1" / "Ann.md"), "older ann");
  EXPECT_EQ(slurp(new_smith / "nested" / ".corvane-family-backup" / "x.md"), "x");
  EXPECT_FALSE(fs::exists(new_smith / ".ardenyfiles-backup"));
  EXPECT_EQ(slurp(new_smith / "Media" / ".ardenyfiles-backup"), "a file, not a folder");
  EXPECT_EQ(slurp(new_smith / ".gitignore"),
            "graph/\n  .corvane-family-backup/\r\n.ardenyfiles-backup\nlast");

  EXPECT_TRUE(fs::exists(outside / ".ardenyfiles-backup" / "a.md"));
  EXPECT_TRUE(fs::exists(outside / ".corvane-family-backup" / "b.md"));
  EXPECT_EQ(slurp(outside / ".gitignore"), ".corvane-family-backup/\n");

  // Settings: paths below the former archives folder now point below the
  // current one, in values and keys; everything else stays; no comment.
  const std::string archives = paths_.archives_dir->string();
  const std::string config = slurp(paths_.data_dir / "config.toml");
  EXPECT_EQ(config.find("# my settings"), std::string::npos);
  // Parsing the result keeps the checks independent of how the file is laid out.
  auto table = parse_toml_document(config);
  ASSERT_TRUE(table) << table.error().message << "\n" << config;
  const auto& vaults = table->find("vaults")->as_array();
  EXPECT_EQ(vaults[0].as_table().find("path")->as_string(), archives + "/Smith");
  EXPECT_EQ(vaults[1].as_table().find("path")->as_string(),
            (root_ / "smith-like" / "ArdenyFiles").string());
  EXPECT_EQ(table->find("vault_path")->as_string(), outside.string());
  EXPECT_EQ(table->find("theme")->as_string(), "dark");
  const auto& people = table->find("vault_people")->as_table();
  ASSERT_EQ(people.size(), 1u);
  EXPECT_EQ(people.entries()[0].first, archives + "/Smith");
  const auto& backup = table->find("backup")->as_table();
  // The bare archives folder becomes the current one with a closing slash, the same rule as in
  // PathRewrites.
  EXPECT_EQ(backup.find("dir")->as_string(), archives + "/");
  EXPECT_EQ(backup.find("zz_case")->as_string(),
            (old_archives.parent_path() / "ardenyfiles" / "Smith").string());
  EXPECT_EQ(backup.find("keep_last")->as_integer(), 3);

  // Capturing begins only now, so the single record expected comes from log_rebrand_report.
  log::Capture capture;
  log_rebrand_report(report);
  ASSERT_EQ(capture.records().size(), 1u);
  EXPECT_EQ(capture.records()[0].level, log::Level::Info);
  EXPECT_EQ(capture.records()[0].target, "corvane_core::rebrand");
  EXPECT_EQ(capture.records()[0].message,
            "rebrand: carried over config=true archives=true (archives touched: 2)");

  // A second start changes nothing and reports nothing.
  const std::string before = slurp(paths_.data_dir / "config.toml");
  // The former data folder is still in place, so it is the presence of the current one that keeps
  // the settings from being carried again.
  auto again = migrate_former_product_settings(paths_);
  EXPECT_FALSE(again.config_carried || again.archives_carried || again.archives_touched ||
               !again.warnings.empty());
  EXPECT_EQ(slurp(paths_.data_dir / "config.toml"), before);
}

// Even an empty current folder stops the carry: its existence counts, not its content.
TEST_F(Rebrand, ExistingCurrentDataFolderIsNotMergedInto) {
  put(paths_.legacy_data_dir / "config.toml", "theme = \"dark\"\n");
  fs::create_directories(paths_.data_dir);
  auto report = migrate_former_product_settings(paths_);
  EXPECT_FALSE(report.config_carried);
  EXPECT_TRUE(fs::is_empty(paths_.data_dir));
}

// Models a run that broke off midway. What it had staged is dropped rather than completed, so
// junk.txt does not reach the data folder while a.txt does.
TEST_F(Rebrand, LeftoverStagingFolderIsReplaced) {
  put(paths_.legacy_data_dir / "a.txt", "a");
  put(root_ / "roaming" / "corvane-family.carrying" / "junk.txt", "junk");
  auto report = migrate_former_product_settings(paths_);
  EXPECT_TRUE(report.config_carried);
  EXPECT_EQ(slurp(paths_.data_dir / "a.txt"), "a");
  EXPECT_FALSE(fs::exists(paths_.data_dir / "junk.txt"));
}

TEST_F(Rebrand, FailuresBecomeWarnings) {
  // With a regular file at roaming, no folder can be created below it, so the carry fails. The
  // former data folder is set elsewhere because it would otherwise lie under that file too.
  put(root_ / "roaming", "a file where the data folder's parent should be");
  paths_.legacy_data_dir = root_ / "former";
  put(paths_.legacy_data_dir / "config.toml", "x = 1\n");
  auto report = migrate_former_product_settings(paths_);
  // The failure comes back as text that begins with the step's name, not as an exception. No
  // former archives folder exists here, so that step adds no second warning.
  ASSERT_EQ(report.warnings.size(), 1u);
  EXPECT_TRUE(report.warnings[0].starts_with("config: ")) << report.warnings[0];
  EXPECT_FALSE(report.config_carried);

  log::Capture capture;
  log_rebrand_report(report);
  // The summary is logged although nothing was carried, because there is a warning to report; in
  // NothingToCarry the log stays empty.
  EXPECT_EQ(capture.count(log::Level::Info,
                          "rebrand: carried over config=false archives=false (archives touched: 0)"),
            1u);
  EXPECT_EQ(capture.count(log::Level::Warn, "rebrand: config: "), 1u);
}

// A line changes only if it is the folder pattern with its closing slash, apart from whitespace
// around it; that whitespace and the line end are kept. Without the slash, or with x/ in front,
// the line comes back as it was.
TEST(RebrandText, IgnoreLines) {
  const std::string former = ".ardenyfiles-backup/";
  const std::string current = ".corvane-family-backup/";
  EXPECT_EQ(rewrite_ignore_line("  .ardenyfiles-backup/\r\n", former, current),
            "  .corvane-family-backup/\r\n");
  EXPECT_EQ(rewrite_ignore_line(".ardenyfiles-backup\n", former, current), ".ardenyfiles-backup\n");
  EXPECT_EQ(rewrite_ignore_line("x/.ardenyfiles-backup/\n", former, current),
            "x/.ardenyfiles-backup/\n");
  EXPECT_EQ(rewrite_ignore_line(".ardenyfiles-backup/", former, current), ".corvane-family-backup/");
}

TEST(RebrandText, PathRewrites) {
  const fs::path old_root = "/home/u/.local/share/Ardeny Archives/ArdenyFiles";
  const fs::path new_root = "/home/u/.local/share/Corvane Archives/Corvane Family";
  struct Case {
    std::string text;
    std::optional<std::string> result;
  };
  // Matching goes by whole path components and by letter case, so a folder name with an X added is
  // not below the root. A closing slash after Smith is dropped, while the bare root gains one. No
  // value, rather than the unchanged text, means that the rewrite does not apply, as for a plain
  // word or an empty text.
  const Case cases[] = {
      {"/home/u/.local/share/Ardeny Archives/ArdenyFiles/Smith",
       "/home/u/.local/share/Corvane Archives/Corvane Family/Smith"},
      {"/home/u/.local/share/Ardeny Archives/ArdenyFiles/Smith/",
       "/home/u/.local/share/Corvane Archives/Corvane Family/Smith"},
      {"/home/u/.local/share/Ardeny Archives/ArdenyFiles",
       "/home/u/.local/share/Corvane Archives/Corvane Family/"},
      {"/home/u/.local/share/Ardeny Archives/ardenyfiles/Smith", std::nullopt},
      {"/home/u/.local/share/Ardeny Archives/ArdenyFilesX", std::nullopt},
      {"/elsewhere/Ardeny Archives/ArdenyFiles/Smith", std::nullopt},
      {"dark", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(rewrite_path_text(c.text, old_root, new_root), c.result) << c.text;
}

}  // namespace
}  // namespace corvane::rebrand_test
