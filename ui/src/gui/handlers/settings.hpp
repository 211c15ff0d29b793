#pragma once
// The settings page as a whole: opening and closing it, switching its
// section, and the questions asked inside it. The page's own controls send
// ordinary messages that other handlers take.
#include <variant>

#include "gui/app/handler.hpp"
#include "gui/app/settings_msg.hpp"

namespace corvane::ui {

HandlerOutcome handle_settings_message(App& app, Message message);

}  // namespace corvane::ui
