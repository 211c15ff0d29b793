// A merge on a file system that runs out of room part way: the vault ends
// as it was before, or as the merge leaves it, or its journal and copies
// stay so that the next open, with room again, puts it back. The small file
// system is a tmpfs mounted in a user namespace of the test's own.
#include <gtest/gtest.h>

#include <string>

#include <fmt/format.h>

#include "cli_run.hpp"
#include "platform/process.hpp"

namespace corvane::testing::full_disk_test {
namespace {

std::string notes_digest_script(const std::string& vault) {
  // Every note and counters.toml, by path and bytes.
  return fmt::format(
      "(cd \"{}\" && find . -path ./.git -prune -o -path './.corvane-family-backup' -prune -o -type f "
      "\\( -name '*.md' -o -name counters.toml \\) -print | LC_ALL=C sort | while read f; do echo \"$f\"; cat \"$f\"; "
      "done | sha256sum | cut -c1-64)",
      vault);
}

platform::ProcessOutput sh(const CliHome& home, const std::string& script) {
  platform::ProcessOptions options;
  options.cwd = home.dir;
  options.env = {{"HOME", home.dir.string()},
                 {"XDG_CONFIG_HOME", home.config.string()},
                 {"GIT_AUTHOR_NAME", "T"},
                 {"GIT_AUTHOR_EMAIL", "t@example.org"},
                 {"GIT_COMMITTER_NAME", "T"},
                 {"GIT_COMMITTER_EMAIL", "t@example.org"},
                 {"PATH", "/usr/local/bin:/usr/bin:/bin"}};
  auto out = platform::run_process("sh", {"-c", script}, options);
  EXPECT_TRUE(out.has_value());
  return out ? *out : platform::ProcessOutput{};
}

TEST(CliFullDisk, AMergeThatRunsOutOfRoomEndsAsBeforeOrAfterOrIsPutBackAtTheNextOpen) {
  CliHome home;
  if (sh(home, "unshare -rm sh -c 'mount -t tmpfs -o size=1m tmpfs /tmp && echo yes'").stdout_text != "yes\n")
    GTEST_SKIP() << "no user namespace to mount a small file system in";
  const fs::path vault = home.copy_fixture_vault();
  const std::string tool = CORVANE_VAULT_TOOL_PROGRAM;
  // The vault's own export and one person more: a merge that rewrites a
  // few notes and makes one.
  ASSERT_EQ(sh(home, fmt::format("git -C '{0}' init -q && git -C '{0}' add -A && git -C '{0}' commit -q -m base && "
                                 "'{1}' export '{0}' own.ged --keep-living",
                                 vault.string(), tool))
                .exit_code,
            0);
  std::string ged = slurp(home.dir / "own.ged");
  const auto trailer = ged.rfind("0 TRLR");
  ASSERT_NE(trailer, std::string::npos);
  ged.insert(trailer, "0 @I900@ INDI\n1 NAME Added /Person/\n1 SEX F\n1 OCCU weaver\n");
  spit(home.dir / "edited.ged", ged);
  // The two ends: the vault before, and merged on a disk with room.
  const std::string before = sh(home, notes_digest_script(vault.string())).stdout_text;
  ASSERT_EQ(sh(home, fmt::format("cp -a '{0}' roomy && '{1}' import edited.ged roomy --merge >/dev/null 2>&1",
                                 vault.string(), tool))
                .exit_code,
            0);
  const std::string after = sh(home, notes_digest_script((home.dir / "roomy").string())).stdout_text;
  ASSERT_NE(before, after);

  for (int free_kib : {0, 8, 16, 24, 32, 48, 64, 96, 128}) {
    SCOPED_TRACE(free_kib);
    const std::string script = fmt::format(
        "M=$(mktemp -d '{home}/mnt.XXXXXX'); mount -t tmpfs -o size=2m tmpfs \"$M\" || exit 90; "
        "cp -a '{vault}' \"$M/v\" || exit 91; "
        "dd if=/dev/zero of=\"$M/spare\" bs=1024 count={kib} 2>/dev/null; "
        "dd if=/dev/zero of=\"$M/fill\" bs=4096 2>/dev/null; rm -f \"$M/spare\"; "
        "'{tool}' import '{home}/edited.ged' \"$M/v\" --merge > '{home}/merge.out' 2>&1; echo \"merge=$?\"; "
        "rm -f \"$M/fill\"; "
        "'{tool}' stats \"$M/v\" > /dev/null 2> '{home}/open.err'; "
        "D=$( {digest} ); echo \"digest=$D\"; "
        "test -e \"$M/v/.corvane-family-backup/pass-journal\" && echo journal-left; "
        "git -C \"$M/v\" status --porcelain | grep -v '^?? .corvane-family-backup' | head -5; "
        "umount \"$M\"",
        fmt::arg("home", home.dir.string()), fmt::arg("vault", vault.string()), fmt::arg("tool", tool),
        fmt::arg("kib", free_kib), fmt::arg("digest", notes_digest_script("$M/v")));
    spit(home.dir / "run.sh", script);
    const auto out = sh(home, "unshare -rm sh " + (home.dir / "run.sh").string());
    const std::string said = out.stdout_text + out.stderr_text + slurp(home.dir / "merge.out") +
                             slurp(home.dir / "open.err");
    const bool as_before = out.stdout_text.find("digest=" + before.substr(0, 64)) != std::string::npos;
    const bool as_after = out.stdout_text.find("digest=" + after.substr(0, 64)) != std::string::npos;
    EXPECT_TRUE(as_before || as_after) << said;
    EXPECT_EQ(out.stdout_text.find("journal-left"), std::string::npos) << said;
  }
}

}  // namespace
}  // namespace corvane::testing::full_disk_test
