// The pass lock's and journals' files can come with a copied vault as
// anything: a link, a folder, a pipe. Whatever it is, no pass goes through
// it or runs beside it, and a look at the lock never waits.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <string>

#include "platform/pass_owner.hpp"
#include "test_support.hpp"
#include "vault/journal.hpp"

namespace corvane::testing::pass_lock_file_test {
namespace {

// What stands at the lock's or a journal's name is someone else's: the
// pass is refused, naming it, and it is neither followed nor taken away.
TEST(PassLockFile, ALockOrJournalThatIsNoPlainFileRefusesThePassAndStays) {
  auto lock = [](const fs::path& vault) { return pass_lock_path(vault); };
  auto journal = [](const fs::path& vault) { return pass_journal_path(vault); };
  // This path and the counters path are spelled out, so a change of either name on disk shows up
  // as a failing row.
  auto older = [](const fs::path& vault) { return vault / ".corvane-backup" / "pass-journal"; };
  auto counters = [](const fs::path& vault) { return vault / "counters.toml"; };
  auto link_out = [](const fs::path& at, const fs::path& outside) { fs::create_symlink(outside / "victim.txt", at); };
  // A dangling link is a case of its own: a plain exists() follows it and reports that nothing is
  // there.
  auto link_nowhere = [](const fs::path& at, const fs::path&) { fs::create_symlink("/nonexistent/nowhere", at); };
  // ASSERT_EQ leaves only this lambda when mkfifo fails; the row's later checks still run.
  auto pipe = [](const fs::path& at, const fs::path&) { ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0); };
  // The folder is never empty, so there is content of someone else's to lose if the pass cleared
  // the name for itself.
  auto folder = [](const fs::path& at, const fs::path&) { spit(at / "someone's.txt", "theirs"); };
  struct Row {
    const char* name;
    std::function<fs::path(const fs::path&)> where;
    std::function<void(const fs::path& at, const fs::path& outside)> plant;
    // The type expected at the name itself after the refusal, without following a link.
    fs::file_type stays;
    const char* said;
  };
  const Row rows[] = {
      {"lock: a link to nowhere", lock, link_nowhere, fs::file_type::symlink, "is a link where the archive's pass lock"},
      {"lock: a link to a file outside", lock, link_out, fs::file_type::symlink, "is a link where"},
      {"lock: a pipe", lock, pipe, fs::file_type::fifo, "is a pipe where the archive's pass lock"},
      {"lock: a folder", lock, folder, fs::file_type::directory, "is a folder where the archive's pass lock"},
      {"journal: a link to a file outside", journal, link_out, fs::file_type::symlink,
       "is a link where the archive's pass journal"},
      {"journal: a pipe", journal, pipe, fs::file_type::fifo, "is a pipe where the archive's pass journal"},
      {"journal: a folder", journal, folder, fs::file_type::directory, "is a folder where the archive's pass journal"},
      {"older journal: a link", older, link_out, fs::file_type::symlink, "is a link where the archive's pass journal"},
      {"older journal: a pipe", older, pipe, fs::file_type::fifo, "is a pipe where"},
      {"older journal: a folder", older, folder, fs::file_type::directory, "is a folder where"},
      {"counters: a link to a file outside", counters, link_out, fs::file_type::symlink,
       "is a link where the archive's record counters"},
      {"counters: a pipe", counters, pipe, fs::file_type::fifo, "is a pipe where the archive's record counters"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row gets its own folder, because what a row plants is meant to survive the refused pass
    // and would otherwise block the next one.
    const fs::path dir = fresh_test_dir("pass-lock-file");
    const fs::path vault = dir / "vault";
    spit(dir / "outside/victim.txt", "keep me");
    const fs::path at = row.where(vault);
    // Only the parent is made here: mkfifo and create_symlink need it to exist, and both fail if
    // the name itself is already taken.
    fs::create_directories(at.parent_path());
    row.plant(at, dir / "outside");

    // The lock is refused for a bad journal or counters file too, even though the lock's own name
    // is free in those rows.
    auto held = PassLock::take(vault);
    ASSERT_FALSE(held.has_value());
    EXPECT_NE(held.error().message.find(row.said), std::string::npos) << held.error().message;
    EXPECT_NE(held.error().message.find(at.filename().string()), std::string::npos) << held.error().message;
    PassJournal plan;
    plan.pass = "merge";
    // Starting a journaled pass directly must be refused as well, not just taking the lock
    // beforehand.
    auto begun = JournaledPass::begin(vault, plan);
    EXPECT_FALSE(begun.has_value());
    // symlink_status looks at the link itself. status would report a regular file for the link to
    // victim.txt and nothing at all for the dangling one.
    EXPECT_EQ(fs::symlink_status(at).type(), row.stays);
    EXPECT_EQ(slurp(dir / "outside/victim.txt"), "keep me");
    // When something other than the lock was in the way, the refused pass must not leave a lock
    // file behind. The inner symlink_status makes even a dangling link count as present.
    if (at != pass_lock_path(vault)) {
      EXPECT_FALSE(fs::exists(fs::symlink_status(pass_lock_path(vault))));
    }
  }
}

TEST(PassLockFile, AFolderWhereTheLockBelongsRefusesThePassNamingIt) {
  const fs::path vault = fresh_test_dir("pass-lock-folder") / "vault";
  spit(pass_lock_path(vault) / "someone's.txt", "theirs");
  auto held = PassLock::take(vault);
  ASSERT_FALSE(held.has_value());
  EXPECT_NE(held.error().message.find("pass-journal.lock"), std::string::npos) << held.error().message;
  EXPECT_NE(held.error().message.find("is a folder"), std::string::npos) << held.error().message;
  // The rows above check only that a folder still stands; this checks that its content survived
  // too.
  EXPECT_EQ(slurp(pass_lock_path(vault) / "someone's.txt"), "theirs");
}

// The window asks on every tick whether a pass runs: a pipe at the lock's
// name answers at once.
TEST(PassLockFile, ALookAtALockThatIsAPipeDoesNotWait) {
  const fs::path vault = fresh_test_dir("pass-lock-pipe") / "vault";
  fs::create_directories(pass_lock_path(vault).parent_path());
  // No process opens the other end. A blocking open for reading would wait for a writer, so a look
  // that waits makes this test hang instead of failing an expectation.
  ASSERT_EQ(::mkfifo(pass_lock_path(vault).c_str(), 0644), 0);
  EXPECT_FALSE(vault_pass_running(vault));
  EXPECT_FALSE(vault_pass_running_elsewhere(vault));
}

TEST(PassLockFile, ASafetyNetFolderThatIsALinkRefusesThePassAndNothingIsWrittenThrough) {
  const fs::path dir = fresh_test_dir("pass-lock-net");
  const fs::path vault = dir / "vault";
  fs::create_directories(vault);
  fs::create_directories(dir / "outside/net");
  // The target is relative to the folder that holds the link, so from inside the vault it leads to
  // dir/outside/net. That folder exists, which means a lock file opened through the link really
  // would be created there; the empty listing at the end rules that out.
  fs::create_directory_symlink("../outside/net", pass_lock_path(vault).parent_path());
  auto held = PassLock::take(vault);
  ASSERT_FALSE(held.has_value());
  EXPECT_NE(held.error().message.find("is a link or not a folder"), std::string::npos) << held.error().message;
  EXPECT_TRUE(fs::is_empty(dir / "outside/net"));
}

}  // namespace
}  // namespace corvane::testing::pass_lock_file_test
