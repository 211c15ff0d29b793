#pragma once
// The place cases of the views' handler: the places panel's filter and
// search, and the place editor's inputs.
#include <optional>
#include <string>

#include "gui/app/message.hpp"
#include "tk/task.hpp"

namespace corvane::ui {

struct App;

// None for a message that is not one of them; without a vault each drops
// its payload and changes nothing.
std::optional<tk::Task> map_place_arm(App& app, Message& message);

// The place editor on the place note of `id` (its first note in scan
// order), read from the one file the index names for it; nothing changes
// when no note has the id.
void open_place_editor_by_id(App& app, const std::string& id);

}  // namespace corvane::ui
