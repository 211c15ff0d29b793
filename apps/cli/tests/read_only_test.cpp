// The writing commands on an archive, or its Persons folder, on a
// read-only disk: refused with a message that says what could not be
// written, and nothing changed, counters.toml included. The tests run as
// root, whom a file's mode does not stop, so the folder is made read-only
// the way a read-only disk is: bound over itself read-only in a user and
// mount namespace of the command's own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fmt/format.h>

#include "cli_run.hpp"
#include "platform/process.hpp"

namespace corvane::testing::read_only_test {
namespace {

platform::ProcessOutput shell(const CliHome& home, const std::string& script) {
  platform::ProcessOptions options;
  options.cwd = home.dir;
  options.env = {{"HOME", home.dir.string()},
                 {"XDG_CONFIG_HOME", home.config.string()},
                 {"GIT_AUTHOR_NAME", "T"},
                 {"GIT_AUTHOR_EMAIL", "t@example.org"},
                 {"GIT_COMMITTER_NAME", "T"},
                 {"GIT_COMMITTER_EMAIL", "t@example.org"},
                 {"GIT_CONFIG_GLOBAL", "/dev/null"},
                 {"PATH", "/usr/local/bin:/usr/bin:/bin"}};
  auto out = platform::run_process("sh", {"-c", script}, options);
  EXPECT_TRUE(out.has_value());
  return out ? *out : platform::ProcessOutput{};
}

// `command` run with `folder` bound over itself read-only (the script in a
// file: the command has quotes of its own).
platform::ProcessOutput read_only_run(const CliHome& home, const std::string& folder, const std::string& command) {
  spit(home.dir / "read-only.sh",
       fmt::format("mount --bind '{0}' '{0}' && mount -o remount,bind,ro '{0}' || exit 90\n{1}\n", folder, command));
  return shell(home, "unshare -rm sh '" + (home.dir / "read-only.sh").string() + "'");
}

// Every file of the vault but git's own, by path and bytes.
std::string vault_digest_script(const std::string& vault) {
  return fmt::format(
      "(cd \"{}\" && find . -path ./.git -prune -o -type f -print | LC_ALL=C sort | while read f; do echo \"$f\"; "
      "cat \"$f\"; done | sha256sum | cut -c1-64)",
      vault);
}

TEST(CliReadOnlyDisk, AWritingCommandOnAReadOnlyArchiveOrPersonsFolderIsRefusedSayingWhatAndChangesNothing) {
  CliHome home;
  // A path from the root: the working folder was entered before the mount.
  if (read_only_run(home, home.dir.string(), "touch '" + (home.dir / "probe").string() + "' 2>&1 | grep -q Read-only && echo yes")
          .stdout_text != "yes\n")
    GTEST_SKIP() << "no user namespace to mount a read-only folder in";
  const std::string tool = CORVANE_VAULT_TOOL_PROGRAM;
  const fs::path base = home.dir / "base";
  fs::copy(source_dir() / "examples/vault", base, fs::copy_options::recursive);
  ASSERT_EQ(shell(home, fmt::format("git -C '{0}' init -q && git -C '{0}' add -A && git -C '{0}' commit -q -m base && "
                                    "'{1}' export '{0}' own.ged --keep-living >/dev/null",
                                    base.string(), tool))
                .exit_code,
            0);
  // The vault's own export and one person more: a merge that makes a note.
  std::string ged = slurp(home.dir / "own.ged");
  const auto trailer = ged.rfind("0 TRLR");
  ASSERT_NE(trailer, std::string::npos);
  ged.insert(trailer, "0 @I900@ INDI\n1 NAME Added /Person/\n1 SEX F\n1 OCCU weaver\n");
  spit(home.dir / "one.ged", ged);

  struct Case {
    const char* name;
    const char* folder;   // made read-only, in the vault
    const char* command;  // {tool}, {vault}, {home}
    std::vector<std::string> said;
    std::vector<std::string> not_said;
  };
  const std::string archive_said = "cannot be written: the disk or folder it is on is read-only";
  const std::vector<std::string> raw = {"Read-only file system", "pass lock", "pass journal"};
  const Case cases[] = {
      {"merge-duplicate, Persons read-only", "Persons", "'{tool}' merge-duplicate '{vault}' I29 I30",
       {"Persons/I30.md"}, {}},
      {"import --merge, Persons read-only", "Persons", "'{tool}' import '{home}/one.ged' '{vault}' --merge",
       {"Persons/I900.md"}, {}},
      {"merge-duplicate, archive read-only", ".", "'{tool}' merge-duplicate '{vault}' I29 I30", {archive_said}, raw},
      {"import --merge, archive read-only", ".", "'{tool}' import '{home}/one.ged' '{vault}' --merge",
       {archive_said}, raw},
      {"rewrite, archive read-only", ".", "'{tool}' rewrite '{vault}'", {archive_said}, raw},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path vault = home.dir / fmt::format("v{}", n++);
    ASSERT_EQ(shell(home, fmt::format("git clone -q '{}' '{}'", base.string(), vault.string())).exit_code, 0);
    const std::string counters = slurp(vault / "counters.toml");
    const std::string before = shell(home, vault_digest_script(vault.string())).stdout_text;
    const std::string command =
        fmt::format(fmt::runtime(c.command), fmt::arg("tool", tool), fmt::arg("vault", vault.string()),
                    fmt::arg("home", home.dir.string()));
    const auto out = read_only_run(home, (vault / c.folder).lexically_normal().string(), command);
    const std::string said = out.stdout_text + out.stderr_text;
    EXPECT_EQ(out.exit_code, 1) << said;
    for (const std::string& part : c.said) EXPECT_NE(said.find(part), std::string::npos) << part << "\n" << said;
    for (const std::string& part : c.not_said) EXPECT_EQ(said.find(part), std::string::npos) << part << "\n" << said;
    EXPECT_EQ(slurp(vault / "counters.toml"), counters) << said;
    EXPECT_EQ(shell(home, vault_digest_script(vault.string())).stdout_text, before) << said;
    EXPECT_EQ(shell(home, fmt::format("git -C '{}' status --porcelain", vault.string())).stdout_text, "") << said;
  }
}

}  // namespace
}  // namespace corvane::testing::read_only_test
