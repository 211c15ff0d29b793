#include "vault/file_times.hpp"

#include <gtest/gtest.h>

#include <chrono>

#include "test_support.hpp"
#include "vault/backup.hpp"

namespace {

using namespace corvane;
using corvane::testing::spit;
namespace fs = std::filesystem;

void set_time(const fs::path& file, std::int64_t unix_seconds) {
  const auto sys = std::chrono::sys_seconds{std::chrono::seconds{unix_seconds}};
  fs::last_write_time(file, std::chrono::file_clock::from_sys(sys));
}

TEST(VaultFileTimes, TheNewestOwnFileAndTheQuestionsItAnswers) {
  const fs::path v = corvane::testing::fresh_test_dir("corvane-file-times");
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

TEST(VaultFileTimes, AFolderThatCannotBeListedIsNotListed) {
  const fs::path v = corvane::testing::fresh_test_dir("corvane-file-times-gone");
  EXPECT_FALSE(vault_file_times(v / "missing").listed);
  EXPECT_TRUE(vault_changed_since(vault_file_times(v / "missing"), 5u));
  fs::remove_all(v);
}

}  // namespace
