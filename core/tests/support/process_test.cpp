/*
 * Runs real system programs through run_process and checks what comes back. A child that started
 * yields a result holding its output and perhaps an exit code, even when it failed, whereas a
 * child that could not be started yields an error with a kind.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/process.hpp"

namespace process_test {

namespace {

using corvane::platform::ProcessErrorKind;
using corvane::platform::ProcessOptions;
using corvane::platform::run_process;

// printf reuses its format for each remaining argument, so every '|' in the output marks where one
// argument ended.
TEST(Process, ArgumentsReachTheChildUnchangedWithoutAShell) {
  // Shell metacharacters must arrive as plain text.
  auto out = run_process("printf", {"%s|", "a b", "$HOME", "; rm -rf x", "*"});
  ASSERT_TRUE(out.has_value()) << out.error().message;
  EXPECT_EQ(out->exit_code, 0);
  EXPECT_EQ(out->stdout_text, "a b|$HOME|; rm -rf x|*|");
}

TEST(Process, ExitCodeStderrCwdEnvAndStdin) {
  auto dir = std::filesystem::temp_directory_path() / "corvane-process-test";
  std::filesystem::create_directories(dir);
  ProcessOptions opts;
  opts.cwd = dir;
  opts.env = {{"CORVANE_TEST_VALUE", "v=1"}};
  opts.stdin_text = std::string(200000, 'x');  // larger than a pipe buffer
  auto out = run_process("sh", {"-c", "pwd; echo \"$CORVANE_TEST_VALUE\"; wc -c; echo oops >&2; exit 3"}, opts);
  ASSERT_TRUE(out.has_value()) << out.error().message;
  EXPECT_EQ(out->exit_code, 3);
  EXPECT_FALSE(out->succeeded());
  // canonical resolves symbolic links in the temporary folder's path, as pwd may print the
  // resolved form. The count from wc shows that all 200000 bytes of input arrived.
  EXPECT_EQ(out->stdout_text, std::filesystem::canonical(dir).string() + "\nv=1\n200000\n");
  EXPECT_EQ(out->stderr_text, "oops\n");
}

// true exits without reading, so writing to its closed pipe raises SIGPIPE, which by default would
// kill this test process.
TEST(Process, ChildThatIgnoresItsInputDoesNotEndTheCaller) {
  ProcessOptions opts;
  opts.stdin_text = std::string(1 << 20, 'y');
  auto out = run_process("true", {}, opts);
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(out->exit_code, 0);
}

TEST(Process, SignalLeavesNoExitCode) {
  auto out = run_process("sh", {"-c", "kill -TERM $$"});
  ASSERT_TRUE(out.has_value());
  EXPECT_FALSE(out->exit_code.has_value());
}

TEST(Process, MissingProgramAndMissingFolderAreToldApart) {
  auto missing = run_process("corvane-no-such-program-xyz", {});
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().kind, ProcessErrorKind::NotFound);

  // The child's PATH is the one searched.
  ProcessOptions empty_path;
  empty_path.env = {{"PATH", "/corvane/no/such/bin"}};
  auto hidden = run_process("true", {}, empty_path);
  ASSERT_FALSE(hidden.has_value());
  EXPECT_EQ(hidden.error().kind, ProcessErrorKind::NotFound);
  // A name containing a slash is not looked up in PATH, so the same useless PATH does no harm
  // here.
  EXPECT_TRUE(run_process("/bin/true", {}, empty_path).has_value());

  ProcessOptions opts;
  opts.cwd = "/no/such/folder/anywhere";
  auto bad_cwd = run_process("true", {}, opts);
  ASSERT_FALSE(bad_cwd.has_value());
  EXPECT_EQ(bad_cwd.error().kind, ProcessErrorKind::Io);
}

}  // namespace

}  // namespace process_test
