#pragma once
// The one bridge between the application's messages and the toolkit's
// opaque ones: UI code hands controls ui::msg(...) and reads what comes
// back with message_of.
#include "gui/app/message.hpp"
#include "tk/message.hpp"

namespace corvane::ui {

tk::Message msg(Message message);
// The application message inside, or nullptr when the toolkit message holds
// another type (or nothing).
const Message* message_of(const tk::Message& message);

}  // namespace corvane::ui
