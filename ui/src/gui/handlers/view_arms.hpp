#pragma once
// The views handler's arms for the home screen's founder picker and first
// steps, the export options, the computed screens and their openers, the
// year snapshot's field, slider and settling, and the Escape cascade.
#include <optional>

#include "gui/app/message.hpp"
#include "tk/task.hpp"

namespace corvane::ui {

struct App;

// The arm's task when `message` is one of these variants (each is taken,
// also when its arm does nothing); none for any other message, which is
// left as it was.
std::optional<tk::Task> views_arm(App& app, Message& message);

// Escape: closes the one thing nearest the user (the first step that
// applies) and nothing else.
void escape_cascade(App& app);

}  // namespace corvane::ui
