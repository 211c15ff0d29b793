#include <gtest/gtest.h>

#include "test_support.hpp"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>

#include "logging.hpp"
#include "vault/git.hpp"
#include "vault/safety_net.hpp"

namespace safety_net_test {

namespace {

using corvane::testing::slurp;
using corvane::testing::spit;

namespace fs = std::filesystem;
using namespace corvane;


class SafetyNetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vault_ = corvane::testing::fresh_test_dir("corvane-safety");
  }
  void TearDown() override { fs::remove_all(vault_); }
  fs::path backup_root() const { return vault_ / vault_backup_folder_name(); }
  fs::path vault_;
};

TEST_F(SafetyNetTest, FirstOverwriteInARunKeepsTheOldContentOnce) {
  const fs::path run = safety_net_session_path(vault_);
  EXPECT_EQ(run, safety_net_session_path(vault_));  // one stamp per process
  EXPECT_EQ(run.parent_path(), backup_root());
  EXPECT_TRUE(safety_net_run_number(run.filename().string()));

  spit(vault_ / "Persons" / "Ann.md", "version 1");
  write_safety_net(run, vault_, "Persons/Ann.md");
  EXPECT_EQ(slurp(run / "Persons" / "Ann.md"), "version 1");
  spit(vault_ / "Persons" / "Ann.md", "version 2");
  write_safety_net(run, vault_, "Persons/Ann.md");
  EXPECT_EQ(slurp(run / "Persons" / "Ann.md"), "version 1");

  // New notes, folders and links: nothing to keep.
  write_safety_net(run, vault_, "Persons/New.md");
  fs::create_directories(vault_ / "Sources");
  write_safety_net(run, vault_, "Sources");
  fs::create_symlink(vault_ / "Persons" / "Ann.md", vault_ / "link.md");
  write_safety_net(run, vault_, "link.md");
  EXPECT_FALSE(fs::exists(run / "Persons" / "New.md"));
  EXPECT_FALSE(fs::exists(run / "Sources"));
  EXPECT_FALSE(fs::exists(run / "link.md"));
}

TEST_F(SafetyNetTest, RunNumbers) {
  EXPECT_EQ(safety_net_run_number("42"), 42u);
  EXPECT_EQ(safety_net_run_number("+42"), 42u);
  EXPECT_EQ(safety_net_run_number("18446744073709551615"), 18446744073709551615u);
  for (auto bad : {"42a", "-42", "", "+", "1700000000-import", "18446744073709551616", " 42"})
    EXPECT_FALSE(safety_net_run_number(bad)) << bad;
}

TEST_F(SafetyNetTest, NewRunRotatesToTheTenNewestAndLeavesEntryFoldersAlone) {
  // Twelve older runs, one of them with the sign form, and an entry folder.
  for (int n = 1; n <= 12; ++n) spit(backup_root() / (n == 5 ? "+5" : std::to_string(n)) / "x.md", "old");
  spit(backup_root() / "7-import" / "x.md", "entry");
  spit(backup_root() / "1a" / "x.md", "not a run");
  // The new run is numbered below the others, as after a clock set back:
  // it is never the one rotated away.
  const fs::path run = backup_root() / "0";
  spit(vault_ / "a.md", "a");
  write_safety_net(run, vault_, "a.md");

  std::set<std::string> left;
  for (auto& e : fs::directory_iterator(backup_root())) left.insert(e.path().filename().string());
  const std::set<std::string> expected = {"0", "3", "4", "+5", "6", "7", "8", "9", "10", "11", "12", "7-import", "1a"};
  EXPECT_EQ(left, expected);
  EXPECT_EQ(slurp(run / "a.md"), "a");

  // A second copy in the same run does not rotate again.
  spit(backup_root() / "100" / "x.md", "newer");
  spit(vault_ / "b.md", "b");
  write_safety_net(run, vault_, "b.md");
  EXPECT_TRUE(fs::exists(backup_root() / "3"));
}

TEST_F(SafetyNetTest, EntryPathsAndCopyFailures) {
  auto entry = safety_net_entry_path(vault_, "import");
  EXPECT_EQ(entry.parent_path(), backup_root());
  EXPECT_TRUE(entry.filename().string().ends_with("-import"));
  EXPECT_TRUE(safety_net_run_number(safety_net_entry_path(vault_).filename().string()));
  EXPECT_FALSE(fs::exists(backup_root()));

  // A file where the run folder should be: the copy fails with one warning.
  spit(vault_ / "a.md", "a");
  spit(backup_root() / "999", "in the way");
  log::Capture capture;
  write_safety_net(backup_root() / "999", vault_, "a.md");
  EXPECT_EQ(capture.count(log::Level::Warn, "safety net: "), 1u);
  EXPECT_EQ(capture.count(log::Level::Warn, "not kept: "), 1u);
}

// Whole-vault passes that follow each other within one second each get an
// entry of their own: a later pass never moves its notes over the copies an
// earlier one kept.
TEST_F(SafetyNetTest, EntriesMadeInOneSecondDoNotShareAFolder) {
  for (std::optional<std::string_view> label : {std::optional<std::string_view>("import"),
                                                 std::optional<std::string_view>()}) {
    std::set<fs::path> taken;
    for (int n = 0; n < 3; ++n) {
      fs::path entry = safety_net_entry_path(vault_, label);
      EXPECT_EQ(entry.parent_path(), backup_root());
      EXPECT_FALSE(fs::exists(entry)) << entry;
      EXPECT_TRUE(taken.insert(entry).second) << entry;
      spit(entry / "Persons" / "Ann.md", "kept by pass " + std::to_string(n));
    }
  }
}

// A copy cut off half way (here: the process is killed when the copy
// passes the file size limit) is never taken for the kept copy.
TEST_F(SafetyNetTest, ACopyCutOffHalfWayIsNotKept) {
  const fs::path run = backup_root() / "7";
  const std::string content(1 << 20, 'x');
  spit(vault_ / "Persons" / "Big.md", content);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    rlimit limit{64 * 1024, 64 * 1024};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    write_safety_net(run, vault_, "Persons/Big.md");
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
  EXPECT_FALSE(fs::exists(run / "Persons" / "Big.md"));

  write_safety_net(run, vault_, "Persons/Big.md");
  EXPECT_TRUE(slurp(run / "Persons" / "Big.md") == content) << "the kept copy is not the whole note";
}

}  // namespace

}  // namespace safety_net_test
