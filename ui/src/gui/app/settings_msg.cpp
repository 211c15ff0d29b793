/*
 * Moves a settings payload into a shared, read-only object inside a message.
 */
#include "gui/app/settings_msg.hpp"

#include <memory>

namespace corvane::ui {

Message settings_message(SettingsMsg msg) { return m::Settings{std::make_shared<const SettingsMsg>(std::move(msg))}; }

}  // namespace corvane::ui
