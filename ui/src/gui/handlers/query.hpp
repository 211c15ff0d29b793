#pragma once
// The query screen's messages. Results of the panes' jobs find their pane by
// id: first in the active query screen, then in the other tabs' in order.
#include "gui/app/handler.hpp"

namespace corvane::ui {

HandlerOutcome handle_query_message(App& app, Message message);

}  // namespace corvane::ui
