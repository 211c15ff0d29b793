#pragma once
// The shell's messages: the status line's tick and clearing, the modal
// slot's dismissal and the animation tick. The shell's other cases come
// with its panels.
#include "gui/app/update.hpp"

namespace corvane::ui {

HandlerOutcome handle_shell_message(App& app, Message message);

}  // namespace corvane::ui
