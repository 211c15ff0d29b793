#pragma once
// The pieces the canvas screens (tree, network, timeline) share: a pill
// button of the top row, drawn but inert without a message, and the muted
// notice that stands in for the canvas.
#include <optional>
#include <string>

#include "gui/app/message.hpp"
#include "tk/element.hpp"

namespace corvane::ui {

tk::Element screen_bar_button(std::string label, std::optional<Message> message, std::string id);
tk::Element screen_notice(std::string text, std::string id);

}  // namespace corvane::ui
