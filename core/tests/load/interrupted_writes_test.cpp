#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>

#include <fmt/format.h>
#include <zip.h>

#include "files.hpp"
#include "load/vault_load.hpp"
#include "vault/backup.hpp"
#include "vault_test_support.hpp"

namespace interrupted_writes_test {

namespace {

using namespace corvane;
using namespace corvane::testing_vault;

// Runs the atomic write of `target` in a child process that a file-size
// limit kills in the middle of writing, as a crash or a kill would: its
// temporary file is left behind. Gives the child's id.
pid_t killed_writer(const fs::path& target) {
  pid_t pid = ::fork();
  if (pid == 0) {
    rlimit no_core{0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
    rlimit small{};
    ::getrlimit(RLIMIT_FSIZE, &small);
    small.rlim_cur = 4096;
    ::setrlimit(RLIMIT_FSIZE, &small);
    ::signal(SIGXFSZ, SIG_DFL);
    (void)write_file_atomically(target, std::string(100000, 'x'));
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << target;
  return pid;
}

std::set<std::string> files_under(const fs::path& root) {
  std::set<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) out.insert(e.path().lexically_relative(root).generic_string());
  return out;
}

std::set<std::string> zip_names(const fs::path& zip_file) {
  std::set<std::string> out;
  int err = 0;
  zip_t* za = zip_open(zip_file.c_str(), ZIP_RDONLY, &err);
  EXPECT_NE(za, nullptr);
  if (!za) return out;
  for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) out.insert(zip_get_name(za, static_cast<zip_uint64_t>(i), 0));
  zip_discard(za);
  return out;
}

// Writes killed before their rename leave temporary files; backups never
// hold them, and opening the vault removes those whose writer is gone.
TEST(InterruptedWrites, TemporaryFilesStayOutOfBackupsAndGoWhenTheVaultIsOpened) {
  TempDir dir;
  const fs::path vault = dir.path() / "vault";
  write_file(vault / "Persons" / "Jan.md", "---\ntype: person\nid: \"@I1@\"\nname: Jan\n---\n");
  write_file(vault / "Media" / "scan.jpg", "scan");
  write_file(vault / "counters.toml", "[counters]\n");
  for (const fs::path& target : {vault / "Persons" / "Jan.md", vault / "counters.toml", vault / "Media" / "scan.jpg"})
    killed_writer(target);
  std::set<std::string> left_behind;
  for (const auto& name : files_under(vault))
    if (name.ends_with(".tmp")) left_behind.insert(name);
  ASSERT_EQ(left_behind.size(), 3u);
  // A new file killed while written leaves nothing where the system writes
  // it unnamed first, and else a temporary file as above.
  killed_writer(vault / "Persons" / "Ewa.md");
  EXPECT_FALSE(fs::exists(vault / "Persons" / "Ewa.md"));
  for (const auto& name : files_under(vault))
    if (name.ends_with(".tmp")) left_behind.insert(name);
  EXPECT_LE(left_behind.size(), 4u);

  // A write of this running process, and files that only look alike: the
  // user's own.
  const std::string live = fmt::format("Persons/Ewa.md.{}.0a1b2c3d7.tmp", ::getpid());
  const std::set<std::string> lookalikes = {"notes.tmp", "Persons/Jan.md.tmp", "Persons/Jan.md.123.tmp",
                                            "Persons/Jan.md.123.zzzzzzzz1.tmp", "Persons/.12.0a1b2c3d7.tmp"};
  write_file(vault / live, "in progress");
  for (const auto& name : lookalikes) write_file(vault / name, "mine");

  auto backup = write_vault_backup(vault, "v", dir.path() / "backups", 10);
  ASSERT_TRUE(backup) << backup.error().text();
  std::set<std::string> expected_in_backup = {"Persons/Jan.md", "Media/scan.jpg", "counters.toml"};
  expected_in_backup.insert(lookalikes.begin(), lookalikes.end());
  EXPECT_EQ(zip_names(backup->path), expected_in_backup);

  ASSERT_TRUE(read_family_tree(vault));
  std::set<std::string> after = files_under(vault);
  for (const auto& name : left_behind) EXPECT_FALSE(after.contains(name)) << name;
  EXPECT_TRUE(after.contains(live));
  for (const auto& name : lookalikes) EXPECT_TRUE(after.contains(name)) << name;
  EXPECT_EQ(read_file(vault / "Persons" / "Jan.md"), "---\ntype: person\nid: \"@I1@\"\nname: Jan\n---\n");
}

TEST(InterruptedWrites, OwnTemporaryNamesAreKnownByTheirForm) {
  const fs::path made = atomic_temp_path("/v/Persons/Jan.md");
  EXPECT_EQ(own_temp_file_writer(made.filename().string()), static_cast<long>(::getpid()));
  EXPECT_TRUE(made.filename().string().starts_with("Jan.md."));
  struct Case {
    const char* name;
    std::optional<long> writer;
  };
  const Case cases[] = {
      {"Jan.md.4242.0a1b2c3d0.tmp", 4242},
      {"counters.toml.7.ffffffff123.tmp", 7},
      {"Jan.md.4242.0a1b2c3d.tmp", std::nullopt},   // no counter after the salt
      {"Jan.md.4242.0A1B2C3D0.tmp", std::nullopt},  // the salt is lower-case hex
      {"Jan.md.4242.0a1b2c3dx.tmp", std::nullopt},
      {"Jan.md.4242.tmp", std::nullopt},
      {"Jan.md.0.0a1b2c3d0.tmp", std::nullopt},
      {"Jan.md.042.0a1b2c3d0.tmp", std::nullopt},
      {"Jan.md.-5.0a1b2c3d0.tmp", std::nullopt},
      {".4242.0a1b2c3d0.tmp", std::nullopt},  // no target name
      {"Jan.md.4242.0a1b2c3d0.tmp.bak", std::nullopt},
      {"Jan.md.4242.0a1b2c3d0", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(own_temp_file_writer(c.name), c.writer) << c.name;
}

}  // namespace

}  // namespace interrupted_writes_test
