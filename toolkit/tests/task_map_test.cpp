// Task::map and Subscription::map: every message a task or a subscription
// produces reaches the application in the parent's type.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdexcept>
#include <thread>

#include "tk/runtime.hpp"
#include "tk/testing.hpp"
#include "tk/typed.hpp"
#include "tk/widgets.hpp"

using namespace tk;
using namespace std::chrono_literals;

namespace {
// A part's own message, and the window's message that wraps it.
struct PartMsg { std::string what; };
struct WindowMsg { PartMsg child; };
// A second layer, for mapping what is already mapped; the part's text is then found at
// parent.child.what.
struct ShellMsg { WindowMsg parent; };

// A plain function, so that it shares its type with wrap_other and the two can be told apart only
// by which function they are.
WindowMsg wrap(PartMsg c) { return WindowMsg{std::move(c)}; }
// The prefix shows in the delivered text which of the two mappings ran.
WindowMsg wrap_other(PartMsg c) { return WindowMsg{PartMsg{"other:" + c.what}}; }

// What the runtime delivered, each message checked to be a WindowMsg.
std::vector<std::string> parents(std::vector<Message> ms) {
  std::vector<std::string> out;
  for (auto& m : ms) {
    // A message of another type is recorded as a failure and left out, and the loop goes on to
    // check the rest.
    if (const WindowMsg* p = as<WindowMsg>(m)) out.push_back(p->child.what);
    else ADD_FAILURE() << "an unmapped message of type " << type_name(m) << " reached the application";
  }
  std::sort(out.begin(), out.end());  // jobs, timers and streams arrive in no fixed order
  return out;
}

// Waits until count messages are there or ten seconds have passed, then takes all that has
// arrived, which may be more than count. After a timeout the test has failed, but the caller still
// gets what came.
std::vector<Message> run_to(Runtime& rt, std::size_t count) {
  EXPECT_TRUE(rt.wait_for(count, 10s)) << "fewer messages than expected arrived";
  return rt.drain();
}

// Makes a message in the part's type, which parents() rejects unless a mapping has converted it on
// the way.
Message child(std::string what) { return msg(PartMsg{std::move(what)}); }
}  // namespace

TEST(TaskMap, EveryKindOfTaskDeliversItsMessagesInTheParentType) {
  struct Case {
    const char* name;
    // A function, so each task is built when its case runs.
    std::function<Task()> task;
    // In sorted order, since parents() sorts: "end" stands before "s1" although the stream sends
    // it last.
    std::vector<std::string> expected;
  };
  auto failing_job = [] {
    // The return type must be written out, because a body that only throws would be taken to
    // return void. The exception's text reaches the second function as why.
    return Task::perform([]() -> Message { throw std::runtime_error("disk full"); },
                         [](std::string why) { return child("failed: " + why); });
  };
  const std::vector<Case> cases = {
      {"emit", [] { return Task::done(child("now")); }, {"now"}},
      {"job result", [] { return Task::perform([] { return child("loaded"); }, [](std::string) { return child("x"); }); },
       {"loaded"}},
      {"job failure", failing_job, {"failed: disk full"}},
      {"delay", [] { return Task::delay(1ms, child("later")); }, {"later"}},
      {"stream and its end",
       [] {
         // Two sends and the closing message make three, and all of them have to pass through the
         // mapping.
         return Task::stream([](Sink& s) { s.send(child("s1")); s.send(child("s2")); }, child("end"));
       },
       {"end", "s1", "s2"}},
      {"window answers",
       [] {
         // The answers come from the host: the simulated window is 640 wide, not maximized and at
         // scale 1, and no monitor is known.
         return Task::batch({Task::window_size([](Size s) { return child("size " + std::to_string(int(s.width))); }),
                             Task::is_maximized([](bool m) { return child(m ? "max" : "normal"); }),
                             Task::scale_factor([](float f) { return child("scale " + std::to_string(int(f))); }),
                             Task::monitor_size([](std::optional<Size> s) { return child(s ? "monitor" : "no monitor"); })});
       },
       {"no monitor", "normal", "scale 1", "size 640"}},
      {"dialog answer",
       [] {
         // An empty list stands for a cancelled dialog and has to be ruled out before front() is
         // read.
         return Task::open_files({}, [](std::vector<std::filesystem::path> p) {
           return child(p.empty() ? "cancelled" : p.front().string());
         });
       },
       {"/tmp/a.ged"}},
      {"batch of several kinds",
       [] { return Task::batch({Task::done(child("a")), Task::delay(1ms, child("b")), Task::perform([] { return child("c"); }, {})}); },
       {"a", "b", "c"}},
  };
  tk::testing::Simulator sim([] { return element(text("window")); }, Size{640, 480});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case has its own runtime, so a late message from one cannot be counted in the next.
    Runtime rt(2);
    InterfaceHost host(sim.ui());
    host.dialog_answer = {"/tmp/a.ged"};
    rt.spawn(c.task().map(wrap), &host);
    EXPECT_EQ(parents(run_to(rt, c.expected.size())), c.expected);
  }
}

