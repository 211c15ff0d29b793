/*
 * Exercises the toolkit's runtime, animations and text measurement through their public calls. The
 * task and subscription tests share one pattern: work is handed to a Runtime with spawn, track or
 * broadcast, its results queue up as type-erased messages, and the test takes them out with drain
 * and picks them apart by type. Where a result arrives from background work, wait_for must come
 * before drain, or the queue may still be empty. Widget operations also need a host, which a
 * Simulator supplies or backs. The animation tests pass explicit instants, so they never sleep.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <thread>

#include "tk/animation.hpp"
#include "tk/runtime.hpp"
#include "tk/testing.hpp"
#include "tk/typed.hpp"
#include "tk/widgets.hpp"

using namespace tk;
using namespace std::chrono_literals;

namespace {
// Message payloads carry no tag: as<T> matches on the type alone and yields null for any other, so
// each outcome gets its own struct.
struct Loaded { int value; };
struct Failed { std::string why; };
struct Tick {};
}  // namespace

TEST(Tasks, JobResultAndJobExceptionBothArriveAsMessages) {
  Runtime rt(2);
  auto on_failure = [](std::string why) { return msg(Failed{std::move(why)}); };
  rt.spawn(Task::batch({Task::perform([] { return msg(Loaded{42}); }, on_failure),
                        Task::perform([]() -> Message { throw std::runtime_error("disk on fire"); }, on_failure)}),
           nullptr);
  ASSERT_TRUE(rt.wait_for(2, 5s));
  auto ms = rt.drain();
  ASSERT_EQ(ms.size(), 2u);
  int loaded = 0;
  std::string failure;
  // The two jobs may finish in either order, so results are matched by type, not by index.
  for (auto& m : ms) {
    if (auto* l = as<Loaded>(m)) loaded = l->value;
    if (auto* f = as<Failed>(m)) failure = f->why;
  }
  EXPECT_EQ(loaded, 42);
  EXPECT_EQ(failure, "disk on fire");
}

TEST(Tasks, DoneDelayAndStreamDeliverInOrder) {
  Runtime rt(1);
  rt.spawn(Task::done(msg(1)), nullptr);
  rt.spawn(Task::delay(30ms, msg(2)), nullptr);
  ASSERT_TRUE(rt.wait_for(2, 5s));
  auto ms = rt.drain();
  EXPECT_EQ(*as<int>(ms[0]), 1);
  EXPECT_EQ(*as<int>(ms[1]), 2);
  rt.spawn(Task::stream([](Sink& s) { for (int i = 0; i < 3; ++i) s.send(msg(i)); }, msg(std::string("done"))), nullptr);
  // The earlier drain emptied the queue, so the count starts afresh: three streamed values plus
  // the completion message make 4, and index 2 holds the last streamed value, 2.
  ASSERT_TRUE(rt.wait_for(4, 5s));
  ms = rt.drain();
  EXPECT_EQ(*as<int>(ms[2]), 2);
  EXPECT_EQ(*as<std::string>(ms[3]), "done");
}

// Held background work waits (a message emitted at once does not), then
// runs when released; a second release changes nothing.
TEST(Tasks, HeldJobsAndStreamsStartOnRelease) {
  Runtime rt(1);
  rt.hold_background();
  rt.spawn(Task::batch({Task::perform([] { return msg(Loaded{1}); }, {}),
                        Task::stream([](Sink& s) { s.send(msg(Loaded{2})); }), Task::done(msg(Tick{}))}),
           nullptr);
  ASSERT_TRUE(rt.wait_for(1, 5s));
  // This wait is expected to run its full 100ms, giving wrongly started work time to show up. It
  // takes nothing from the queue, so the Tick is still there for the drain below.
  EXPECT_FALSE(rt.wait_for(2, 100ms));
  auto early = rt.drain();
  ASSERT_EQ(early.size(), 1u);
  EXPECT_NE(as<Tick>(early[0]), nullptr);
  rt.release_background();
  rt.release_background();
  ASSERT_TRUE(rt.wait_for(2, 5s));
  int sum = 0;
  for (auto& m : rt.drain()) sum += as<Loaded>(m)->value;
  // 1 from the job plus 2 from the stream, in whichever order they arrive.
  EXPECT_EQ(sum, 3);
}

TEST(Tasks, WidgetAndClipboardTasksReachTheInterface) {
  tk::testing::Simulator sim([] {
    std::vector<Element> rows;
    // Fifty rows of 20 make 1000 of content in a viewport of 100, which leaves room to scroll to
    // 200. That offset skips 200 / 20 = 10 rows, so r10 should sit at the top edge of the list.
    for (int i = 0; i < 50; ++i) rows.push_back(element(text("r" + std::to_string(i)).height(fixed(20))));
    return element(column({text_input("q", "").id("q").on_input([](std::string s) { return msg(s); }),
                           scrollable(column(std::move(rows))).id("list").height(fixed(100))}));
  });
  Runtime rt(1);
  InterfaceHost host(sim.ui(), &sim.clipboard());
  rt.spawn(Task::batch({Task::focus("q"), Task::scroll_to("list", 200), Task::write_clipboard("copied")}), &host);
  // No wait is needed here: with a host given, the widget operations have taken effect by the time
  // spawn returns.
  EXPECT_TRUE(sim.ui().is_focused("q"));
  auto list = sim.find_id("list");
  EXPECT_FLOAT_EQ(sim.find_text("r10")->bounds.y, list->bounds.y);
  EXPECT_EQ(sim.clipboard().text, "copied");
  rt.spawn(Task::unfocus(), &host);
  EXPECT_FALSE(sim.ui().is_focused("q"));
  // Unlike focus or scrolling, this query answers with a message, so it has to be collected from
  // the queue.
  rt.spawn(Task::window_size([](Size s) { return msg(s); }), &host);
  ASSERT_TRUE(rt.wait_for(1, 1s));
  EXPECT_EQ(as<Size>(rt.drain()[0])->width, 1024);
}

// A shortcut opens a search field and its update asks for the field's focus:
// the field exists only in the view of the new state, so the focus must wait
// for that view (in the window and in the Simulator alike), and the typing
// that follows lands in the field.
TEST(Tasks, AnUpdatesWidgetOperationsAddressTheViewOfItsNewState) {
  struct Open {};
  struct State {
    bool open = false;
    std::string query;
  } state;
  tk::testing::Simulator sim([&] {
    if (!state.open) return element(column({text("closed"), scrollable(column({})).id("list")}));
    return element(column({text_input("search", state.query).id("q").on_input([](std::string s) { return msg(s); }),
                           scrollable(column({})).id("list")}));
  });
  Runtime rt(1);
  sim.set_subscription([] {
    return Subscription::key_presses([](const Key& k, Modifiers mods) -> std::optional<Message> {
      if (mods.control() && k.character == "p") return msg(Open{});
      return std::nullopt;
    });
  });
  sim.set_update([&](const Message& m) {
    if (as<Open>(m)) {
      state.open = true;
      rt.spawn(Task::focus("q"), &sim.host());
    } else if (const auto* typed = as<std::string>(m)) {
      // Each message carries the field's whole text, not just the new character, so the query is
      // replaced. Typing "kr" gives "k", then "kr"; this relies on the view being rebuilt with the
      // updated query between the two keys.
      state.query = *typed;
    }
  });
  Modifiers ctrl;
  ctrl.bits = Modifiers::kControl;
  sim.tap_char("p", ctrl);
  ASSERT_TRUE(state.open);
  EXPECT_TRUE(sim.ui().is_focused("q"));
  sim.type("kr");
  EXPECT_EQ(state.query, "kr");
  // Outside an event's handling the host applies an operation at once.
  rt.spawn(Task::unfocus(), &sim.host());
  EXPECT_FALSE(sim.ui().is_focused("q"));
}

TEST(Subscriptions, TimerKeptAcrossUpdatesIsNotRestartedAndANewKeyRestartsIt) {
  Runtime rt(1);
  // Builds a fresh subscription on each call, so only the key can tell the runtime that two of
  // them are the same timer.
  auto timer = [](std::string key) {
    auto s = Subscription::every(20ms, [](Instant) { return msg(Tick{}); });
    s.with_key(key);
    return s;
  };
  rt.track(timer("a"));
  EXPECT_EQ(rt.subscription_starts(), 1u);
  // Wrapping the timer in a batch must not change its identity either, so the start count stays at
  // 1.
  for (int i = 0; i < 5; ++i) rt.track(Subscription::batch({timer("a")}));
  EXPECT_EQ(rt.subscription_starts(), 1u);
  EXPECT_EQ(rt.running_subscriptions(), 1u);
  ASSERT_TRUE(rt.wait_for(2, 5s));
  rt.track(timer("b"));
  EXPECT_EQ(rt.subscription_starts(), 2u);
  EXPECT_EQ(rt.running_subscriptions(), 1u);
  rt.track(Subscription::none());
  EXPECT_EQ(rt.running_subscriptions(), 0u);
  // Ticks queued before the timer stopped are discarded first. The sleep then spans three 20ms
  // periods, so a timer still running would leave messages behind.
  rt.drain();
  std::this_thread::sleep_for(60ms);
  EXPECT_TRUE(rt.drain().empty());
}

TEST(Subscriptions, ChannelRunsUntilDroppedAndListenersSeeUncapturedKeys) {
  Runtime rt(1);
  auto watcher = Subscription::channel("watch", [](Sink& out, std::stop_token st) {
    out.send(msg(std::string("changed")));
    while (!st.stop_requested()) std::this_thread::sleep_for(1ms);
    out.send(msg(std::string("stopped")));
  });
  auto keys = Subscription::key_presses([](const Key& k, Modifiers) -> std::optional<Message> {
    if (k.is(NamedKey::F5)) return msg(5);
    return std::nullopt;
  });
  rt.track(Subscription::batch({watcher, keys}));
  ASSERT_TRUE(rt.wait_for(1, 5s));
  EXPECT_EQ(*as<std::string>(rt.drain()[0]), "changed");
  rt.broadcast(event::KeyPressed{Key::of(NamedKey::F5), {}, {}}, EventStatus::Ignored);
  rt.broadcast(event::KeyPressed{Key::of(NamedKey::F5), {}, {}}, EventStatus::Captured);
  rt.broadcast(event::KeyPressed{Key::of(NamedKey::F6), {}, {}}, EventStatus::Ignored);
  // Of the three events only the first gets through: the second was captured by a widget, and the
  // third is F6, for which the filter returns nothing.
  auto ms = rt.drain();
  ASSERT_EQ(ms.size(), 1u);
  EXPECT_EQ(*as<int>(ms[0]), 5);
  rt.track(keys);  // the watcher is stopped and joined
  auto rest = rt.drain();
  ASSERT_EQ(rest.size(), 1u);
  EXPECT_EQ(*as<std::string>(rest[0]), "stopped");
}

TEST(Animation, EasesFromItsCurrentPositionWithDelay) {
  Instant t0{};
  Animation a(0);
  a.duration(100ms).delay(50ms).easing(Easing::Linear);
  a.go(100, t0);
  EXPECT_FLOAT_EQ(a.value(t0 + 40ms), 0);
  EXPECT_TRUE(a.is_animating(t0 + 40ms));
  // The 50ms delay leaves 50ms of the 100ms run elapsed, which is half of the way to 100.
  EXPECT_NEAR(a.value(t0 + 100ms), 50, 0.01);
  // Turning back midway starts from 50, not from 100.
  a.go(0, t0 + 100ms);
  EXPECT_NEAR(a.value(t0 + 150ms), 50, 0.01);
  // The delay applies again after turning back: the value holds at 50 until 150ms, then falls to 0
  // by 250ms, so 200ms is halfway, at 25.
  EXPECT_NEAR(a.value(t0 + 200ms), 25, 0.01);
  EXPECT_FALSE(a.is_animating(t0 + 250ms));
  EXPECT_FLOAT_EQ(a.value(t0 + 1s), 0);
}

TEST(TextMeasurement, EightThreadsMeasureTheSameWidthsAsTheGuiThread) {
  std::vector<std::string> samples;
  for (int i = 0; i < 200; ++i) samples.push_back("Person " + std::to_string(i * 7919) + " b. 18" + std::to_string(i % 100));
  // Each thread appends only to its own slot and the outer vector is never resized while they run,
  // so no lock is needed.
  std::vector<std::vector<float>> got(8);
  std::vector<float> gui_other;
  for (auto& s : samples) gui_other.push_back(measure_line(s, Font::named("DejaVu Sans"), 17.f).width);
  clear_measure_cache();  // the workers must measure for themselves
  {
    // The jthreads join when this scope closes, so all results are complete before they are
    // compared.
    std::vector<std::jthread> threads;
    for (int t = 0; t < 8; ++t)
      threads.emplace_back([&, t] {
        for (auto& s : samples) got[std::size_t(t)].push_back(measure_line(s, Font::named("DejaVu Sans"), 17.f).width);
      });
  }
  // Guards against a measurement that returns zero everywhere, which would make the comparison
  // below pass trivially.
  ASSERT_GT(gui_other[0], 10);
  for (auto& g : got) EXPECT_EQ(g, gui_other);
}

TEST(Animation, RepeatsAndReversesWithSineEasing) {
  Instant t0{};
  Animation a(0);
  a.duration(100ms).easing(Easing::EaseInOutSine).repeat(2).auto_reverse(true);
  a.go(1, t0);
  EXPECT_NEAR(a.value(t0 + 50ms), 0.5, 1e-4);
  EXPECT_NEAR(a.value(t0 + 100ms), 1, 1e-4);   // the second run starts at the top and heads back
  // At 175ms the reversed run is 75% done, leaving progress 0.25, which the sine curve maps to
  // about 0.146.
  EXPECT_NEAR(a.value(t0 + 175ms), (1 - std::cos(M_PI * 0.25)) / 2, 1e-4);
  EXPECT_TRUE(a.is_animating(t0 + 150ms));
  // repeat(2) counts the runs in total, so one run forward and one back end at 200ms, and the
  // value then rests at its start, 0, not at the target 1.
  EXPECT_FALSE(a.is_animating(t0 + 200ms));
  EXPECT_FLOAT_EQ(a.value(t0 + 300ms), 0);
}
