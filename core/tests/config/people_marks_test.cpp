/*
 * Checks the functions that change one vault's marks in the settings file. Each test calls them
 * and then loads the file again, so storing and reading are tested together. The fixture points
 * XDG_CONFIG_HOME at a folder of its own first, because these functions find the file by
 * themselves.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>

#include "config/people_marks.hpp"
#include "config/settings_file.hpp"
#include "test_support.hpp"

namespace people_marks_test {

namespace {

namespace fs = std::filesystem;
using namespace corvane;
using Pairs = std::vector<std::pair<std::string, std::string>>;

class PeopleMarksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    // Process id and random number together give each test a separate folder, even between runs.
    root_ = fs::temp_directory_path() / ("corvane-marks-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
    config_home_.set(root_.c_str());
  }
  void TearDown() override {
    std::error_code ec;
    // The error code overload does not throw, so a failed clean-up does not fail the test.
    fs::remove_all(root_, ec);
  }
  // Returns 0 when the settings file does not exist. An unchanged number shows that the file was
  // not replaced by a new one.
  ino_t inode() const {
    struct stat st{};
    return ::stat(app_config_path().c_str(), &st) == 0 ? st.st_ino : 0;
  }
  fs::path root_;
  corvane::testing::ScopedEnv config_home_{"XDG_CONFIG_HOME", nullptr};
  const fs::path vault_ = "/home/anna/Family";
};

TEST_F(PeopleMarksTest, DismissedPairsAreStoredInByteOrder) {
  ASSERT_TRUE(dismiss_duplicate_pair(vault_, "@I9@", "@I10@"));
  ASSERT_TRUE(dismiss_duplicate_pair(vault_, "@I10@", "@I9@"));
  ASSERT_TRUE(dismiss_duplicate_pair(vault_, "@I1@", "@I10@"));
  // Bytes decide, not numbers: "1" sorts before "9", and "0" before "@", so @I10@ comes before
  // both @I9@ and @I1@. The first two calls thus store the same pair.
  EXPECT_EQ(load_app_config().archives.at(vault_key(vault_)).dismissed, (Pairs{{"@I10@", "@I9@"}, {"@I10@", "@I1@"}}));

  ASSERT_TRUE(store_vault_founder(vault_, "@I1@"));
  // Clears only the pairs; the founder set just before must survive.
  ASSERT_TRUE(restore_dismissed_duplicates(vault_));
  ArchiveMarks m = load_app_config().archives.at(vault_key(vault_));
  EXPECT_TRUE(m.dismissed.empty());
  EXPECT_EQ(m.founder, std::optional<std::string>("@I1@"));
}

TEST_F(PeopleMarksTest, LastPersonIsWrittenOnlyWhenItChanges) {
  ASSERT_TRUE(remember_last_person(vault_, "@I4@"));
  ino_t before = inode();
  // Rules out a missing file, for which the comparison below would pass as 0 against 0.
  ASSERT_NE(before, 0u);
  ASSERT_TRUE(remember_last_person(vault_, "@I4@"));
  EXPECT_EQ(inode(), before);
  ASSERT_TRUE(remember_last_person(vault_, "@I5@"));
  EXPECT_EQ(load_app_config().archives.at(vault_key(vault_)).last_person, std::optional<std::string>("@I5@"));
}

TEST_F(PeopleMarksTest, ClearedEntriesAreWrittenOnceThenDroppedAndRewritesForgetTheVault) {
  ASSERT_TRUE(store_vault_founder(vault_, std::nullopt));
  // Written as an empty section at this save...
  EXPECT_TRUE(fs::exists(app_config_path()));
  // ...and dropped by the next load.
  EXPECT_TRUE(load_app_config().archives.empty());

  ASSERT_TRUE(store_vault_founder(vault_, "@I2@"));
  ASSERT_TRUE(dismiss_duplicate_pair(vault_, "@I2@", "@I3@"));
  ASSERT_TRUE(forget_vault_people_settings(vault_));
  EXPECT_TRUE(load_app_config().archives.empty());
  // Forgetting a vault that has no entry counts as success.
  ASSERT_TRUE(forget_vault_people_settings("/never/seen"));
}

}  // namespace

}  // namespace people_marks_test
