#pragma once
// What every handler speaks: the answer of a chained handler, and the
// dispatcher's services that handlers, shortcuts and subscriptions call
// (replaying history, the rebind capture flag, log cuts, scroll snaps). The
// chain itself and App::update live above everything (gui/app/update).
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
