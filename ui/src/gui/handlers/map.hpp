#pragma once
// The place cases of the views' handler: the places panel's filter and
// search, and the place editor's inputs.
#include <optional>

#include "gui/app/message.hpp"
#include "tk/task.hpp"

namespace corvane::ui {

struct App;

// None for a message that is not one of them; without a vault each drops
// its payload and changes nothing.
std::optional<tk::Task> map_place_arm(App& app, Message& message);

}  // namespace corvane::ui
