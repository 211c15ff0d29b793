#pragma once
// The update dispatcher: every message reaches the App through App::update,
// which offers it to the chained handler of its group, then to its own
// cases, and afterwards keeps the state derived from the vault current.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "gui/app/app.hpp"
#include "gui/app/message.hpp"
#include "tk/task.hpp"

namespace corvane::ui {

// The answer of one chained handler: it took the message (with the task of
// its follow-up work, possibly empty), or hands it back unchanged.
struct HandlerOutcome {
  struct Consumed {
    tk::Task task;
  };
  struct Pass {
    Message message;
  };
  std::variant<Consumed, Pass> value;

  static HandlerOutcome consumed(tk::Task task = {}) { return {Consumed{std::move(task)}}; }
  static HandlerOutcome pass(Message message) { return {Pass{std::move(message)}}; }
  bool is_consumed() const { return std::holds_alternative<Consumed>(value); }
};

using MessageHandler = HandlerOutcome (*)(App&, Message);

struct HandlerEntry {
  Owner owner;
  std::string_view name;
  MessageHandler handler;
};

inline constexpr std::size_t kChainLength = 14;
using HandlerTable = std::array<HandlerEntry, kChainLength>;

// The chain in table order (MESSAGE_HANDLERS): built once by
// register_message_handlers.
const HandlerTable& message_handlers();
// The fourteen entries in table order, each a stub that hands every message
// back; a subsystem replaces its stub in register_message_handlers.
HandlerTable unbuilt_handler_chain();
// The one place where handlers plug into the chain (handlers.cpp).
HandlerTable register_message_handlers();
HandlerOutcome pass_unbuilt(App& app, Message message);

// The index of a chained owner in the table; none for the wrappers and the
// dispatcher's own cases.
std::optional<std::size_t> chain_index(Owner owner);

// The longest prefix of `text` of at most `limit` bytes that ends on a
// character boundary.
std::string_view cut_utf8(std::string_view text, std::size_t limit);
inline constexpr std::size_t kUnhandledLogLimit = 1024;

// Whether a pending shortcut rebind survives the message (ticks, the key
// capture itself and the window's own measuring messages).
bool keeps_pending_rebind(const Message& message);

// The process-wide mirror of App::pending_rebind, read by the keyboard
// subscription.
bool rebind_capture_active();
void set_rebind_capture_active(bool active);

// The history entry a view-opening message records, if it is one.
std::optional<NavEntry> nav_entry_of(const Message& message);
// The message that shows a history entry again.
Message replay_message(const NavEntry& entry);
// Dispatches the entry's message with replaying_history set, so it is not
// recorded again.
tk::Task replay_nav_entry(App& app, const NavEntry& entry);

// Snaps the scrollable with this widget id to a relative offset (0 = top).
tk::Task snap_scrollable_task(std::string id, float relative_offset);

}  // namespace corvane::ui
