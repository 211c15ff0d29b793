// TK_WORKER_THREADS: how many workers run jobs, and a start refused for a bad value.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "test_support.hpp"
#include "tk/app.hpp"
#include "tk/runtime.hpp"
#include "tk/widgets.hpp"

using namespace tk;
using namespace std::chrono_literals;
using corvane::testing::ScopedEnv;

// Each row is checked twice: as a value given to the parser directly, and as the environment
// variable of the same content.
TEST(WorkerThreads, TheOverrideIsAPositiveWholeNumberOrUnset) {
  struct Case {
    const char* value;  // nullptr: unset
    // 0 stands for no override, which Runtime takes as a request for its default count; the text
    // "0" is an error instead.
    std::size_t workers;  // when accepted
    const char* error;    // else: the message
  };
  // Only ASCII digits count, read as decimal even after leading zeros, so "007" is 7. In the
  // messages a control character or an invalid byte appears as a \x escape, while valid text such
  // as the Arabic digit is quoted as it is.
  const std::vector<Case> cases = {
      {nullptr, 0, nullptr},  // the runtime's default
      {"1", 1, nullptr},
      {"12", 12, nullptr},
      {"007", 7, nullptr},
      {"0", 0, "TK_WORKER_THREADS is 0 (\"0\"): it must be a positive whole number of worker threads"},
      {"000", 0, "TK_WORKER_THREADS is 0 (\"000\"): it must be a positive whole number of worker threads"},
      {"", 0, "TK_WORKER_THREADS is not a number (\"\"): it must be a positive whole number of worker threads"},
      {"four", 0, "TK_WORKER_THREADS is not a number (\"four\"): it must be a positive whole number of worker threads"},
      {"-1", 0, "TK_WORKER_THREADS is not a number (\"-1\"): it must be a positive whole number of worker threads"},
      {"+2", 0, "TK_WORKER_THREADS is not a number (\"+2\"): it must be a positive whole number of worker threads"},
      {" 3", 0, "TK_WORKER_THREADS is not a number (\" 3\"): it must be a positive whole number of worker threads"},
      {"3\n", 0, "TK_WORKER_THREADS is not a number (\"3\\x0a\"): it must be a positive whole number of worker threads"},
      {"2.5", 0, "TK_WORKER_THREADS is not a number (\"2.5\"): it must be a positive whole number of worker threads"},
      {"0x10", 0, "TK_WORKER_THREADS is not a number (\"0x10\"): it must be a positive whole number of worker threads"},
      {"٣", 0, "TK_WORKER_THREADS is not a number (\"٣\"): it must be a positive whole number of worker threads"},
      {"99999999999999999999999", 0,
       "TK_WORKER_THREADS is too large (\"99999999999999999999999\"): it must be a positive whole number of worker "
       "threads"},
      {"\xff", 0, "TK_WORKER_THREADS is not valid text (\"\\xff\"): it must be a positive whole number of worker threads"},
      {"4\xc3", 0,
       "TK_WORKER_THREADS is not valid text (\"4\\xc3\"): it must be a positive whole number of worker threads"},
      {"\xc0\xb4", 0,  // an overlong '4'
       "TK_WORKER_THREADS is not valid text (\"\\xc0\\xb4\"): it must be a positive whole number of worker threads"},
      {"\xed\xa0\x80", 0,  // a surrogate
       "TK_WORKER_THREADS is not valid text (\"\\xed\\xa0\\x80\"): it must be a positive whole number of worker "
       "threads"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    auto parsed = parse_worker_threads(c.value);
    if (c.error) {
      ASSERT_FALSE(parsed.has_value()) << *parsed;
      EXPECT_EQ(parsed.error(), c.error);
    } else {
      ASSERT_TRUE(parsed.has_value()) << parsed.error();
      EXPECT_EQ(*parsed, c.workers);
    }
    // The environment is read the same way.
    ScopedEnv env(kWorkerThreadsVariable, c.value);
    // Compares the whole result, so the count or the error text must agree with the parser's.
    EXPECT_EQ(worker_threads_setting(), parsed);
  }
}

TEST(WorkerThreads, TheRuntimeRunsAsManyWorkersAsAskedAndItsDefaultWithout) {
  EXPECT_EQ(Runtime(3).worker_count(), 3u);
  EXPECT_GE(Runtime(0).worker_count(), 1u);
}

TEST(WorkerThreads, ABadOverrideStopsTheStartBeforeBootAndTheWindow) {
  for (const char* value : {"0", "many", "\xfe"}) {
    SCOPED_TRACE(value);
    ScopedEnv env(kWorkerThreadsVariable, value);
    int boots = 0;
    // Boot would close the window at once, so a start that is wrongly let through ends and fails
    // the checks instead of waiting for a user.
    Application app([&] { ++boots; return Task::close_window(); }, [](Message) { return Task::none(); },
                    [] { return element(text("never")); });
    auto result = app.run();
    ASSERT_FALSE(result.has_value());
    // The start passes on the parser's message unchanged.
    EXPECT_EQ(result.error(), parse_worker_threads(value).error());
    EXPECT_NE(result.error().find("TK_WORKER_THREADS"), std::string::npos);
    EXPECT_EQ(boots, 0);
  }
}

namespace {
// Jobs that each wait until `expected` of them run at once; a bounded wait,
// so that too few workers fail the test instead of hanging it.
struct Rendezvous {
  std::mutex m;
  std::condition_variable cv;
  std::size_t arrived = 0;
  // The last to arrive finds the condition already true and does not wait; the earlier ones
  // release the mutex while they wait and are woken by its notify. With 5 expected, four wait and
  // the fifth frees them all. False means that the 30 s ran out first. The count never goes down,
  // so one object serves a single meeting.
  bool meet(std::size_t expected) {
    std::unique_lock lock(m);
    ++arrived;
    cv.notify_all();
    return cv.wait_for(lock, 30s, [&] { return arrived >= expected; });
  }
};
struct Met { bool all; };
}  // namespace

TEST(WorkerThreads, TheApplicationsRuntimeRunsTheOverridesNumberOfJobsAtOnce) {
  // More workers than the default would start, so only the override lets every job meet the others.
  const std::size_t workers = std::max(2u, std::thread::hardware_concurrency()) + 3;
  ScopedEnv env(kWorkerThreadsVariable, std::to_string(workers).c_str());
  auto rendezvous = std::make_shared<Rendezvous>();
  std::size_t met = 0, answers = 0;
  Application app(
      [&] {
        std::vector<Task> jobs;
        // As many jobs as workers, each holding its worker while it waits. With one worker too
        // few, the last job starts only when another has given up, so at least one answer is
        // false.
        for (std::size_t i = 0; i < workers; ++i)
          jobs.push_back(Task::perform([rendezvous, workers] { return msg(Met{rendezvous->meet(workers)}); }, {}));
        return Task::batch(std::move(jobs));
      },
      [&](Message m) {
        const Met* answer = as<Met>(m);
        if (!answer) return Task::none();
        met += answer->all ? 1 : 0;
        // Failed meetings count as answers too, so the window closes after the last job whatever
        // the outcome, and met alone decides the test.
        return ++answers == workers ? Task::close_window() : Task::none();
      },
      [] { return element(text("jobs")); });
  WindowSettings small;
  small.size = {200, 100};
  app.window(small);
  auto result = app.run();
  ASSERT_TRUE(result.has_value()) << result.error();
  EXPECT_EQ(met, workers);
}
