/*
 * Runs the settings page and the actions its questions confirm. handle_settings_message copies the
 * message for handle, which opens, switches or closes the page held in the workspace's overlay
 * slot; a question sits nested inside that page. A confirmed question leaves the page and goes to
 * App::run_overlay_action, which turns it into another message or leaves the vault. The section
 * last shown is kept in App, so the page reopens there.
 */
#include "gui/handlers/settings.hpp"

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>

#include <fmt/format.h>

#include "config/settings_file.hpp"
#include "gui/app/app.hpp"
#include "gui/state/edit_states.hpp"
#include "gui/handlers/vocabulary.hpp"
#include "gui/state/launch_slots.hpp"

namespace corvane::ui {

namespace {

// Only a count, with no other data published through it, so relaxed ordering is enough.
std::atomic<std::uint64_t> g_settings_snapshots{0};

// Null both when no overlay is open and when a different kind is, so callers that must tell these
// apart look at ws.overlay themselves.
SettingsOverlay* settings_page(VaultWorkspace& ws) {
  return ws.overlay ? std::get_if<SettingsOverlay>(&*ws.overlay) : nullptr;
}

// Opens the page at `section` over an empty modal slot.
void open_page(App& app, VaultWorkspace& ws, SettingsSection section) {
  ws.overlay = SettingsOverlay{section, std::nullopt};
  // The page shows only status lines that arrive while it is open.
  app.settings_status_changes = app.status_changes;
  app.settings_section = section;
  app.reset_settings_page_inputs();
  // The vocabulary may have changed while another section was shown, so entering this one checks
  // it again; switch_section does the same.
  if (section == SettingsSection::Vocabulary) reread_vocab_if_changed(app);
}

// Moves the open page to another section; a question asked in the old one goes.
void switch_section(App& app, SettingsOverlay& page, SettingsSection section) {
  page.nested.reset();
  page.section = section;
  app.settings_section = section;
  app.reset_settings_page_inputs();
  if (section == SettingsSection::Vocabulary) reread_vocab_if_changed(app);
}

// The branches work on one page pointer, null unless the settings page is showing. Messages that
// need the page then do nothing, and another kind of overlay is never replaced or closed from
// here.
tk::Task handle(App& app, SettingsMsg msg) {
  if (auto* ask = std::get_if<SettingsMsg::Ask>(&msg.value)) {
    // Nothing to lose: leave at once, whether or not the page is shown.
    if (std::holds_alternative<LeaveArchiveOverlay>(ask->overlay) && !edit_form_unsaved_change_count(app).first)
      return app.run_overlay_action(std::move(ask->overlay));
  }
  VaultWorkspace* ws = app.workspace();
  if (!ws) return {};
  SettingsOverlay* page = settings_page(*ws);

  return std::visit(
      [&](auto& c) -> tk::Task {
        using C = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<C, SettingsMsg::Toggle>) {
          // An empty slot opens the page at the remembered section and an open page closes; any
          // other overlay stays as it is.
          if (!ws->overlay)
            open_page(app, *ws, app.settings_section);
          else if (page)
            ws->overlay.reset();
        } else if constexpr (std::is_same_v<C, SettingsMsg::Open>) {
          // Asking for the section already shown changes nothing, which keeps half-typed inputs
          // and a pending question.
          if (!ws->overlay)
            open_page(app, *ws, c.section);
          else if (page && page->section != c.section)
            switch_section(app, *page, c.section);
        } else if constexpr (std::is_same_v<C, SettingsMsg::Section>) {
          // Unlike Open, this never opens the page; it only moves one that is showing.
          if (page && page->section != c.section) switch_section(app, *page, c.section);
        } else if constexpr (std::is_same_v<C, SettingsMsg::Ask>) {
          if (page) page->nested = std::move(c.overlay);
        } else if constexpr (std::is_same_v<C, SettingsMsg::Confirm>) {
          if (!page || !page->nested) return {};
          // The question is moved out and its slot cleared before the action runs. The action may
          // close the page or leave the vault, after which `page` could dangle, so nothing touches
          // it afterwards.
          NestedOverlay question = std::move(*page->nested);
          page->nested.reset();
          return app.run_overlay_action(std::move(question));
        } else if constexpr (std::is_same_v<C, SettingsMsg::Cancel>) {
          if (page) page->nested.reset();
        }
        return {};
      },
      msg.value);
}

}  // namespace

