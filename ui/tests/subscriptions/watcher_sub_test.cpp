#include "gui/subscriptions/watcher_sub.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "gui/app/message.hpp"
#include "gui/app/ui_msg.hpp"
#include "tk/runtime.hpp"

namespace corvane::ui {
namespace {

using namespace std::chrono_literals;

// A watcher without a file watch: the test holds the sending end.
struct Channel {
  std::optional<WatchSender> sender;
  std::shared_ptr<WatcherHandle> handle;

  Channel() {
    auto [tx, rx] = make_watch_channel();
    sender.emplace(std::move(tx));
    handle = share_watcher(VaultWatch{VaultWatchHandle(nullptr), std::move(rx)});
  }
  void queue(std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) sender->send(WatchRemoved{"Persons/p" + std::to_string(i) + ".md"});
  }
};

std::string kind_of(const TreeEventWait& wait) {
  if (const auto* batch = std::get_if<std::vector<TreeEvent>>(&wait)) return "batch of " + std::to_string(batch->size());
  if (std::holds_alternative<NothingYet>(wait)) return "nothing yet";
  return "closed";
}

// The batch sizes of the TreeEventsReceived messages among `messages`.
std::vector<std::size_t> batch_sizes(const std::vector<tk::Message>& messages) {
  std::vector<std::size_t> out;
  for (const tk::Message& m : messages)
    if (const Message* mine = message_of(m))
      if (const auto* received = mine->get_if<m::TreeEventsReceived>()) out.push_back(received->v0->events.size());
  return out;
}

// Messages of the runtime until `count` have arrived (or a generous limit passed).
std::vector<tk::Message> collect(tk::Runtime& runtime, std::size_t count) {
  std::vector<tk::Message> out;
  const auto give_up = std::chrono::steady_clock::now() + 20s;
  while (out.size() < count && std::chrono::steady_clock::now() < give_up) {
    runtime.wait_for(1, 100ms);
    for (tk::Message& m : runtime.drain()) out.push_back(std::move(m));
  }
  return out;
}

TEST(WatcherWait, BatchesAreCappedKeptInOrderAndEndWithTheSender) {
  Channel c;
  EXPECT_EQ(kind_of(wait_for_tree_events(*c.handle)), "nothing yet");
  c.queue(5000);
  TreeEventWait first = wait_for_tree_events(*c.handle);
  ASSERT_EQ(kind_of(first), "batch of 4096");
  const auto& events = std::get<std::vector<TreeEvent>>(first);
  EXPECT_EQ(std::get<WatchRemoved>(events.front()).relative_path, "Persons/p0.md");
  EXPECT_EQ(std::get<WatchRemoved>(events.back()).relative_path, "Persons/p4095.md");
  TreeEventWait second = wait_for_tree_events(*c.handle);
  ASSERT_EQ(kind_of(second), "batch of 904");
  EXPECT_EQ(std::get<WatchRemoved>(std::get<std::vector<TreeEvent>>(second).front()).relative_path, "Persons/p4096.md");
  EXPECT_EQ(kind_of(wait_for_tree_events(*c.handle)), "nothing yet");

  // What was sent before the sender went still arrives; then only "closed".
  c.queue(3);
  c.sender.reset();
  EXPECT_EQ(kind_of(wait_for_tree_events(*c.handle)), "batch of 3");
  EXPECT_EQ(kind_of(wait_for_tree_events(*c.handle)), "closed");
  EXPECT_EQ(kind_of(wait_for_tree_events(*c.handle)), "closed");
}

TEST(WatcherStream, DeliversBatchesThenEndsWhenTheSenderIsGone) {
  Channel c;
  // Queued before the stream starts, so that its first waits find them all.
  c.queue(5000);
  tk::Runtime runtime(1);
  runtime.track(vault_watcher_subscription(c.handle));
  EXPECT_EQ(batch_sizes(collect(runtime, 2)), (std::vector<std::size_t>{4096, 904}));

  // Sent while the stream waits: a wait may end on the first of them, so
  // they can come in more than one batch, but every one comes.
  c.queue(7);
  c.sender.reset();
  std::size_t received = 0;
  const auto give_up = std::chrono::steady_clock::now() + 20s;
  while (received < 7 && std::chrono::steady_clock::now() < give_up)
    for (std::size_t size : batch_sizes(collect(runtime, 1))) {
      EXPECT_GT(size, 0u);
      received += size;
    }
  EXPECT_EQ(received, 7u);
  // The stream has ended: asked for again with the same handle it is kept
  // as it is (not started anew), and nothing more arrives.
  const std::uint64_t starts = runtime.subscription_starts();
  runtime.track(vault_watcher_subscription(c.handle));
  EXPECT_EQ(runtime.subscription_starts(), starts);
  EXPECT_FALSE(runtime.wait_for(1, 300ms));
}

TEST(WatcherStream, ADroppedStreamLetsGoOfTheReceiver) {
  Channel c;
  std::weak_ptr<WatcherHandle> watched = c.handle;
  tk::Runtime runtime(1);
  runtime.track(vault_watcher_subscription(std::move(c.handle)));
  c.queue(2);
  EXPECT_EQ(batch_sizes(collect(runtime, 1)), (std::vector<std::size_t>{2}));

  const auto dropped_at = std::chrono::steady_clock::now();
  runtime.track(tk::Subscription::none());
  // The wait under way runs to its deadline; then nothing holds the handle.
  const auto give_up = dropped_at + 10s;
  while (!watched.expired() && std::chrono::steady_clock::now() < give_up) std::this_thread::sleep_for(1ms);
  EXPECT_TRUE(watched.expired());
  RecordProperty("released_after_ms",
                 static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                      std::chrono::steady_clock::now() - dropped_at)
                                      .count()));
  // The receiving end is gone with it: the watcher's sends now fail.
  EXPECT_FALSE(c.sender->send(WatchRemoved{"Persons/late.md"}));
}

TEST(WatcherStream, IdentityFollowsTheHandleAndTicksTheirGeneration) {
  Channel a, b;
  auto identity = [](const tk::Subscription& s) { return s.recipes().at(0).identity; };
  EXPECT_EQ(identity(vault_watcher_subscription(a.handle)), identity(vault_watcher_subscription(a.handle)));
  EXPECT_NE(identity(vault_watcher_subscription(a.handle)), identity(vault_watcher_subscription(b.handle)));
  EXPECT_EQ(identity(graph_tick_subscription(3)), identity(graph_tick_subscription(3)));
  EXPECT_NE(identity(graph_tick_subscription(3)), identity(graph_tick_subscription(4)));
  EXPECT_NE(identity(map_tick_subscription(3)), identity(map_tick_subscription(4)));
  EXPECT_NE(identity(graph_tick_subscription(3)), identity(map_tick_subscription(3)));

  const tk::Subscription graph_tick = graph_tick_subscription(1);
  const auto& graph = graph_tick.recipes().at(0);
  EXPECT_EQ(graph.period, kGraphTickPeriod);
  EXPECT_EQ(variant_name(*message_of(graph.on_tick({}))), "GraphTick");
  const tk::Subscription map_tick = map_tick_subscription(1);
  const auto& map = map_tick.recipes().at(0);
  EXPECT_EQ(map.period, kMapTickPeriod);
  EXPECT_EQ(variant_name(*message_of(map.on_tick({}))), "MapTick");
}

}  // namespace
}  // namespace corvane::ui
