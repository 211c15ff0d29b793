// The thin bars under every vault state: the status message with its
// buttons and, while a hidden edit is in progress, the way back to it.
#include <utility>

#include "gui/app/app.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/kit/styles.hpp"
#include "gui/shell/root/root.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "model/labels.hpp"
#include "text.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

namespace {

tk::Button small_ghost(std::string label, Message message) {
  return tk::button(tk::text(std::move(label)).size(11))
      .padding(tk::Padding(0, 4))
      .style(ghost_button_style)
      .on_press(msg(std::move(message)));
}

tk::Element status_banner(const StatusLine& status) {
  std::vector<tk::Element> parts;
  parts.push_back(tk::element(tk::text(status.text).size(13).width(tk::fill())));
  // An ordinary line with a detail (what a merge kept against the file) opens it too.
  if (status.is_error() || status.detail)
    parts.push_back(tk::element(small_ghost(lookup_text("error.details"), m::ShowErrorDetails{})));
  parts.push_back(tk::element(small_ghost("✕", m::ClearStatus{})));
  const bool error = status.is_error();
  return tk::element(tk::container(tk::row(std::move(parts)).align_y(tk::Alignment::Center))
                         .width(tk::fill())
                         .padding(4)
                         .style([error](const tk::Theme& theme) { return status_message_style(theme, error); })
                         .id("status-line"));
}

bool inspector_open(const VaultWorkspace& ws) {
  for (const PanelSlot& slot : ws.panel_layout)
    if (slot.kind == static_cast<std::uint8_t>(PanelId::Inspector)) return slot.open;
  return false;
}

// The draft's own name first; then the graph's name of the person; then the id.
std::string edited_name(const VaultWorkspace& ws, const std::string& id, const EditState& state) {
  const PersonDraft& draft = state.draft;
  std::string_view family = text::trim(draft.surname);
  if (family.empty()) family = text::trim(draft.maiden);
  std::string name = std::string(text::trim(draft.given)) + " " + std::string(family);
  name = std::string(text::trim(name));
  if (!name.empty()) return name;
  if (auto found = ws.tree->persons.find(id); found != ws.tree->persons.end()) {
    std::string shown = format_person_name_global(found->second);
    if (!shown.empty()) return shown;
  }
  return id;
}

std::optional<tk::Element> editing_reminder(const App& app) {
  const VaultWorkspace* ws = app.workspace();
  if (!ws || !ws->edited_person) return std::nullopt;
  auto state = ws->edit_states.find(*ws->edited_person);
  if (state == ws->edit_states.end() || inspector_open(*ws)) return std::nullopt;
  const std::string name = edited_name(*ws, *ws->edited_person, state->second);
  tk::Element button =
      tk::element(tk::button(tk::text(lookup_text_with_args("status.editing_hidden", {{"name", name}})).size(13))
                      .padding(tk::Padding(2, 8))
                      .style(pill_button_style)
                      .on_press(msg(m::ReturnToEdit{})));
  return tk::element(tk::container(std::move(button)).width(tk::fill()).padding(tk::Padding(0, 4)).id("editing-reminder"));
}

}  // namespace

tk::Element status_banner_column(tk::Element state, const App& app) {
  return status_banner_column(std::move(state), app, app.status ? &*app.status : nullptr);
}

tk::Element status_banner_column(tk::Element state, const App& app, const StatusLine* status) {
  std::vector<tk::Element> banners;
  if (status) banners.push_back(status_banner(*status));

  // The state sits at one place in the tree whatever the banners do: were
  // it moved when the status line comes or goes, its widgets would start
  // afresh (the focused field losing the keyboard half way through a word).
  std::vector<tk::Element> layers;
  layers.push_back(std::move(state));
  std::vector<tk::Element> column;
  const VaultWorkspace* ws = app.workspace();
  if (ws && ws->overlay && !banners.empty()) {
    // Above the overlay: the banners float at the bottom of the window.
    std::vector<tk::Element> floating;
    floating.push_back(tk::element(tk::Space(tk::fill(), tk::fill())));
    for (tk::Element& banner : banners) floating.push_back(std::move(banner));
    layers.push_back(tk::element(tk::column(std::move(floating)).width(tk::fill()).height(tk::fill())));
    banners.clear();
  }
  column.push_back(tk::element(tk::Stack(std::move(layers)).width(tk::fill()).height(tk::fill())));
  for (tk::Element& banner : banners) column.push_back(std::move(banner));
  if (auto reminder = editing_reminder(app)) column.push_back(std::move(*reminder));
  return tk::element(tk::column(std::move(column)).width(tk::fill()).height(tk::fill()));
}

}  // namespace corvane::ui