TEST(TaskMap, AMapOfAMapConvertsInnerFirstAndActionsWithoutMessagesStillRun) {
  tk::testing::Simulator sim([] {
    return element(text_input("q", "").id("q").on_input([](std::string s) { return msg(s); }));
  });
  Runtime rt(1);
  InterfaceHost host(sim.ui(), &sim.clipboard());
  // Four actions, of which only the job and the finished task give messages; that is why the test
  // waits for two.
  Task inner = Task::batch({Task::focus("q"), Task::write_clipboard("copied"),
                            Task::perform([] { return child("job"); }, {}), Task::done(child("now"))});
  // The lvalue form leaves the original task as it was.
  Task mapped = inner.map([](PartMsg c) { return WindowMsg{PartMsg{"inner:" + c.what}}; });
  // The first mapping makes a WindowMsg that the second puts into a ShellMsg. In the other order
  // the second would be handed a PartMsg, which it does not take.
  rt.spawn(std::move(mapped).map([](WindowMsg p) { return ShellMsg{std::move(p)}; }), &host);
  auto ms = run_to(rt, 2);
  std::vector<std::string> got;
  for (auto& m : ms) {
    const ShellMsg* o = as<ShellMsg>(m);
    // Ends the test here on a wrong type, before the null pointer is read.
    ASSERT_NE(o, nullptr) << type_name(m);
    got.push_back(o->parent.child.what);
  }
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{"inner:job", "inner:now"}));
  // Focusing and copying carry no message to convert, yet both must come through two mappings and
  // still be run.
  EXPECT_TRUE(sim.ui().is_focused("q"));
  EXPECT_EQ(sim.clipboard().text, "copied");
  // The last action is the one made by Task::done. It still holds a PartMsg, so mapping the lvalue
  // converted a copy.
  const auto* emitted = std::get_if<task::Emit>(&inner.actions().back());
  ASSERT_NE(emitted, nullptr);
  EXPECT_NE(as<PartMsg>(emitted->message), nullptr);
}

TEST(TaskMap, AMappingReturningAToolkitMessageIsTakenAsItIs) {
  Runtime rt(1);
  // The mapping returns a Message already. Wrapped once more, it would no longer be found as a
  // WindowMsg. No host is needed, as nothing is asked of the window.
  rt.spawn(Task::done(child("x")).map([](PartMsg c) { return msg(WindowMsg{std::move(c)}); }), nullptr);
  EXPECT_EQ(parents(run_to(rt, 1)), std::vector<std::string>{"x"});
}

TEST(TaskMapDeathTest, AMessageOfAnotherTypeStopsTheProgramWithBothTypesNamed) {
  // This style runs the test program anew for the dying statement instead of only forking, which
  // matters in a process that has had threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The int is refused by the mapping itself; no runtime takes part.
  EXPECT_DEATH(Task::done(msg(7)).map(wrap), "tk::Task::map: wrong message type: expected .*PartMsg, got int");
}

