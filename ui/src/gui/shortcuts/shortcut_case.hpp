#pragma once
// The dispatcher's Shortcut case and the shell's rebinding cases.
#include <optional>

#include "gui/app/app.hpp"
#include "gui/app/message.hpp"
#include "tk/task.hpp"

namespace corvane::ui {

// Shortcut(action): the action's message, dispatched as if the toolkit had
// sent it. While a modal shows, only the settings page's messages act.
// None for any other message.
std::optional<tk::Task> shortcut_own_case(App& app, Message& message);

// StartRebind, KeybindCaptured, CancelRebind, ResetKeybinding and
// ResetAllKeybindings; none for any other message.
std::optional<tk::Task> handle_rebind_message(App& app, const Message& message);

}  // namespace corvane::ui
