#include "gui/shortcuts/shortcut_case.hpp"

#include <utility>

#include "gui/app/status.hpp"
#include "gui/app/handler.hpp"
#include "gui/shortcuts/shortcuts.hpp"
#include "i18n/text_args.hpp"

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

}  // namespace

std::optional<tk::Task> shortcut_own_case(App& app, Message& message) {
  const auto* shortcut = message.get_if<m::Shortcut>();
  if (!shortcut) return std::nullopt;
  const VaultWorkspace* ws = app.workspace();
  if (!ws) return app.update(shortcut_message_without_vault(shortcut->v0));
  Message translated = shortcut_message(shortcut->v0, ws->main_tab, ws->extra_tabs);
  if (ws->overlay && !translated.get_if<m::Settings>()) return tk::Task{};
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
