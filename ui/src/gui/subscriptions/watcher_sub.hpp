#pragma once
// The window's side of the vault watcher's channel: a stream that waits for
// change reports off the GUI thread and hands them to the dispatcher in
// batches, and the two periodic tick streams of the network and map views.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <variant>
#include <vector>

#include "gui/app/tree_event_batch.hpp"
#include "tk/subscription.hpp"
#include "vault/watcher.hpp"

namespace corvane::ui {

// What one wait on the channel found.
struct NothingYet {
  bool operator==(const NothingYet&) const = default;
};
struct WatcherClosed {
  bool operator==(const WatcherClosed&) const = default;
};
using TreeEventWait = std::variant<std::vector<TreeEvent>, NothingYet, WatcherClosed>;

class WatcherHandle;
TreeEventWait wait_for_tree_events(WatcherHandle& handle);

// The receiving end of the watcher's channel, shared by the workspace and
// the streams built from it. The lock lets an old stream that is still
// waiting and a new one share the receiver without splitting a batch.
class WatcherHandle {
 public:
  explicit WatcherHandle(VaultWatch watch);
  WatcherHandle(const WatcherHandle&) = delete;
  WatcherHandle& operator=(const WatcherHandle&) = delete;

  // Distinct for every handle ever made: the stream's key. An address could
  // be handed out again once a handle is freed.
  std::uint64_t serial() const { return serial_; }

 private:
  friend TreeEventWait wait_for_tree_events(WatcherHandle& handle);
  std::mutex mutex_;
  VaultWatch watch_;
  std::uint64_t serial_;
};

// The handle of a watcher the vault-open job started.
std::shared_ptr<WatcherHandle> share_watcher(VaultWatch watch);

// A batch holds at most this many events; a longer burst is several batches.
inline constexpr std::size_t kTreeEventBatchLimit = 4096;
// How long one wait holds the lock (and its thread) at most.
inline constexpr std::chrono::milliseconds kTreeEventWait{50};

// wait_for_tree_events blocks for at most kTreeEventWait: the first event
// and those already waiting behind it (up to the limit), nothing yet, or
// closed once the sending side is gone and every event has been taken.
// Never called on the GUI thread.

// Sends TreeEventsReceived with each batch until the watcher's sending side
// is gone; the same handle asked for again keeps the stream, another handle
// starts a new one. A dropped stream lets go of the handle within one wait.
tk::Subscription vault_watcher_subscription(std::shared_ptr<WatcherHandle> handle);

// GraphTick every 16 ms and MapTick every 120 ms, restarted whenever the
// generation they are keyed by changes. Ticks are not caught up.
inline constexpr std::chrono::milliseconds kGraphTickPeriod{16};
inline constexpr std::chrono::milliseconds kMapTickPeriod{120};
tk::Subscription graph_tick_subscription(std::uint64_t graph_sim_generation);
tk::Subscription map_tick_subscription(std::uint64_t map_playback_generation);

}  // namespace corvane::ui
