// An application of its own message type: update sees only that type; any
// other is reported by name and dropped.
#include <gtest/gtest.h>

#include "tk/app.hpp"
#include "tk/widgets.hpp"

using namespace tk;
using namespace std::chrono_literals;

namespace {
enum class AppMsg { Start, TypedLoaded, Tick };
// The expected texts below spell these types with their anonymous namespace, so renaming one or
// moving it out changes what the tests must compare with.
struct OtherPart { int n; };
struct TypedLoaded { std::string what; };

WindowSettings small_window() {
  WindowSettings w;
  w.size = {200, 100};
  return w;
}

// What a run leaves behind: the messages that reached update, and the reported type names of the
// others, both in order of arrival.
struct Probe {
  std::vector<AppMsg> updated;
  std::vector<std::string> foreign;
};
}  // namespace

TEST(TypedUpdate, OnlyTheOwnTypeReachesUpdateAndEveryOtherIsReportedByName) {
  struct Case {
    const char* name;
    Message message;
    bool reaches_update;
    std::string reported;  // a part of the reported type name
  };
  const std::vector<Case> cases = {
      {"own type", msg(AppMsg::TypedLoaded), true, ""},
      {"a number", msg(42), false, "int"},
      {"a string", msg(std::string("x")), false, "basic_string<char"},
      {"another part's message", msg(OtherPart{1}), false, "(anonymous namespace)::OtherPart"},
      {"a container of the own type", msg(std::vector<AppMsg>{AppMsg::Start}), false, "std::vector<(anonymous namespace)::AppMsg"},
      {"an empty message", Message{}, false, "nothing (an empty message)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh probe for each row, so that the counts below belong to one message alone.
    Probe probe;
    auto update = typed_update<AppMsg>(
        [&](AppMsg m) {
          probe.updated.push_back(m);
          // A task that is not none, so that the check below can tell whether typed_update hands
          // it on; a dropped message must give none instead.
          return Task::done(msg(AppMsg::Tick));
        },
        [&](std::string type) { probe.foreign.push_back(std::move(type)); });
    Task task = update(c.message);
    if (c.reaches_update) {
      EXPECT_EQ(probe.updated, std::vector<AppMsg>{AppMsg::TypedLoaded});
      EXPECT_TRUE(probe.foreign.empty());
      EXPECT_FALSE(task.is_none()) << "the update's task was lost";
    } else {
      EXPECT_TRUE(probe.updated.empty());
      ASSERT_EQ(probe.foreign.size(), 1u);
      // Only a part is looked for, because the full name of a standard type also carries library
      // details: "basic_string<char" matches whatever namespace and further template arguments
      // surround it.
      EXPECT_NE(probe.foreign[0].find(c.reported), std::string::npos) << probe.foreign[0];
      EXPECT_TRUE(task.is_none());
    }
  }
}

TEST(TypedUpdate, WithoutACallbackAForeignMessageIsOneLineOnStandardError) {
  auto update = typed_update<AppMsg>([](AppMsg) { return Task::none(); });
  ::testing::internal::CaptureStderr();
  Task task = update(msg(OtherPart{3}));
  // Ends the capture begun before the call; the text is then compared whole, so a second line or a
  // lost newline fails too.
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(task.is_none());
  EXPECT_EQ(err,
            "tk: dropped a message of type (anonymous namespace)::OtherPart "
            "(the application takes (anonymous namespace)::AppMsg)\n");
}

TEST(TypedApplication, UpdateGetsItsOwnTypeWhileForeignMessagesFromTasksAreReported) {
  // Points at the state that the running application hands to update; it is read after run() while
  // app is still in scope.
  Probe* observed = nullptr;
  std::vector<std::string> foreign;
  auto app = application<Probe, AppMsg>(
      [] { return std::pair{Probe{}, Task::batch({Task::done(msg(42)), Task::done(msg(AppMsg::Start))})}; },
      [&](Probe& p, AppMsg m) -> Task {
        observed = &p;
        p.updated.push_back(m);
        // Start leads to the mapped job, whose TypedLoaded closes the window; ticks may fall
        // anywhere between.
        switch (m) {
          case AppMsg::Start:
            // A stray message ahead of a job whose own type is mapped into the application's.
            return Task::batch({Task::done(msg(std::string("stray"))),
                                Task::perform([] { return msg(TypedLoaded{"vault"}); }, {}).map([](TypedLoaded) {
                                  return AppMsg::TypedLoaded;
                                })});
          case AppMsg::TypedLoaded: return Task::close_window();
          case AppMsg::Tick:
            // A safety net: never hang the test run.
            return p.updated.size() > 500 ? Task::close_window() : Task::none();
        }
        return Task::none();
      },
      [](const Probe&) { return element(text("typed")); });
  app.subscription([](const Probe&) { return Subscription::every(20ms, [](Instant) { return msg(AppMsg::Tick); }); })
      .window(small_window())
      .on_foreign_message([&](std::string type) { foreign.push_back(std::move(type)); });
  auto result = app.run();
  ASSERT_TRUE(result.has_value()) << result.error();
  ASSERT_NE(observed, nullptr);
  std::vector<AppMsg> own;
  // How many ticks arrive depends on timing, so they are left out before the order is compared.
  for (AppMsg m : observed->updated) if (m != AppMsg::Tick) own.push_back(m);
  EXPECT_EQ(own, (std::vector<AppMsg>{AppMsg::Start, AppMsg::TypedLoaded}));
  // The number comes from the boot batch and the string only from the answer to Start, which fixes
  // their order.
  ASSERT_EQ(foreign.size(), 2u);
  EXPECT_EQ(foreign[0], "int");
  EXPECT_NE(foreign[1].find("basic_string<char"), std::string::npos) << foreign[1];
}
