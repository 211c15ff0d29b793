#pragma once
// The views' messages: back and forward through the history of the view in
// front. The screens' own cases come with the screens.
#include <optional>

#include "gui/app/handler.hpp"

namespace corvane::ui {

HandlerOutcome handle_views_message(App& app, Message message);

// The dispatcher's tab cases (SelectView, CloseView, OpenCompare,
// OpenManualCompare); none for any other message.
std::optional<tk::Task> tab_own_case(App& app, Message& message);

}  // namespace corvane::ui
