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

#include "gui/app/handler.hpp"

namespace corvane::ui {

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

}  // namespace corvane::ui
