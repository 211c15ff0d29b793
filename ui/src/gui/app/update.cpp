#include "gui/app/update.hpp"

#include <utility>
#include <vector>

#include "config/panel_layout.hpp"
#include "files.hpp"
#include "gui/app/status.hpp"
#include "gui/handlers/map_options.hpp"
#include "gui/handlers/map_playback.hpp"
#include "gui/handlers/duplicates.hpp"
#include "gui/handlers/history.hpp"
#include "gui/handlers/links.hpp"
#include "gui/handlers/record_capture.hpp"
#include "gui/handlers/settings.hpp"
#include "gui/handlers/views.hpp"
#include "gui/views/tree/screen.hpp"
#include "gui/panels/research_log.hpp"
#include "gui/panels/sources.hpp"
#include "gui/shell/root/root.hpp"
#include "gui/shortcuts/shortcut_case.hpp"
#include "gui/state/panels.hpp"
#include "gui/vault_ops/reload.hpp"
#include "gui/views/network/view_model.hpp"
#include "i18n/text_args.hpp"
#include "logging.hpp"

namespace corvane::ui {

namespace {

bool settings_page_open(const App& app) {
  const VaultWorkspace* ws = app.workspace();
  return ws && ws->overlay && std::holds_alternative<SettingsOverlay>(*ws->overlay);
}

constexpr const char* kUpdateLog = "corvane_ui::gui::app";

bool panel_open(const VaultWorkspace& ws, PanelId panel) {
  for (const PanelSlot& slot : ws.panel_layout)
    if (slot.kind == static_cast<std::uint8_t>(panel)) return slot.open;
  return false;
}

// --- Pre-step 3: the wrappers ----------------------------------------------

// The query screen's active pane follows the pane a message came from; an
// index past its panes selects nothing.
void select_query_pane(App& app, std::size_t pane) {
  QueryScreen* screen = app.workspace()->main_tab.as<QueryScreen>();
  if (screen && pane < screen->panes.size()) screen->active_pane = pane;
}

// ConfirmAccept: the stored message of a Confirm overlay takes its place.
// False when there is nothing to dispatch (no vault, no question, or
// another kind of overlay, which stays).
bool take_confirmed(App& app, Message& message) {
  VaultWorkspace* ws = app.workspace();
  if (!ws || !ws->overlay) return false;
  auto* confirm = std::get_if<ConfirmOverlay>(&*ws->overlay);
  if (!confirm) return false;
  Message stored = std::move(*confirm->on_confirm);
  ws->overlay.reset();
  message = std::move(stored);
  return true;
}

// --- The dispatcher's own cases ---------------------------------------------

// What the dispatcher takes itself; none when the case is not built yet.
// Each area answers the cases it owns and none for the others.
std::optional<tk::Task> own_case(App& app, Message& message) {
  // tabs
  if (auto t = tab_own_case(app, message)) return t;

  // links
  if (auto t = link_own_case(app, message)) return t;

  // shortcuts
  if (auto t = shortcut_own_case(app, message)) return t;

  // reload
  if (auto t = reload_own_case(app, message)) return t;

  // history
  if (auto t = history_own_case(app, message)) return t;

  // side panels and language: the people panel's search text (its owner,
  // the edit form, does not take it yet)
  if (const auto* m = message.get_if<m::SearchChanged>()) {
    app.people_search = m->v0;
    return tk::Task{};
  }

  // duplicates and record capture
  if (auto t = duplicates_own_case(app, message)) return t;
  if (auto t = record_capture_own_case(app, message)) return t;

  // sources and research
  if (auto t = sources_own_case(app, message)) return t;
  if (auto t = research_log_own_case(app, message)) return t;

  return std::nullopt;
}

tk::Task dispatch(App& app, Message message) {
  if (const auto index = chain_index(owner_of(message))) {
    HandlerOutcome outcome = message_handlers()[*index].handler(app, std::move(message));
    if (auto* consumed = std::get_if<HandlerOutcome::Consumed>(&outcome.value)) return std::move(consumed->task);
    message = std::move(std::get<HandlerOutcome::Pass>(outcome.value).message);
  }
  if (auto task = own_case(app, message)) return std::move(*task);
  if (log::enabled(log::Level::Warn)) {
    const std::string text = debug_text(message);
    LOG_WARN(kUpdateLog, "unhandled message: {}", cut_utf8(text, kUnhandledLogLimit));
  }
  return {};
}

// --- Post-steps ---------------------------------------------------------------
// B, C, D, F, H, I and J belong to the derived lists, the map geometry, the
// side panels, the map upkeep, the full reload, the automatic snapshot and
// the background scans; each fills its hook when it exists.

void rebuild_derived_lists_if_stale(App& app) {
  const VaultWorkspace* ws = app.workspace();
  if (ws != nullptr && app.derived_lists_revision != ws->data_revision) app.rebuild_derived_lists();
}

// A map's geometry laid out for other places than the current ones is
// marked stale; the map's job lays it out again.
void mark_stale_map_geometry(App& app) {
  VaultWorkspace* ws = app.workspace();
  if (ws == nullptr) return;
  auto mark = [&](ViewTab& tab) {
    MapScreen* map = tab.as<MapScreen>();
    if (map != nullptr && map->has_geometry && map->geometry_place_revision != ws->place_revision)
      map->geometry_stale = true;
  };
  mark(ws->main_tab);
  for (ViewTab& tab : ws->extra_tabs) mark(tab);
}

void follow_panel_transitions(App& app) { update_panel_transitions(app); }

void persist_map_look_and_clamp_playback(App& app) {
  sync_map_film_settings(app);
  map_playback_upkeep(app);
}

tk::Task start_full_vault_reload(App& app) { return app.start_full_vault_reload().value_or(tk::Task{}); }

tk::Task start_auto_snapshot(App& app) { return auto_snapshot_after_update(app); }

tk::Task start_background_scans(App& app) { return app.start_background_work(); }

void stamp_status(App& app, const std::optional<StatusLine>& before) {
  if (app.status != before) app.status_shown_at = app.status ? std::optional(app.clock->now()) : std::nullopt;
  app.status_pinned = false;
}

// A pass cut off before that a background job (or a pass begun on this
// thread) put right as it took the vault's lock is told as the open tells
// one; a line already shown is not told twice, and one of a vault no
// longer open is not told at all.
void show_kept_pass_recoveries(App& app) {
  std::vector<PassRecovery> kept = take_kept_pass_recoveries();
  const VaultWorkspace* ws = app.workspace();
  if (!ws) return;
  const std::string vault = display_path(ws->vault_root) + "/";
  for (const PassRecovery& recovered : kept) {
    if (!recovered.journal.starts_with(vault)) continue;
    StatusLine line = pass_recovery_status_line(recovered);
    if (app.status && app.status->text == line.text) continue;
    app.set_status(std::move(line));
  }
}

void show_update_notice(App& app) {
  if (!app.update_notice || !app.vault_open() || app.status) return;
  std::string version = std::move(*app.update_notice);
  app.update_notice.reset();
  app.set_status(StatusLine::ordinary(
      lookup_text_with_args("update.available_status", {{"app", app.title()}, {"version", std::move(version)}})));
}

tk::Task scroll_edit_form(App& app) {
  VaultWorkspace* ws = app.workspace();
  if (!ws) return {};
  if (!ws->selected_person) {
    app.scrolled_edit_person.reset();
    return {};
  }
  if (app.scrolled_edit_person == ws->selected_person) return {};
  app.scrolled_edit_person = ws->selected_person;
  if (panel_open(*ws, PanelId::Inspector)) app.inspector_changed_at = app.clock->now();
  return snap_scrollable_task("edit-scroll-" + *ws->selected_person, 0.0f);
}

}  // namespace

// --- The chain ------------------------------------------------------------------

HandlerOutcome pass_unbuilt(App&, Message message) { return HandlerOutcome::pass(std::move(message)); }

HandlerTable unbuilt_handler_chain() {
  return {{
      {Owner::UpdateCheck, "handle_update_check_message", pass_unbuilt},
      {Owner::Vault, "handle_vault_message", pass_unbuilt},
      {Owner::Views, "handle_views_message", pass_unbuilt},
      {Owner::MapPreset, "handle_map_preset_message", pass_unbuilt},
      {Owner::Query, "handle_query_message", pass_unbuilt},
      {Owner::EditForm, "handle_edit_form_message", pass_unbuilt},
      {Owner::Shell, "handle_shell_message", pass_unbuilt},
      {Owner::Window, "handle_window_message", pass_unbuilt},
      {Owner::Vocabulary, "handle_vocabulary_message", pass_unbuilt},
      {Owner::GapRules, "handle_gap_rules_message", pass_unbuilt},
      {Owner::CalendarEdit, "handle_calendar_edit_message", pass_unbuilt},
      {Owner::MapEditor, "handle_map_editor_message", pass_unbuilt},
      {Owner::PlaceReview, "handle_place_review_message", pass_unbuilt},
      {Owner::Settings, "handle_settings_message", pass_unbuilt},
  }};
}

const HandlerTable& message_handlers() {
  static const HandlerTable table = register_message_handlers();
  return table;
}

std::optional<std::size_t> chain_index(Owner owner) {
  const auto i = static_cast<std::size_t>(owner);
  if (i < kChainLength) return i;
  return std::nullopt;
}

// --- App::update ------------------------------------------------------------------

tk::Task App::update(Message message) {
  // 1. Any other message ends the wait for a shortcut's new key chord.
  if (pending_rebind && !keeps_pending_rebind(message)) {
    pending_rebind.reset();
    set_rebind_capture_active(false);
  }
  // 2. The status line as it was, for the stamp after the message.
  const std::optional<StatusLine> status_before = status;

  // 3. The wrappers, each once, in this order.
  if (auto* in_pane = message.get_if<m::QueryInPane>()) {
    if (vault_open()) select_query_pane(*this, in_pane->v0);
    Message inner = std::move(*in_pane->v1);
    message = std::move(inner);
  }
  if (auto* pick = message.get_if<m::ComboPick>()) {
    open_combo.reset();
    Message inner = std::move(*pick->v0);
    message = std::move(inner);
  }
  bool skip = false;
  if (message.get_if<m::ConfirmAccept>()) skip = !take_confirmed(*this, message);

  const bool rereads_vaults = rereads_known_vaults(message);
  const bool rereads_settings = !keeps_pending_rebind(message);
  const std::uint64_t snapshots_before = settings_snapshots_taken();
  tk::Task own;
  if (!skip) {
    // 4. View visits are recorded before they are handled.
    if (!replaying_history)
      if (auto entry = nav_entry_of(message)) record_navigation(std::move(*entry));
    own = dispatch(*this, std::move(message));
  }

  // Post-steps, in this order, after every message.
  show_kept_pass_recoveries(*this);
  stamp_status(*this, status_before);                 // A
  if (rereads_settings && settings_page_open(*this) && settings_snapshots_taken() == snapshots_before)
    refresh_settings_snapshot();
  if (vault_open()) {
    rebuild_derived_lists_if_stale(*this);            // B
    // A tree tab marked stale by a graph change is built again once it is
    // the one shown (parked tabs wait until they come back).
    if (TreeScreen* tree = workspace()->main_tab.as<TreeScreen>(); tree && tree->model_stale)
      rebuild_tree_screen(*tree, *workspace()->tree, workspace()->data_revision);
    if (GraphScreen* graph = workspace()->main_tab.as<GraphScreen>(); graph && graph->model_stale) {
      rebuild_network_screen(*graph, *workspace()->tree, graph_forces, workspace()->data_revision);
      ++graph_sim_generation;
    }
    mark_stale_map_geometry(*this);                   // C
    follow_panel_transitions(*this);                  // D
  }
  show_update_notice(*this);                          // E
  refresh_known_vaults(*this, rereads_vaults);
  persist_map_look_and_clamp_playback(*this);         // F
  tk::Task scroll = scroll_edit_form(*this);          // G
  tk::Task reload = ui::start_full_vault_reload(*this);  // H
  tk::Task snapshot = start_auto_snapshot(*this);     // I
  tk::Task scans = start_background_scans(*this);     // J

  std::vector<tk::Task> parts;
  for (tk::Task* t : {&own, &scroll, &reload, &snapshot, &scans})
    if (!t->is_none()) parts.push_back(std::move(*t));
  if (parts.empty()) return {};
  if (parts.size() == 1) return std::move(parts.front());
  return tk::Task::batch(std::move(parts));
}

}  // namespace corvane::ui
