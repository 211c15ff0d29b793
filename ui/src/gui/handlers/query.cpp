#include "gui/handlers/query.hpp"

#include <cstdint>
#include <utility>

#include "gui/app/messages/query.hpp"
#include "gui/jobs/deliver.hpp"

namespace corvane::ui {

namespace {

// The pane of that id in any open query screen, the active one first; none
// when it was closed meanwhile.
QueryPane* find_pane(VaultWorkspace& ws, std::uint64_t id) {
  QueryPane* found = nullptr;
  for_each_screen_of_kind<QueryScreen>(ws, [&](QueryScreen& screen) {
    for (QueryPane& pane : screen.panes)
      if (!found && pane.id == id) found = &pane;
  });
  return found;
}

}  // namespace

HandlerOutcome handle_query_message(App& app, Message message) {
  if (auto* m = message.get_if<m::QueryRecomputed>()) {
    if (VaultWorkspace* ws = app.workspace())
      if (QueryPane* pane = find_pane(*ws, m->v0))
        if (deliver_result(app, pane->job, m->v1, std::move(m->v2))) {
          pane->visible_rows = kQueryVisibleRows;
          pane->scroll = 0.0f;
        }
    return HandlerOutcome::consumed();
  }
  if (auto* m = message.get_if<m::QueryRecomputeFailed>()) {
    tk::Task wake;
    if (VaultWorkspace* ws = app.workspace())
      if (QueryPane* pane = find_pane(*ws, m->v0)) wake = deliver_failure(app, pane->job, m->v1);
    return HandlerOutcome::consumed(std::move(wake));
  }
  return HandlerOutcome::pass(std::move(message));
}

}  // namespace corvane::ui
