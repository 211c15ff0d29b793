/*
 * Runs the exit steps against a real git repository and a real config file inside a scratch
 * folder. The fixture points HOME there, so loading and saving the config stays away from the
 * user's own. A test saves a config, edits or ages the vault's files and calls a step, then judges
 * it by the git log, the reloaded config and the zip files in "copies".
 */
#include "shutdown.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "config/settings_file.hpp"
#include "config/vault_list.hpp"
#include "git_test_support.hpp"
#include "logging.hpp"
#include "test_support.hpp"
#include "vault/git.hpp"

namespace corvane::desktop {
namespace {

namespace fs = std::filesystem;
using testing_git::put;
using testing_git::raw_git;

constexpr std::uint64_t kDay = 86'400;

class ShutdownTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = testing_git::fresh_dir("shutdown");
    home_.set(root_.c_str());
    vault_ = root_ / "vault";
    put(vault_ / "Persons" / "Anna.md", "---\nname: Anna\n---\n");
    // A fatal failure in SetUp() skips the test body, so no test runs without a repository. The
    // commit below is the one that later counts start from.
    ASSERT_TRUE(ensure_git_repo(vault_));
    raw_git(vault_, {"add", "-A"});
    raw_git(vault_, {"commit", "-q", "-m", "start"});
  }
  void TearDown() override {
    // With an error code, a failed clean-up does not throw out of the fixture.
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  // The last field is the time of the last backup; nullopt means there has been none.
  VaultEntry entry(std::string id = "family") const { return {std::move(id), "Family", vault_, false, std::nullopt}; }
  void save(const AppConfig& config) const { ASSERT_TRUE(save_app_config(config)); }
  // Git's closing newline is kept, so expected subjects end in \n.
  std::string last_subject() const { return raw_git(vault_, {"log", "-1", "--format=%s"}); }
  int commit_count() const { return std::stoi(raw_git(vault_, {"rev-list", "--count", "HEAD"})); }
  // A folder that does not exist gives an empty list: with the error code the iterator starts at
  // its end instead of throwing.
  std::vector<std::string> copies() const {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto& e : fs::directory_iterator(root_ / "copies", ec)) out.push_back(e.path().filename().string());
    return out;
  }
  // Every file of the vault (outside .git) last written `age` seconds ago.
  void age_files(std::uint64_t now, std::uint64_t age) const {
    // File times use their own clock, so the Unix time has to be converted before it can be
    // written.
    auto when = std::chrono::file_clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(now - age)));
    for (auto& e : fs::recursive_directory_iterator(vault_))
      if (e.is_regular_file() && e.path().string().find("/.git/") == std::string::npos) fs::last_write_time(e.path(), when);
  }

  testing::IsolatedGitConfig git_config_;
  testing::ScopedEnv xdg_{"XDG_CONFIG_HOME", nullptr};
  testing::ScopedEnv home_{"HOME", nullptr};
  fs::path root_, vault_;
};

TEST_F(ShutdownTest, AutosaveCommitsAnEditWithTheNextVersionAndStoresIt) {
  AppConfig config;
  config.vaults = {entry()};
  save(config);
  put(vault_ / "Persons" / "Anna.md", "---\nname: Anna Maria\n---\n");
  autosave_on_exit();
  // No version is stored yet, so the step counts up from 1.0.0. The second edit then starts from
  // the stored 1.0.1.
  EXPECT_EQ(last_subject(), "Autosave on exit (1.0.1)\n");
  EXPECT_EQ(load_app_config().snapshot_version, "1.0.1");

  put(vault_ / "Persons" / "Anna.md", "---\nname: Anna Maria Nowak\n---\n");
  autosave_on_exit();
  EXPECT_EQ(last_subject(), "Autosave on exit (1.0.2)\n");
  EXPECT_EQ(load_app_config().snapshot_version, "1.0.2");

  // Nothing changed: no commit, the version stays.
  const int before = commit_count();
  autosave_on_exit();
  EXPECT_EQ(commit_count(), before);
  EXPECT_EQ(load_app_config().snapshot_version, "1.0.2");
}

TEST_F(ShutdownTest, AutosaveOffOrWithoutGitChangesNothing) {
  AppConfig config;
  config.vaults = {entry()};
  config.autocommit = false;
  config.snapshot_version = "2.3.4";
  save(config);
  put(vault_ / "Persons" / "Anna.md", "edited\n");
  autosave_on_exit();
  EXPECT_EQ(commit_count(), 1);

  config.autocommit = true;
  save(config);
  {
    // Git cannot be found through this PATH. The guard lives only inside the braces, so
    // commit_count() below runs with the usual PATH again.
    testing::ScopedEnv no_git("PATH", (root_ / "empty").c_str());
    log::Capture capture;
    autosave_on_exit();
    EXPECT_EQ(capture.count(log::Level::Warn, "git (autosave on exit) did not complete: git not found on PATH"), 1u);
  }
  EXPECT_EQ(commit_count(), 1);
  // A commit that fails returns before the config update, so the version is not used up.
  EXPECT_EQ(load_app_config().snapshot_version, "2.3.4");
}

