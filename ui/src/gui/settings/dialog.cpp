/*
 * Turns the section chosen on the settings page into a column of cards, and gathers the context
 * those cards read. Control runs from settings_dialog_view to settings_section_cards, which hands
 * the context to one section's builder. The context mostly borrows from the App, so it must not
 * outlive the App or the open workspace.
 */
#include "gui/settings/dialog.hpp"

#include <utility>

#include "gui/app/app.hpp"
#include "gui/settings/about.hpp"
#include "gui/settings/archive.hpp"
#include "gui/settings/data.hpp"
#include "gui/settings/general.hpp"
#include "gui/settings/places.hpp"
#include "gui/settings/shortcuts.hpp"
#include "gui/settings/window.hpp"
#include "gui/settings/workspace.hpp"
#include "gui/vocab/vocabulary_card.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

std::vector<tk::Element> settings_section_cards(const SettingsOverlay& page, const OverlayContext& context) {
  switch (page.section) {
    case SettingsSection::General: return general_section_cards(context);
    case SettingsSection::Archive: return archive_section_cards(page.nested, context);
    case SettingsSection::Data: return import_export_section_cards(page.nested, context);
    case SettingsSection::Workspace: return workspace_section_cards(context);
    case SettingsSection::Shortcuts: return {shortcuts_section_card(context)};
    case SettingsSection::Window: return {window_section_card(context)};
    case SettingsSection::About: return {about_card(context)};
    case SettingsSection::Vocabulary:
      // The editor works on the open vault, so without one the section stays empty.
      if (!context.app || !context.app->vault_open()) return {};
      return {vocabulary_editor_view(*context.app)};
    case SettingsSection::Places: return map_places_section_cards(context);
  }
  // Reached when the section's value matches no case; the dialog body is then an empty column.
  return {};
}

tk::Element settings_dialog_view(const SettingsOverlay& page, const OverlayContext& context) {
  tk::Column column;
  column.spacing(14).width(tk::fill());
  for (tk::Element& card : settings_section_cards(page, context)) column.push(std::move(card));
  return tk::element(std::move(column));
}

OverlayContext overlay_context_of(const App& app) {
  // Static because the context keeps a bare pointer to it after this function returns. With this
  // fallback config is never null here, and the builders rely on that.
  static const AppConfig kNoSettings;
  OverlayContext context;
  context.app = &app;
  context.config = app.settings_snapshot ? app.settings_snapshot.get() : &kNoSettings;
  if (const VaultWorkspace* ws = app.workspace()) {
    context.tree = ws->tree.get();
    context.vault_path = ws->vault_root;
    // A view of the workspace's rows, not a copy; the path above is copied.
    context.person_rows = ws->people_rows;
  }
  context.now_unix = std::chrono::duration_cast<std::chrono::seconds>(app.clock->wall_now().time_since_epoch()).count();
  return context;
}

}  // namespace corvane::ui
