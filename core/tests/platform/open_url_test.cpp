/*
 * Starts real child processes through start_url_handler and checks that the child is collected
 * after it exits, that the link reaches it as one argument, and that a missing program is reported
 * as an error. The handler runs on its own, so the tests poll for its effects with a capped wait.
 */
#include "platform/open_url.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "test_support.hpp"

namespace open_url_test {

namespace {

namespace fs = std::filesystem;
using corvane::platform::ProcessErrorKind;
using corvane::platform::start_url_handler;

// Waits (without a deadline that judges speed: only a generous cap so a
// broken build does not hang) until `done` holds.
bool eventually(const std::function<bool()>& done) {
  // 3000 rounds of 10 ms cap the wait at about 30 seconds.
  for (int i = 0; i < 3000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

TEST(OpenUrl, TheHandlerIsReapedSoNoZombieStays) {
  auto pid = start_url_handler("true", "https://example.org");
  ASSERT_TRUE(pid.has_value()) << pid.error().message;
  // The /proc entry of an exited child stays until it is waited for, so its vanishing proves the
  // reaping, not just the exit.
  const fs::path proc = fs::path("/proc") / std::to_string(*pid);
  EXPECT_TRUE(eventually([&] { return !fs::exists(proc); })) << "child " << *pid << " left behind";
  // Already collected by the reaper: no child of ours by that id is left.
  errno = 0;
  EXPECT_EQ(::waitpid(*pid, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

TEST(OpenUrl, TheLinkArrivesAsOneArgumentWithoutAShell) {
  const fs::path dir = corvane::testing::fresh_test_dir("open-url");
  const fs::path handler = dir / "handler";
  // The output gets its final name by mv only once fully written, so the poll for the file cannot
  // see it half done.
  corvane::testing::spit(handler, "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"$0.out.tmp\" && mv \"$0.out.tmp\" \"$0.out\"\n");
  fs::permissions(handler, fs::perms::owner_all);
  const std::string link = "https://example.org/?a=1;touch pwned&b=$(id) `id` *";

  auto pid = start_url_handler(handler.string(), link);
  ASSERT_TRUE(pid.has_value()) << pid.error().message;
  const fs::path out = dir / "handler.out";
  ASSERT_TRUE(eventually([&] { return fs::exists(out); }));
  EXPECT_EQ(corvane::testing::slurp(out), "1|" + link);
  EXPECT_FALSE(fs::exists(dir / "pwned"));
  EXPECT_FALSE(fs::exists(fs::current_path() / "pwned"));
}

TEST(OpenUrl, AMissingHandlerIsAnErrorNotACrash) {
  auto pid = start_url_handler("corvane-no-such-url-handler", "https://example.org");
  ASSERT_FALSE(pid.has_value());
  EXPECT_EQ(pid.error().kind, ProcessErrorKind::NotFound);
}

}  // namespace

}  // namespace open_url_test
