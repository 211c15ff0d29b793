#include "gui/shortcuts/shortcut_case.hpp"

#include <utility>

#include "gui/app/status.hpp"
#include "gui/app/handler.hpp"
#include "gui/panels/research_log/research_editor.hpp"
#include "gui/shortcuts/shortcuts.hpp"
#include "gui/state/panels.hpp"
#include "i18n/text_args.hpp"
#include "text.hpp"

namespace corvane::ui {

namespace {

void end_capture(App& app) {
  app.pending_rebind.reset();
  set_rebind_capture_active(false);
}

// A stored table that did not reach config.toml is in force only until the
// program ends: the user is told so.
void report_unsaved(App& app, const Status& saved) {
  if (saved) return;
  app.set_status(StatusLine{lookup_text_with_args("status.save_failed", {{"err", saved.error().message}}),
                            std::nullopt, StatusKind::Error, false});
}

// The save key saves the form in view: the person being edited first, else
// the open side panel's form (a research question, a source, a place), as
// its Save button would; a form that cannot be saved yet is left as it is.
struct SideFormSave {
  std::optional<Message> save;  // none: the form cannot be saved yet
};

std::optional<SideFormSave> side_form_save(const VaultWorkspace& ws) {
  if (ws.edited_person) return std::nullopt;
  if (ws.research_log.draft && panel_visible(ws.panel_layout, PanelId::ResearchLog)) {
    if (!research_draft_savable(*ws.research_log.draft)) return SideFormSave{};
    return SideFormSave{Message(m::SaveResearch{})};
  }
  if (ws.sources.draft && panel_visible(ws.panel_layout, PanelId::Sources)) {
    if (text::is_blank(ws.sources.draft->title)) return SideFormSave{};
    return SideFormSave{Message(m::SaveSource{})};
  }
  const PlaceEditorState& place = ws.places_panel.editor;
  if (place.editing && panel_visible(ws.panel_layout, PanelId::Places)) {
    if (place.is_new && text::is_blank(place.name_input)) return SideFormSave{};
    return SideFormSave{Message(m::MapSavePlaceDetails{place.record_name.value_or(std::string())})};
  }
  return std::nullopt;
}

}  // namespace

std::optional<tk::Task> shortcut_own_case(App& app, Message& message) {
  const auto* shortcut = message.get_if<m::Shortcut>();
  if (!shortcut) return std::nullopt;
  const VaultWorkspace* ws = app.workspace();
  if (!ws) return app.update(shortcut_message_without_vault(shortcut->v0));
  Message translated = shortcut_message(shortcut->v0, ws->main_tab, ws->extra_tabs);
  if (ws->overlay && !translated.get_if<m::Settings>()) return tk::Task{};
  if (shortcut->v0 == ShortcutAction::SaveEdit)
    if (auto form = side_form_save(*ws)) {
      if (!form->save) return tk::Task{};
      translated = std::move(*form->save);
    }
  return app.update(std::move(translated));
}

std::optional<tk::Task> handle_rebind_message(App& app, const Message& message) {
  if (const auto* m = message.get_if<m::StartRebind>()) {
    app.pending_rebind = m->v0;
    set_rebind_capture_active(true);
    return tk::Task{};
  }
  if (const auto* m = message.get_if<m::KeybindCaptured>()) {
    if (!app.pending_rebind) {
      set_rebind_capture_active(false);
      return tk::Task{};
    }
    const auto* named = std::get_if<captured::Named>(&m->key);
    if (named && named->v0 == tk::NamedKey::Escape && m->modifiers.bits == 0) {
      end_capture(app);
      return tk::Task{};
    }
    const auto chord = captured_chord_text(m->key, m->modifiers);
    if (!chord) return tk::Task{};  // not bindable: the capture goes on
    const auto conflict = find_chord_conflict(m->key, m->modifiers, *app.pending_rebind);
    const Status saved = assign_keybinding(*app.pending_rebind, *chord, conflict);
    end_capture(app);
    report_unsaved(app, saved);
    return tk::Task{};
  }
  if (message.get_if<m::CancelRebind>()) {
    end_capture(app);
    return tk::Task{};
  }
  if (const auto* m = message.get_if<m::ResetKeybinding>()) {
    report_unsaved(app, reset_keybinding(m->v0));
    return tk::Task{};
  }
  if (message.get_if<m::ResetAllKeybindings>()) {
    report_unsaved(app, reset_keybinding(std::nullopt));
    return tk::Task{};
  }
  return std::nullopt;
}

}  // namespace corvane::ui
