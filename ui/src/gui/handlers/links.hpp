#pragma once
// The dispatcher's own cases for links and inspector navigation: OpenUrl,
// GoToList, InspectorBack, GoHome and GoToDetail.
#include <optional>
#include <string_view>

#include "gui/app/message.hpp"
#include "tk/task.hpp"

namespace corvane::ui {

struct App;

// Whether a text may be handed to the system as a web link.
bool is_openable_url(std::string_view text);

// The case's task when the message is one of these, else none.
std::optional<tk::Task> link_own_case(App& app, Message& message);

}  // namespace corvane::ui
