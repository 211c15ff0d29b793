// The pass lock's file can come with a cloned vault as anything: a link, a
// folder, a pipe. Whatever it is, two passes never run side by side, and a
// look at the lock never waits.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <string>

#include "platform/pass_owner.hpp"
#include "test_support.hpp"
#include "vault/journal.hpp"

namespace corvane::testing::pass_lock_file_test {
namespace {

struct Case {
  const char* name;
  std::function<void(const fs::path& lock, const fs::path& outside)> plant;
};

TEST(PassLockFile, ALockFileThatIsNoPlainFileStillKeepsASecondPassOut) {
  const Case cases[] = {
      {"a link to nowhere", [](const fs::path& lock, const fs::path&) { fs::create_symlink("/nonexistent/nowhere", lock); }},
      {"a link to a file outside",
       [](const fs::path& lock, const fs::path& outside) { fs::create_symlink(outside / "victim.txt", lock); }},
      {"a pipe", [](const fs::path& lock, const fs::path&) { ASSERT_EQ(::mkfifo(lock.c_str(), 0644), 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = fresh_test_dir("pass-lock-file");
    const fs::path vault = dir / "vault";
    spit(dir / "outside/victim.txt", "keep me");
    fs::create_directories(pass_lock_path(vault).parent_path());
    c.plant(pass_lock_path(vault), dir / "outside");

    auto held = PassLock::take(vault);
    ASSERT_TRUE(held.has_value()) << held.error().message;
    // A second descriptor, as another process would open it, is kept out.
    std::optional<platform::HeldLock> second;
    EXPECT_EQ(platform::HeldLock::try_take(pass_lock_path(vault), second), platform::HeldLock::Take::HeldElsewhere);
    EXPECT_TRUE(platform::HeldLock::held(pass_lock_path(vault)));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(pass_lock_path(vault))));
    EXPECT_EQ(slurp(dir / "outside/victim.txt"), "keep me");
  }
}

TEST(PassLockFile, AFolderWhereTheLockBelongsRefusesThePassNamingIt) {
  const fs::path vault = fresh_test_dir("pass-lock-folder") / "vault";
  spit(pass_lock_path(vault) / "someone's.txt", "theirs");
  auto held = PassLock::take(vault);
  ASSERT_FALSE(held.has_value());
  EXPECT_NE(held.error().message.find("pass-journal.lock"), std::string::npos) << held.error().message;
  EXPECT_NE(held.error().message.find("is a folder"), std::string::npos) << held.error().message;
  EXPECT_EQ(slurp(pass_lock_path(vault) / "someone's.txt"), "theirs");
}

// The window asks on every tick whether a pass runs: a pipe at the lock's
// name answers at once.
TEST(PassLockFile, ALookAtALockThatIsAPipeDoesNotWait) {
  const fs::path vault = fresh_test_dir("pass-lock-pipe") / "vault";
  fs::create_directories(pass_lock_path(vault).parent_path());
  ASSERT_EQ(::mkfifo(pass_lock_path(vault).c_str(), 0644), 0);
  EXPECT_FALSE(vault_pass_running(vault));
  EXPECT_FALSE(vault_pass_running_elsewhere(vault));
}

TEST(PassLockFile, ASafetyNetFolderThatIsALinkRefusesThePassAndNothingIsWrittenThrough) {
  const fs::path dir = fresh_test_dir("pass-lock-net");
  const fs::path vault = dir / "vault";
  fs::create_directories(vault);
  fs::create_directories(dir / "outside/net");
  fs::create_directory_symlink("../outside/net", pass_lock_path(vault).parent_path());
  auto held = PassLock::take(vault);
  ASSERT_FALSE(held.has_value());
  EXPECT_NE(held.error().message.find("is a link or not a folder"), std::string::npos) << held.error().message;
  EXPECT_TRUE(fs::is_empty(dir / "outside/net"));
}

}  // namespace
}  // namespace corvane::testing::pass_lock_file_test
