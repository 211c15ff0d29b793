#include "gui/handlers/links.hpp"

#include <utility>

#include "gui/app/app.hpp"
#include "gui/state/panels.hpp"
#include "gui/state/tabs.hpp"

namespace corvane::ui {

namespace {

void go_to_detail(App& app, std::string person_id) {
  app.quick_find_query.reset();
  app.compare_with.reset();
  app.close_edit_keeping_changed_drafts();
  VaultWorkspace* ws = app.workspace();
  if (!ws) return;
  app.set_focus_person_remembered(std::move(person_id));
  ws->context_menu_person.reset();
  app.open_inspector_panel();
}

void inspector_back(App& app) {
  const std::optional<PanelId> before = std::exchange(app.panel_before_inspector, std::nullopt);
  VaultWorkspace* ws = app.workspace();
  if (!ws) return;
  hide_inspector_panel(*ws);
  // A tool panel comes back only on the screen it belongs to.
  if (before && panel_allowed_for_view(*before, view_key(ws->main_tab)))
    open_side_panel_exclusive(ws->panel_layout, *before);
}

void go_home(App& app) {
  if (VaultWorkspace* ws = app.workspace()) {
    ViewTab left = std::exchange(ws->main_tab, ViewTab{HomeScreen{}});
    park_tab(*ws, std::move(left));
  }
  app.home_shown_at = app.clock->now();
  app.apply_view_panel_layout();
}

}  // namespace

bool is_openable_url(std::string_view text) { return text.starts_with("https://"); }

std::optional<tk::Task> link_own_case(App& app, Message& message) {
  if (const auto* m = message.get_if<m::OpenUrl>()) {
    // Anything but a web address over TLS is ignored without a word.
    if (is_openable_url(m->v0)) app.url_opener(m->v0);
    return tk::Task{};
  }
  if (message.get_if<m::GoToList>()) {
    if (VaultWorkspace* ws = app.workspace()) open_side_panel_exclusive(ws->panel_layout, PanelId::People);
    return tk::Task{};
  }
  if (message.get_if<m::InspectorBack>()) {
    inspector_back(app);
    return tk::Task{};
  }
  if (message.get_if<m::GoHome>()) {
    go_home(app);
    return tk::Task{};
  }
  if (auto* m = message.get_if<m::GoToDetail>()) {
    go_to_detail(app, std::move(m->person_id));
    // The control that sent it (a quick-find row, a relative's link) has
    // gone with its view; its focus must not pass to whatever button now
    // stands in its place. The next Tab starts from the window's first.
    return tk::Task::unfocus();
  }
  return std::nullopt;
}

}  // namespace corvane::ui
