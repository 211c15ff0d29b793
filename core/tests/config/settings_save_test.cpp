// Saving settings over a broken file, into a folder that refuses writes, and
// while the writer is killed: config.toml always parses, and no version of
// the user's file is lost.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <set>

#include "config/settings_file.hpp"
#include "config/settings_reader.hpp"
#include "test_support.hpp"

namespace settings_save_test {

namespace fs = std::filesystem;
using corvane::save_app_config_to;
using corvane::update_app_config_at;

// Gives an empty string when the file cannot be opened.
std::string slurp_settings_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the file directly, without the program's own save, to stand for an edit made from
// outside.
void put_settings_bytes(const fs::path& p, std::string_view bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

// Every file of the folder whose name starts with "config.toml.bad".
std::multiset<std::string> kept_bad_copies(const fs::path& folder) {
  // Collects contents and not names, so the tests do not depend on how the copies are numbered; a
  // multiset also keeps identical copies apart.
  std::multiset<std::string> out;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename().string().starts_with("config.toml.bad")) out.insert(slurp_settings_bytes(e.path()));
  return out;
}

// Passes its path straight to the calls that take one, so no environment variable is involved.
// SetUp creates only root_; the folder of file_ appears with the first write.
class SettingsSaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    root_ = fs::temp_directory_path() / ("corvane-settings-save-" + std::to_string(::getpid()) + "-" +
                                         std::to_string(rd()));
    fs::create_directories(root_);
    file_ = root_ / "corvane" / "config.toml";
  }
  void TearDown() override {
    std::error_code ec;
    // One test takes away the write permission, and without it the files inside could not be
    // deleted. The error code also covers a folder that was not created.
    fs::permissions(root_ / "corvane", fs::perms::owner_all, ec);
    fs::remove_all(root_, ec);
  }
  fs::path root_;
  fs::path file_;
};

TEST_F(SettingsSaveTest, EachBrokenVersionSurvivesAsideAndTheNewFileHoldsTheChange) {
  const std::string first = "[[vaults]]\nid = \"a\"\nname = \"A\"\n";  // no path: does not parse
  const std::string second = "keybindings = [\"a\"]\n";
  put_settings_bytes(file_, first);
  ASSERT_TRUE(update_app_config_at(file_, [](corvane::AppConfig& c) { c.site_tree_gens = 1; }));
  put_settings_bytes(file_, second);
  ASSERT_TRUE(update_app_config_at(file_, [](corvane::AppConfig& c) { c.site_tree_gens = 3; }));

  // Both versions have to be present, but further copies would be accepted, as only membership is
  // checked.
  const auto kept = kept_bad_copies(file_.parent_path());
  EXPECT_TRUE(kept.contains(first));
  EXPECT_TRUE(kept.contains(second));
  auto now = corvane::deserialize_app_config(slurp_settings_bytes(file_));
  ASSERT_TRUE(now) << now.error().message;
  EXPECT_EQ(now->site_tree_gens, 3u);
}

TEST_F(SettingsSaveTest, AFolderThatRefusesWritesFailsTheSaveAndLeavesTheFileAlone) {
  // Permission bits do not hold root back, so the save would succeed and the test would prove
  // nothing.
  if (::geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
  ASSERT_TRUE(update_app_config_at(file_, [](corvane::AppConfig& c) { c.site_tree_gens = 1; }));
  const std::string before = slurp_settings_bytes(file_);
  // Read and execute still allow the file to be listed and opened, but no entry can be created or
  // renamed in the folder. The update can load the settings and has to fail at writing.
  fs::permissions(file_.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);

  const auto saved = update_app_config_at(file_, [](corvane::AppConfig& c) { c.site_tree_gens = 2; });
  EXPECT_FALSE(saved);
  EXPECT_EQ(slurp_settings_bytes(file_), before);
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(file_.parent_path())) ++files;
  EXPECT_EQ(files, 1u);  // no temporary file
}

// A child saves in a loop and is killed at a random moment, again and
// again: the file is always whole, and always one of the two versions.
TEST_F(SettingsSaveTest, AWriterKilledAtAnyPointLeavesTheOldOrTheNewSettings) {
  // The two versions differ in a number and in length, as only the new one has a language, so a
  // mixture or a cut-off file would equal neither.
  corvane::AppConfig old_config;
  old_config.site_tree_gens = 1;
  corvane::AppConfig new_config;
  new_config.site_tree_gens = 2;
  new_config.language = "pl";
  // Gives the first round a whole file to find, even if the child is killed before it has saved
  // anything.
  ASSERT_TRUE(save_app_config_to(file_, old_config));
  // The fixed seed repeats the same delays in each run; the point where the kill lands still
  // varies with scheduling.
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The loop has no exit, so the child cannot fall through into the parent's checks. It starts
      // with new_config at i = 0 and then alternates.
      for (int i = 0;; ++i) (void)save_app_config_to(file_, i % 2 ? old_config : new_config);
    }
    ::usleep(std::uniform_int_distribution<int>(0, 3000)(random));
    ::kill(child, SIGKILL);
    // Waiting makes sure the child has ended before the file is read, and leaves no zombie process
    // behind after each round.
    int status = 0;
    ::waitpid(child, &status, 0);
    auto read = corvane::deserialize_app_config(slurp_settings_bytes(file_));
    ASSERT_TRUE(read) << "round " << round << ": " << read.error().message;
    EXPECT_TRUE(*read == old_config || *read == new_config) << "round " << round;
  }
}

}  // namespace settings_save_test
