/*
 * Turns a vault watcher's channel into batched messages for the GUI and builds the periodic tick
 * streams. Each watcher stream starts a detached thread that does the blocking waits; the two meet
 * in a relay guarded by one mutex, where the stream sets a request, the thread clears it and
 * leaves a result. Batches are sent on, an empty wait leads to another request, and a closed
 * channel ends both sides.
 */
#include "gui/subscriptions/watcher_sub.hpp"

#include <atomic>
#include <condition_variable>
#include <optional>
#include <stop_token>
#include <thread>
#include <utility>

#include <fmt/format.h>

#include "gui/app/message.hpp"
#include "gui/app/ui_msg.hpp"

namespace corvane::ui {

namespace {

// Relaxed order is enough: only the uniqueness of the numbers matters, and no other data is
// published through them.
std::atomic<std::uint64_t> g_next_watcher_serial{1};

// The hand-over between a stream and the thread that waits for it: the
// stream asks for one wait at a time and takes its result; the waiter owns
// the handle, so a stream that is dropped returns at once and the waiter
// lets go of the handle after the wait under way.
struct WaitRelay {
  std::mutex mutex;
  // The `_any` variant is needed for the wait that takes a stop token. Both sides sleep on this
  // one variable, so each wait has its own predicate.
  std::condition_variable_any changed;
  bool wanted = false;
  bool dropped = false;
  std::optional<TreeEventWait> result;
};

// Both pointers are taken by value because the detached thread can outlive the stream that started
// it.
void wait_on_request(std::shared_ptr<WaitRelay> relay, std::shared_ptr<WatcherHandle> handle) {
  for (;;) {
    {
      std::unique_lock lock(relay->mutex);
      relay->changed.wait(lock, [&] { return relay->wanted || relay->dropped; });
      if (relay->dropped) return;
      relay->wanted = false;
    }
    // Waits without the relay's mutex, so a stream told to stop meanwhile need not sit out the
    // wait.
    TreeEventWait found = wait_for_tree_events(*handle);
    const bool closed = std::holds_alternative<WatcherClosed>(found);
    {
      std::lock_guard lock(relay->mutex);
      relay->result = std::move(found);
    }
    relay->changed.notify_all();
    if (closed) return;
  }
}

void run_watcher_stream(const std::shared_ptr<WatcherHandle>& handle, tk::Sink& out, std::stop_token stop) {
  auto relay = std::make_shared<WaitRelay>();
  std::thread(wait_on_request, relay, handle).detach();
  for (;;) {
    TreeEventWait found;
    {
      std::unique_lock lock(relay->mutex);
      relay->wanted = true;
      relay->changed.notify_all();
      // False only when a stop was requested and no result is there; a result already present is
      // still taken and sent.
      if (!relay->changed.wait(lock, stop, [&] { return relay->result.has_value(); })) {
        relay->dropped = true;
        relay->changed.notify_all();
        return;
      }
      found = std::move(*relay->result);
      // A moved-from optional still has a value, so without this the next round would take the
      // emptied result at once.
      relay->result.reset();
    }
    if (auto* batch = std::get_if<std::vector<TreeEvent>>(&found)) {
      auto shared = std::make_shared<const TreeEventBatch>(TreeEventBatch{std::move(*batch)});
      out.send(msg(m::TreeEventsReceived{std::move(shared)}));
    } else if (std::holds_alternative<WatcherClosed>(found)) {
      return;
    }
  }
}

}  // namespace

WatcherHandle::WatcherHandle(VaultWatch watch)
    : watch_(std::move(watch)), serial_(g_next_watcher_serial.fetch_add(1, std::memory_order_relaxed)) {}

std::shared_ptr<WatcherHandle> share_watcher(VaultWatch watch) {
  return std::make_shared<WatcherHandle>(std::move(watch));
}

TreeEventWait wait_for_tree_events(WatcherHandle& handle) {
  std::lock_guard lock(handle.mutex_);
  WatchReceiver& events = handle.watch_.events;
  std::optional<TreeEvent> first = events.receive_for(kTreeEventWait);
  if (!first) {
    if (events.closed()) return WatcherClosed{};
    return NothingYet{};
  }
  std::vector<TreeEvent> batch;
  batch.push_back(std::move(*first));
  // With 5000 events queued and no more arriving, one call returns 4096 and the next 904.
  while (batch.size() < kTreeEventBatchLimit) {
    std::optional<TreeEvent> next = events.try_receive();
    if (!next) break;
    batch.push_back(std::move(*next));
  }
  return batch;
}

tk::Subscription vault_watcher_subscription(std::shared_ptr<WatcherHandle> handle) {
  // Built before the capture below moves `handle` away; serial 3 gives "vault_watcher#3".
  std::string key = fmt::format("vault_watcher#{}", handle->serial());
  return tk::Subscription::channel(std::move(key), [handle = std::move(handle)](tk::Sink& out, std::stop_token stop) {
    run_watcher_stream(handle, out, std::move(stop));
  });
}

tk::Subscription graph_tick_subscription(std::uint64_t graph_sim_generation) {
  tk::Subscription tick = tk::Subscription::every(kGraphTickPeriod, [](tk::Instant) { return msg(m::GraphTick{}); });
  tick.with_key(fmt::format("graph_tick#{}", graph_sim_generation));
  return tick;
}

tk::Subscription map_tick_subscription(std::uint64_t map_playback_generation) {
  tk::Subscription tick = tk::Subscription::every(kMapTickPeriod, [](tk::Instant) { return msg(m::MapTick{}); });
  tick.with_key(fmt::format("map_tick#{}", map_playback_generation));
  return tick;
}

}  // namespace corvane::ui
