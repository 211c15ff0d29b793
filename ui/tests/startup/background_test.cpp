// The background runner: one message per job, also when the job throws;
// a throw is recorded as a panic and never reaches the caller.
#include <gtest/gtest.h>

#include <any>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "gui/background/spawn.hpp"
#include "logging.hpp"
#include "support/inline_tasks.hpp"
#include "test_support.hpp"
#include "tk/runtime.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;
using corvane::testing::ScopedEnv;

// Drives spawn_tk_job with jobs that return or throw and compares the resulting messages with the
// crash records and log lines left behind. The two helpers pack a string into a message and take
// it out again. One test runs the jobs through InlineTasks, where each case can be checked as soon
// as run returns; the other sends them through a real tk::Runtime and reads its queue. Both point
// XDG_CONFIG_HOME at a fresh folder first, because the log folder is found from the environment.
tk::Message text_message(std::string s) { return tk::Message::wrap(std::any(std::move(s))); }
std::string text_of(const tk::Message& m) { return std::any_cast<std::string>(m.value()); }

TEST(BackgroundJob, EndsInExactlyOneMessageWhateverTheJobDoes) {
  const fs::path home = corvane::testing::fresh_test_dir("background-job");
  ScopedEnv config("XDG_CONFIG_HOME", home.c_str());
  struct Case {
    std::string name;
    std::function<tk::Message()> work;
    std::string expected_prefix;  // of the one message
    bool panics;
    std::string quoted;  // the exception's text in the crash record
  };
  const std::vector<Case> cases = {
      {"returns", [] { return text_message("done"); }, "done", false, ""},
      {"throws an exception",
       []() -> tk::Message { throw std::runtime_error("disk full"); }, "crashed: task ", true, "disk full"},
      {"throws something else", []() -> tk::Message { throw 7; }, "crashed: task ", true,
       "<non-standard exception>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Two cases in a row leave a crash record, so without emptying the folder the third would find
    // 2 records instead of 1.
    fs::remove_all(home);
    // A new capture for each case starts the counts at zero, which the exact 0 and 1 below rely
    // on.
    log::Capture capture;
    testing::InlineTasks tasks;
    auto out = tasks.run(spawn_tk_job(c.work, [](std::string why) { return text_message("crashed: " + why); }));
    ASSERT_EQ(out.size(), 1u);
    const std::string got = text_of(out[0]);
    EXPECT_TRUE(got.starts_with(c.expected_prefix)) << got;
    const auto crashes = find_crash_records(logs_dir());
    if (!c.panics) {
      EXPECT_TRUE(crashes.empty());
      EXPECT_EQ(capture.count(log::Level::Warn, "background task panicked"), 0u);
      continue;
    }
    ASSERT_EQ(crashes.size(), 1u);
    const std::string record = corvane::testing::slurp(crashes[0]);
    EXPECT_NE(record.find("panic: " + c.quoted), std::string::npos) << record;
    // The place named is where the job was started.
    EXPECT_NE(record.find("background_test.cpp:"), std::string::npos) << record;
    EXPECT_EQ(capture.count(log::Level::Error, "PANIC at "), 1u);
    EXPECT_EQ(capture.count(log::Level::Warn, "background task panicked: task "), 1u);
    // A thrown value that is no std::exception has no text to quote, so after throw 7 the message
    // stops at " panicked", while "disk full" is appended in quotes.
    if (c.quoted.starts_with("<")) {
      EXPECT_TRUE(got.ends_with(" panicked")) << got;
    } else {
      EXPECT_TRUE(got.ends_with(" panicked with message \"" + c.quoted + "\"")) << got;
    }
  }
  fs::remove_all(home);
}

TEST(BackgroundJob, RunsOnTheToolkitsWorkersAndDeliversThroughItsQueue) {
  const fs::path home = corvane::testing::fresh_test_dir("background-runtime");
  ScopedEnv config("XDG_CONFIG_HOME", home.c_str());
  tk::Runtime runtime(2);
  runtime.spawn(spawn_tk_job([] { return text_message("ok"); }, [](std::string) { return text_message("bad"); }),
                nullptr);
  runtime.spawn(spawn_tk_job([]() -> tk::Message { throw std::logic_error("boom"); },
                             [](std::string why) { return text_message(why); }),
                nullptr);
  // Both messages must be queued before the drain; the minute is only an upper bound.
  ASSERT_TRUE(runtime.wait_for(2, std::chrono::minutes(1)));
  std::vector<std::string> got;
  for (const auto& m : runtime.drain()) got.push_back(text_of(m));
  // Two workers can finish in either order. Sorting puts "ok" before the panic text, which begins
  // with "task ".
  std::sort(got.begin(), got.end());
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], "ok");
  EXPECT_TRUE(got[1].ends_with("panicked with message \"boom\"")) << got[1];
  fs::remove_all(home);
}

}  // namespace
}  // namespace corvane::ui
