/*
 * Passes a views message along the arms of the map, tree, network, timeline and related screens
 * until one takes it, and handles snapshot results and history steps itself once they have
 * declined. A history step finds the view in front, moves within that view's own history and
 * replays the entry it reaches. The tab messages have a separate function with the arms'
 * convention: a task when taken, an empty optional otherwise.
 */
#include "gui/handlers/views.hpp"

#include <utility>

#include "gui/app/nav_history.hpp"
#include "gui/handlers/geocode.hpp"
#include "gui/handlers/history.hpp"
#include "gui/handlers/map.hpp"
#include "gui/handlers/map_export.hpp"
#include "gui/handlers/map_options.hpp"
#include "gui/handlers/map_playback.hpp"
#include "gui/handlers/map_screen.hpp"
#include "gui/handlers/place_data.hpp"
#include "gui/handlers/places_file.hpp"
#include "gui/handlers/network_arms.hpp"
#include "gui/handlers/timeline_arms.hpp"
#include "gui/handlers/relief.hpp"
#include "gui/handlers/sound.hpp"
#include "gui/handlers/tree.hpp"
#include "gui/handlers/view_arms.hpp"
#include "gui/jobs/deliver.hpp"
#include "gui/state/tabs.hpp"

namespace corvane::ui {

namespace {

// Steps the history of the view in front and shows the entry it lands on.
tk::Task step_history(App& app, bool back) {
  const VaultWorkspace* ws = app.workspace();
  if (!ws) return {};
  // A view may have no key, and a key may have no history; in both cases Back and Forward do
  // nothing.
  const auto key = view_key(ws->main_tab);
  if (!key) return {};
  const auto nav = nav_view_of(*key);
  if (!nav) return {};
  // Moves the position in the history first; showing the entry is a separate step, and with no
  // entry to land on the view stays as it is.
  auto entry = back ? history_step_back(app.nav_histories, *nav) : history_step_forward(app.nav_histories, *nav);
  if (!entry) return {};
  return replay_nav_entry(app, *entry);
}

}  // namespace

HandlerOutcome handle_views_message(App& app, Message message) {
  if (auto task = views_arm(app, message)) return HandlerOutcome::consumed(std::move(*task));
  if (auto task = map_playback_arm(app, message)) return HandlerOutcome::consumed(std::move(*task));
  if (auto task = map_screen_arm(app, message)) return HandlerOutcome::consumed(std::move(*task));
  if (auto task = map_options_arm(app, message)) return HandlerOutcome::consumed(std::move(*task));
  if (auto task = map_export_arm(app, message)) return HandlerOutcome::consumed(std::move(*task));
  // CanvasPan and Zoom are taken here only when a tree tab is in front; otherwise they go on to
  // the arms below.
  if (auto task = tree_arm(app, message)) return HandlerOutcome::consumed(std::move(*task));
  if (auto task = geocode_arm(app, message)) return HandlerOutcome::consumed(std::move(*task));
  if (auto task = map_place_arm(app, message)) return HandlerOutcome::consumed(std::move(*task));
  if (auto task = places_file_arm(app, message)) return HandlerOutcome::consumed(std::move(*task));
  if (auto task = network_arm(app, message)) return HandlerOutcome::consumed(std::move(*task));
  if (auto task = timeline_arm(app, message)) return HandlerOutcome::consumed(std::move(*task));
  if (auto task = place_data_arm(app, message)) return HandlerOutcome::consumed(std::move(*task));
  if (auto task = relief_arm(app, message)) return HandlerOutcome::consumed(std::move(*task));
  if (auto task = sound_arm(app, message)) return HandlerOutcome::consumed(std::move(*task));
  if (auto* m = message.get_if<m::SnapshotReady>()) {
    // Each open snapshot screen is offered the result against its own job state. The message
    // counts as consumed even without a workspace.
    if (VaultWorkspace* ws = app.workspace())
      for_each_screen_of_kind<SnapshotScreen>(
          *ws, [&](SnapshotScreen& s) { deliver_result(app, s.job, m->v0, std::move(m->v1)); });
    return HandlerOutcome::consumed();
  }
  if (auto* m = message.get_if<m::SnapshotFailed>()) {
    tk::Task wake;
    if (VaultWorkspace* ws = app.workspace())
      for_each_screen_of_kind<SnapshotScreen>(*ws, [&](SnapshotScreen& s) {
        // A delivery may hand back a none task, which must not replace a real one kept from
        // another screen.
        if (tk::Task t = deliver_failure(app, s.job, m->v0); !t.is_none()) wake = std::move(t);
      });
    return HandlerOutcome::consumed(std::move(wake));
  }
  if (message.get_if<m::NavBack>()) return HandlerOutcome::consumed(step_history(app, true));
  if (message.get_if<m::NavForward>()) return HandlerOutcome::consumed(step_history(app, false));
  return HandlerOutcome::pass(std::move(message));
}

std::optional<tk::Task> tab_own_case(App& app, Message& message) {
  if (const auto* m = message.get_if<m::SelectView>()) {
    app.select_view(m->v0);
    // The view is selected first; the history diff alone needs a follow-up task, which refreshes
    // the working tree's differences.
    if (std::holds_alternative<view::HistoryDiff>(m->v0)) return refresh_working_tree_diff(app);
    return tk::Task{};
  }
  if (const auto* m = message.get_if<m::CloseView>()) {
    // This view has state outside its tab, so the graph preview is run and the target dropped
    // before the tab closes; the target would otherwise outlive its form.
    if (std::holds_alternative<view::AddRelative>(m->v0)) {
      app.preview_edit_in_graph();
      if (VaultWorkspace* ws = app.workspace()) ws->add_relative_target.reset();
    }
    app.close_view(m->v0);
    return tk::Task{};
  }
  if (auto* m = message.get_if<m::OpenCompare>()) {
    app.open_compare(std::move(m->keep), std::move(m->drop), m->score, std::move(m->reason));
    return tk::Task{};
  }
  if (auto* m = message.get_if<m::OpenManualCompare>()) {
    app.open_manual_compare(std::move(m->a), std::move(m->b));
    return tk::Task{};
  }
  return std::nullopt;
}

}  // namespace corvane::ui
