/*
 * Turns messages of the home screen, the export options and the computed screens into changes of
 * App fields or calls to openers, and holds the order in which Escape closes things. The
 * dispatching function tests one variant after another. An empty task and an empty optional mean
 * different things: the first says the message was taken and needs no follow-up, the second tells
 * the caller to ask elsewhere. Payloads are moved out only after a match, so a declined message is
 * still whole.
 */
#include "gui/handlers/view_arms.hpp"

#include <string>
#include <utility>

#include "gui/app/app.hpp"
#include "gui/handlers/map_options.hpp"
#include "gui/app/messages/views.hpp"
#include "gui/vault_ops/founder.hpp"
#include "gui/views/openers.hpp"
#include "gui/handlers/network_arms.hpp"

namespace corvane::ui {

namespace {

tk::Task toggle_founder_picker(App& app) {
  app.founder_picker_open = !app.founder_picker_open;
  // Cleared on closing as well as on opening, so text from an earlier search does not come back.
  app.founder_search.clear();
  if (!app.founder_picker_open) return {};
  return tk::Task::focus("home_root_input");
}

void pick_first_steps(App& app, std::string_view key) {
  // Picking the same key twice takes the choice back: with "a" picked, "a" leaves none, while "b"
  // replaces it.
  if (app.first_steps_pick == key)
    app.first_steps_pick.reset();
  else
    app.first_steps_pick = std::string(key);
}

}  // namespace

void escape_cascade(App& app) {
  // 1. The map's cinema mode takes Escape first.
  if (leave_cinema_on_escape(app)) return;
  // 2. The quick find.
  if (app.quick_find_query) {
    // The index goes with the query, so the next find does not start at a row of the old results.
    app.quick_find_query.reset();
    app.quick_find_index = 0;
    return;
  }
  // 3. An open drop-down.
  if (app.open_combo) {
    app.open_combo.reset();
    app.combo_just_opened = false;
    return;
  }
  // 4. An overlay closes through its own controls.
  VaultWorkspace* ws = app.workspace();
  // Ends the cascade without closing anything, so Escape cannot reach the context menu or the
  // highlight behind an open overlay.
  if (!ws || ws->overlay) return;
  // 5. The person's context menu.
  if (ws->context_menu_person) {
    ws->context_menu_person.reset();
    return;
  }
  // 6. The network's highlight.
  if (clear_network_highlight_on_escape(app)) return;
  // 7. The map's pinned person comes with its screen.
}

std::optional<tk::Task> views_arm(App& app, Message& message) {
  // Home screen: founder and first steps.
  if (auto* m = message.get_if<m::FounderSearch>()) {
    app.founder_search = std::move(m->v0);
    return tk::Task{};
  }
  if (auto* m = message.get_if<m::SetFounder>()) {
    // A message without a person is still taken; the founder then stays as it was.
    if (m->v0) set_vault_founder(app, *m->v0);
    return tk::Task{};
  }
  if (message.get_if<m::HomeRootPickToggle>()) return toggle_founder_picker(app);
  if (const auto* m = message.get_if<m::FirstStepsPick>()) {
    pick_first_steps(app, m->v0);
    return tk::Task{};
  }
  if (message.get_if<m::MapEmptyDismiss>()) {
    app.map_empty_dismissed = true;
    return tk::Task{};
  }

  // Export options.
  if (const auto* m = message.get_if<m::SetExportScope>()) {
    app.export_scope = m->v0;
    return tk::Task{};
  }
  if (auto* m = message.get_if<m::ExportPersonSearch>()) {
    app.export_person_search = std::move(m->v0);
    return tk::Task{};
  }
  if (auto* m = message.get_if<m::SetExportPerson>()) {
    app.export_person = std::move(m->v0);
    app.export_person_search.clear();
    return tk::Task{};
  }

  // The computed screens.
  if (message.get_if<m::ShowStats>()) {
    show_statistics(app);
    return tk::Task{};
  }
  if (message.get_if<m::ShowSnapshot>()) {
    show_snapshot(app);
    return tk::Task{};
  }
  if (message.get_if<m::ShowResearchHealth>()) {
    show_research_health(app);
    return tk::Task{};
  }
  if (const auto* m = message.get_if<m::ShowAnalysis>()) {
    show_analysis(app, m->v0);
    return tk::Task{};
  }

  // The year snapshot.
  if (const auto* m = message.get_if<m::SnapshotYearChanged>()) {
    set_snapshot_year(app, m->v0);
    return tk::Task{};
  }
  if (auto* m = message.get_if<m::SnapshotYearInput>()) {
    snapshot_year_typed(app, std::move(m->v0));
    return tk::Task{};
  }
  if (message.get_if<m::SnapshotYearReleased>()) {
    snapshot_year_released(app);
    return tk::Task{};
  }
  if (message.get_if<m::SnapshotSettleTick>()) {
    // The App's clock, the one that stamped the year's change.
    snapshot_settle_tick(app, app.clock->now());
    return tk::Task{};
  }

  // Runs the full Escape order, in which the network's highlight is only a late step.
  if (message.get_if<m::GraphClearHighlight>()) {
    escape_cascade(app);
    return tk::Task{};
  }
  return std::nullopt;
}

}  // namespace corvane::ui
