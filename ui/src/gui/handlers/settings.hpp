#pragma once
// The settings page as a whole: opening and closing it, switching its
// section, and the questions asked inside it. The page's own controls send
// ordinary messages that other handlers take.
#include <cstdint>
#include <variant>

#include "gui/app/handler.hpp"
#include "gui/app/settings_msg.hpp"

namespace corvane::ui {

HandlerOutcome handle_settings_message(App& app, Message message);

// How many snapshots of config.toml the page has taken: a message handled
// inside another (a shortcut's own message) takes the one its caller would
// take again, so the caller skips it.
std::uint64_t settings_snapshots_taken();

}  // namespace corvane::ui