TEST(SubscriptionMap, TimersChannelsAndEventListenersDeliverInTheParentType) {
  auto timer = Subscription::every(5ms, [](Instant) { return child("tick"); });
  auto channel = Subscription::channel("watch", [](Sink& out, std::stop_token) { out.send(child("changed")); });
  {
    Runtime rt(1);
    rt.track(Subscription::batch({timer, channel}).map(wrap));
    std::set<std::string> seen;
    // The timer may tick many times before the channel is heard, so repeats fall together in the
    // set, and the bound on rounds ends the loop if one stays silent.
    for (int round = 0; round < 1000 && seen.size() < 2; ++round)
      for (auto& what : parents(run_to(rt, 1))) seen.insert(what);
    EXPECT_EQ(seen, (std::set<std::string>{"changed", "tick"}));
  }
  Runtime rt(1);
  auto keys = Subscription::key_presses([](const Key& k, Modifiers) -> std::optional<Message> {
    if (k.is(NamedKey::F5)) return child("F5");
    return std::nullopt;
  });
  auto frames = Subscription::frames([](Instant) { return child("frame"); });
  rt.track(Subscription::batch({keys, frames}).map(wrap));
  rt.broadcast(event::KeyPressed{Key::of(NamedKey::F5), {}, {}}, EventStatus::Ignored);
  rt.broadcast(event::KeyPressed{Key::of(NamedKey::F6), {}, {}}, EventStatus::Ignored);  // no message, none mapped
  rt.tick_frames(Clock::now());
  // Drained without waiting: broadcast and tick_frames have queued their messages by the time they
  // return.
  EXPECT_EQ(parents(rt.drain()), (std::vector<std::string>{"F5", "frame"}));
}

TEST(SubscriptionMap, IdentitiesSeparateMappingsAndKeepTheSameMappingRunning) {
  // An hour is far longer than the test runs, so no tick comes and only the number of running
  // timers counts.
  auto tick = [] { return Subscription::every(1h, [](Instant) { return child("tick"); }); };
  // Each call goes through this one lambda expression, so the mapping has the same type every
  // time. A lambda written elsewhere has a type of its own, even with the same body.
  auto same_mapping = [&] { return tick().map([](PartMsg c) { return WindowMsg{std::move(c)}; }); };
  struct Case {
    const char* name;
    std::function<Subscription()> asked;  // asked for on every update
    std::size_t running;
  };
  const std::vector<Case> cases = {
      {"one mapping asked for again", same_mapping, 1},
      {"the recipe unmapped and mapped", [&] { return Subscription::batch({tick(), tick().map(wrap)}); }, 2},
      {"two lambdas mapping one recipe",
       [&] { return Subscription::batch({same_mapping(), tick().map([](PartMsg c) { return ShellMsg{WindowMsg{c}}; })}); }, 2},
      {"two functions of one signature", [&] { return Subscription::batch({tick().map(wrap), tick().map(wrap_other)}); }, 2},
      {"one function twice", [&] { return Subscription::batch({tick().map(wrap), tick().map(wrap)}); }, 1},
      {"a mapping of a mapping", [&] { return Subscription::batch({same_mapping(), same_mapping().map([](WindowMsg p) { return ShellMsg{p}; })}); }, 2},
      {"one std::function type, told apart by key",
       [&] {
         std::function<WindowMsg(PartMsg)> a = wrap, b = wrap_other;
         // Both mappings have the same std::function type here, so the type cannot separate them
         // and the key given to the second has to.
         auto first = tick().map(a);
         auto second = tick().map(b);
         second.with_key("b");
         return Subscription::batch({first, second});
       },
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Runtime rt(1);
    // Builds the subscriptions afresh for each update, so they can be recognised only by their
    // identity, not as the same objects.
    for (int update = 0; update < 3; ++update) rt.track(c.asked());
    EXPECT_EQ(rt.running_subscriptions(), c.running);
    // Starts are counted over all three updates. One timer restarted each time would give 3 here
    // while still showing 1 as running.
    EXPECT_EQ(rt.subscription_starts(), c.running) << "a kept subscription was restarted";
  }
}

TEST(SubscriptionMap, TwoMappingsOfOneTimerEachDeliverTheirOwnMessages) {
  Runtime rt(1);
  auto tick = Subscription::every(5ms, [](Instant) { return child("tick"); });
  // Both mappings are made from the same timer object, and neither may replace the other or take
  // its ticks.
  rt.track(Subscription::batch({tick.map(wrap), tick.map(wrap_other)}));
  std::set<std::string> seen;
  // Timers tick until both mappings have been heard from.
  for (int round = 0; round < 1000 && seen.size() < 2; ++round)
    for (auto& what : parents(run_to(rt, 1))) seen.insert(what);
  EXPECT_EQ(seen, (std::set<std::string>{"other:tick", "tick"}));
}
