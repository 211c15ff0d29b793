#pragma once
// The shell's messages: the status line's tick and clearing, the modal
// slot's dismissal, the animation tick, the shortcut capture, the side
// panels (shell_panels.hpp) and the interface language.
#include "gui/app/handler.hpp"

namespace corvane::ui {

HandlerOutcome handle_shell_message(App& app, Message message);

}  // namespace corvane::ui
