#pragma once
// The views handler's arms of the timeline: opening it, its event groups
// and bands, its zoom steps, pan and zoom, and the layout job's answers.
#include <optional>

#include "gui/app/message.hpp"
#include "tk/task.hpp"

namespace corvane::ui {

struct App;

// The arm's task when `message` is one of these variants; none otherwise.
std::optional<tk::Task> timeline_arm(App& app, Message& message);

}  // namespace corvane::ui
