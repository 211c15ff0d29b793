/*
 * Stores a new status line, counts the change and stamps its time.
 */
#include <utility>

#include "gui/app/app.hpp"

namespace corvane::ui {

void App::replace_status(StatusLine line) {
  status = std::move(line);
  ++status_changes;
  status_shown_at = clock->now();
}

}  // namespace corvane::ui
