#include "gui/handlers/shell.hpp"

#include "gui/app/status.hpp"
#include "gui/shortcuts/shortcut_case.hpp"

namespace corvane::ui {

HandlerOutcome handle_shell_message(App& app, Message message) {
  if (message.get_if<m::StatusTick>()) {
    if (app.status && !app.status->is_error() && !app.status->persistent &&
        status_hold_over(app.status_shown_at, app.clock->now())) {
      app.status.reset();
      app.status_shown_at.reset();
    }
    return HandlerOutcome::consumed();
  }
  if (message.get_if<m::ClearStatus>()) {
    app.status.reset();
    app.status_shown_at.reset();
    return HandlerOutcome::consumed();
  }
  if (message.get_if<m::CloseModal>()) {
    if (VaultWorkspace* ws = app.workspace()) ws->overlay.reset();
    return HandlerOutcome::consumed();
  }
  if (auto task = handle_rebind_message(app, message)) return HandlerOutcome::consumed(std::move(*task));
  // The tick only makes the window draw the next frame of an animation.
  if (message.get_if<m::AnimationTick>()) return HandlerOutcome::consumed();
  return HandlerOutcome::pass(std::move(message));
}

}  // namespace corvane::ui