HandlerOutcome handle_settings_message(App& app, Message message) {
  const auto* settings = message.get_if<m::Settings>();
  if (!settings) return HandlerOutcome::pass(std::move(message));
  // A message without content still belongs to this handler, so it is consumed and not passed on.
  if (!settings->v0) return HandlerOutcome::consumed();
  // The handle is shared with every copy of the message: work on our own.
  SettingsMsg msg = *settings->v0;
  return HandlerOutcome::consumed(handle(app, std::move(msg)));
}

std::uint64_t settings_snapshots_taken() { return g_settings_snapshots.load(std::memory_order_relaxed); }

void App::refresh_settings_snapshot() {
  // Each refresh builds a new const object and swaps the pointer, so code still holding the
  // earlier snapshot keeps a consistent set of values.
  settings_snapshot = std::make_shared<const AppConfig>(load_app_config_quietly(app_config_path()));
  g_settings_snapshots.fetch_add(1, std::memory_order_relaxed);
}

void App::reset_settings_page_inputs() {
  founder_search.clear();
  export_person_search.clear();
  vocabulary_editor.vocab_add_name.clear();
  vocabulary_editor.vocab_rename.reset();
  vocabulary_editor.vocab_add_open = false;
  vocabulary_editor.vocab_add_placement = RelationPlacement::Same;
  // This field restarts from the value in effect, not blank, so the page shows the current
  // setting.
  presence_span_input = fmt::format("{}", presence_span_in_effect());
}

// Takes the overlay by value because its contents are moved into the follow-up message. An import
// becomes ImportConfirmed if it replaces and MergeConfirmed if not; whatever is neither a
// confirmation nor an import leaves the vault.
tk::Task App::run_overlay_action(NestedOverlay overlay) {
  return std::visit(
      [&](auto& o) -> tk::Task {
        using O = std::decay_t<decltype(o)>;
        if constexpr (std::is_same_v<O, ConfirmOverlay>) {
          Message on_confirm = std::move(*o.on_confirm);
          return update(std::move(on_confirm));
        } else if constexpr (std::is_same_v<O, ImportOverlay>) {
          if (o.replace) return update(m::ImportConfirmed{o.format, std::move(o.path)});
          return update(m::MergeConfirmed{o.format, std::move(o.path)});
        } else {
          return leave_vault_abandoning_edit();
        }
      },
      overlay);
}

tk::Task App::leave_vault_abandoning_edit() {
  // Must be read first: it looks into the edit states that are dropped below. The result holds
  // plain values, so it outlives them.
  const EditedPersonState edited = edited_person_state();
  // Displaced records go back into the graph before the drafts are dropped.
  preview_edit_in_graph();
  if (vault_open()) drop_edit_states();
  // A new relative's edit (a patch with its creator's flag) lives in the add-relative tab.
  if (edited.graph_patch && edited.flag) close_view(view::AddRelative{});
  return update(m::SwitchArchive{});
}

// Gives the default state when there is no vault, no edited person or no stored edit for that
// person, so callers need no checks of their own.
App::EditedPersonState App::edited_person_state() const {
  const VaultWorkspace* ws = workspace();
  if (!ws || !ws->edited_person) return {};
  const auto it = ws->edit_states.find(*ws->edited_person);
  if (it == ws->edit_states.end()) return {};
  return {it->second.graph_patch.has_value(), it->second.flag};
}

}  // namespace corvane::ui