TEST_F(ShutdownTest, BackupIsWrittenWhenDue) {
  const std::uint64_t now = unix_seconds_now();
  struct Case {
    const char* what;
    std::optional<std::uint64_t> last_age_days;  // none: never backed up
    std::uint32_t every_days, nag_after_days;
    bool changed;
    bool written;
  };
  // A backup is due once the age reaches the smaller of the two day limits, so 5 days is enough
  // with 30 and 5. An unchanged vault is skipped even when its interval has passed.
  const Case cases[] = {
      {"three days of seven", 3, 7, 14, true, false},
      {"seven days of seven", 7, 7, 14, true, true},
      {"the reminder's five days come first", 5, 30, 5, true, true},
      {"a day old, nothing changed", 1, 1, 14, false, false},
      {"never backed up", std::nullopt, 1, 14, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears what the previous case wrote, since each case expects exactly one zip or none.
    fs::remove_all(root_ / "copies");
    AppConfig config;
    VaultEntry e = entry();
    if (c.last_age_days) e.last_backup_at = now - *c.last_age_days * kDay;
    config.vaults = {e};
    config.backup = BackupConfig{root_ / "copies", c.every_days, std::nullopt, c.nag_after_days};
    save(config);
    // A changed vault has files dated now. An unchanged one has files a day older than its backup:
    // with a backup 1 day old they are dated 2 days back.
    age_files(now, c.changed ? 0 : (c.last_age_days.value_or(0) + 1) * kDay);
    backup_on_exit(now);
    const std::vector<std::string> written = copies();
    EXPECT_EQ(written.size(), c.written ? 1u : 0u);
    const auto stored = load_app_config().vaults.front().last_backup_at;
    if (c.written) {
      ASSERT_EQ(written.size(), 1u);
      ASSERT_TRUE(stored);
      // The zip's name and the config must carry the same time, the one returned by the backup
      // writer.
      EXPECT_EQ(written.front(), "family-" + std::to_string(*stored) + ".zip");
    } else {
      EXPECT_EQ(stored, e.last_backup_at);
    }
  }
}

TEST_F(ShutdownTest, AnEmptyVaultIsNotBackedUpAndOnlyTheFirstOfTwoIdsIsStamped) {
  const std::uint64_t now = unix_seconds_now();
  // With the note and .gitignore gone, no file is left outside .git to back up.
  fs::remove(vault_ / "Persons" / "Anna.md");
  fs::remove(vault_ / ".gitignore");
  AppConfig config;
  // Both entries share the id "family", so the stamp, which is looked up by id, must stop at the
  // first match.
  config.vaults = {entry(), entry()};
  config.vaults[1].path = root_ / "elsewhere";
  config.backup = BackupConfig{root_ / "copies", std::nullopt, std::nullopt, std::nullopt};
  save(config);
  backup_on_exit(now);
  EXPECT_TRUE(copies().empty());

  put(vault_ / "Persons" / "Jan.md", "---\nname: Jan\n---\n");
  backup_on_exit(now);
  ASSERT_EQ(copies().size(), 1u);
  const auto vaults = load_app_config().vaults;
  ASSERT_EQ(vaults.size(), 2u);
  EXPECT_TRUE(vaults[0].last_backup_at.has_value());
  EXPECT_FALSE(vaults[1].last_backup_at.has_value());
}

// Takes the early returns of backup_on_exit() in turn: no backup settings, settings without a
// folder, and a folder but no vault.
TEST_F(ShutdownTest, NoBackupFolderOrNoVaultMeansNoBackup) {
  AppConfig config;
  config.vaults = {entry()};
  save(config);
  backup_on_exit(unix_seconds_now());
  config.backup = BackupConfig{};
  save(config);
  backup_on_exit(unix_seconds_now());
  config.vaults.clear();
  config.backup = BackupConfig{root_ / "copies", std::nullopt, std::nullopt, std::nullopt};
  save(config);
  backup_on_exit(unix_seconds_now());
  EXPECT_FALSE(fs::exists(root_ / "copies"));
}

}  // namespace
}  // namespace corvane::desktop
