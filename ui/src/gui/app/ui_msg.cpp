/*
 * Wraps a Message by moving it in, and finds it by type.
 */
#include "gui/app/ui_msg.hpp"

#include "tk/typed.hpp"

namespace corvane::ui {

tk::Message msg(Message message) { return tk::msg(std::move(message)); }

const Message* message_of(const tk::Message& message) { return tk::as<Message>(message); }

}  // namespace corvane::ui
