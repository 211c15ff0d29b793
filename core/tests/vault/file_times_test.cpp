/*
 * Checks the newest modification time found in a vault and the question it answers: has anything
 * changed since a copy was made. Files get fixed times far apart, so the newest one shows which
 * files were looked at. The result must agree with the backup's own file listing, and a second
 * form of the same walk also has to collect the notes. Folders that are empty, missing or hold
 * only very old files are covered as well.
 */
#include "vault/file_times.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "test_support.hpp"
#include "vault/backup.hpp"
#include "vault/git.hpp"

namespace file_times_test {

namespace {

using namespace corvane;
using corvane::testing::spit;
namespace fs = std::filesystem;

void set_time(const fs::path& file, std::int64_t unix_seconds) {
  // File times have a clock of their own whose epoch may differ from 1970, so the seconds are
  // converted rather than used directly. Negative values stand for times before 1970.
  const auto sys = std::chrono::sys_seconds{std::chrono::seconds{unix_seconds}};
  fs::last_write_time(file, std::chrono::file_clock::from_sys(sys));
}

TEST(VaultFileTimes, TheNewestOwnFileAndTheQuestionsItAnswers) {
  const fs::path v = corvane::testing::fresh_test_dir("corvane-file-times");
  // An empty folder can be listed but has no files and therefore no newest time.
  EXPECT_EQ(vault_file_times(v), (VaultFileTimes{true, false, std::nullopt}));

  spit(v / "Persons" / "I1.md", "a\n");
  spit(v / "Sources" / "deep" / "S1.md", "s\n");
  spit(v / ".git" / "index", "newest of all, but not the vault's\n");
  set_time(v / "Persons" / "I1.md", 1'000'000);
  set_time(v / "Sources" / "deep" / "S1.md", 2'000'000);
  set_time(v / ".git" / "index", 9'000'000);
  const VaultFileTimes times = vault_file_times(v);
  EXPECT_EQ(times, (VaultFileTimes{true, true, 2'000'000u}));

  struct Case {
    const char* name;
    VaultFileTimes times;
    std::optional<std::uint64_t> since;
    bool changed;
  };
  // Changed means strictly newer than the copy: 2,000,000 against 1,999,999 is a change, against
  // 2,000,000 it is not. With no copy yet, having any file is enough. A folder that could not be
  // listed counts as changed in both cases, so doubt leads to a copy.
  const std::vector<Case> cases = {
      {"modified after the copy", times, 1'999'999u, true},
      {"modified at the copy's second", times, 2'000'000u, false},
      {"older than the copy", times, 3'000'000u, false},
      {"never copied, files", times, std::nullopt, true},
      {"never copied, empty", {true, false, std::nullopt}, std::nullopt, false},
      {"copied, empty", {true, false, std::nullopt}, 5u, false},
      {"unlistable, copied", {}, 5u, true},
      {"unlistable, never copied", {}, std::nullopt, true},
  };
  for (const auto& c : cases) EXPECT_EQ(vault_changed_since(c.times, c.since), c.changed) << c.name;

  // The backup's question is the same question.
  EXPECT_TRUE(vault_changed_since_backup(v, true, 1'999'999));
  EXPECT_FALSE(vault_changed_since_backup(v, true, 2'000'000));
  fs::remove_all(v);
}

// The times must come from exactly the files the backup copies: the same
// answer as its listing with each file's time read on its own.
TEST(VaultFileTimes, TakesTheFilesTheBackupListingTakes) {
  const fs::path v = corvane::testing::fresh_test_dir("corvane-file-times-skips");
  const fs::path outside = corvane::testing::fresh_test_dir("corvane-file-times-outside");
  spit(v / "Persons" / "I1.md", "a\n");
  spit(v / "media" / "a" / "b" / "photo.jpg", "jpg\n");
  spit(v / ".obsidian" / "app.json", "{}\n");
  spit(v / "Persons" / "I2.md.123.0badf00d1.tmp", "our write under way\n");
  spit(v / vault_backup_folder_name() / "v-1.zip", "zip\n");
  spit(v / "queries" / "q.md", "a vault file, not a note\n");
  spit(v / "graph" / "g.md", "a vault file, not a note\n");
  spit(outside / "far.md", "through a link\n");
  fs::create_symlink(outside / "far.md", v / "Persons" / "link.md");
  fs::create_directory_symlink(outside, v / "linked-folder");
  set_time(v / "Persons" / "I1.md", 1'000'000);
  set_time(v / "media" / "a" / "b" / "photo.jpg", 3'000'000);
  set_time(v / ".obsidian" / "app.json", 2'000'000);
  // Files in queries and graph count for the times but not as notes. Their time lies below the
  // newest one, so the comparison with the backup listing and the count of notes are what cover
  // them.
  set_time(v / "queries" / "q.md", 1'500'000);
  set_time(v / "graph" / "g.md", 1'500'000);
  // Whatever must be passed over gets the latest time of all, so taking just one of these would
  // turn the newest time from 3,000,000 into 9,000,000.
  for (const fs::path& newer : {v / "Persons" / "I2.md.123.0badf00d1.tmp", v / vault_backup_folder_name() / "v-1.zip",
                                outside / "far.md"})
    set_time(newer, 9'000'000);

  const VaultFileTimes times = vault_file_times(v);
  EXPECT_EQ(times, (VaultFileTimes{true, true, 3'000'000u}));

  auto listed = list_vault_files(v);
  ASSERT_TRUE(listed.has_value());
  // Worked out independently of the walk under test: the backup's list supplies the files and each
  // time is read separately.
  VaultFileTimes expected{true, !listed->empty(), std::nullopt};
  for (const auto& file : *listed) {
    // Rounds down to whole seconds, also for times before 1970, where cutting off the fraction
    // would round up.
    const auto secs = std::chrono::floor<std::chrono::seconds>(
                          std::chrono::file_clock::to_sys(fs::last_write_time(file)))
                          .time_since_epoch()
                          .count();
    if (secs >= 0) expected.newest = std::max(expected.newest.value_or(0), std::uint64_t(secs));
  }
  EXPECT_EQ(times, expected);

  // The one walk that also lists the notes gives the same times and the
  // notes the note walk gives, with the same times.
  std::vector<NoteFileTime> notes;
  EXPECT_EQ(vault_file_times(v, notes), times);
  // Sorting makes the comparison independent of the order in which each walk meets the files.
  auto as_pairs = [](const std::vector<NoteFileTime>& list) {
    std::vector<std::pair<std::string, fs::file_time_type>> out;
    for (const auto& note : list) out.emplace_back(note.path.native(), note.modified);
    std::sort(out.begin(), out.end());
    return out;
  };
  EXPECT_EQ(as_pairs(notes), as_pairs(list_vault_note_times(v)));
  EXPECT_EQ(notes.size(), 1u);  // Persons/I1.md: no link, no temporary file, no skipped folder

  // A file from before 1970 counts as a file but gives no time.
  const fs::path old = corvane::testing::fresh_test_dir("corvane-file-times-old");
  spit(old / "I1.md", "a\n");
  set_time(old / "I1.md", -5);
  EXPECT_EQ(vault_file_times(old), (VaultFileTimes{true, true, std::nullopt}));
  for (const fs::path& p : {v, outside, old}) fs::remove_all(p);
}

TEST(VaultFileTimes, AFolderThatCannotBeListedIsNotListed) {
  const fs::path v = corvane::testing::fresh_test_dir("corvane-file-times-gone");
  EXPECT_FALSE(vault_file_times(v / "missing").listed);
  EXPECT_TRUE(vault_changed_since(vault_file_times(v / "missing"), 5u));
  // Starts with an entry so the test can tell a list that was cleared from one never touched: a
  // failed walk must not leave old notes behind.
  std::vector<NoteFileTime> notes{{v / "stale.md", {}}};
  EXPECT_FALSE(vault_file_times(v / "missing", notes).listed);
  EXPECT_TRUE(notes.empty());
  fs::remove_all(v);
}

}  // namespace

}  // namespace file_times_test
