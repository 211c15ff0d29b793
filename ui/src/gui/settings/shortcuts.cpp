/*
 * Builds the card that lists each action of kShortcutDisplayOrder with its key chord and the
 * buttons to change or reset it, then one button that resets them all. The code keeps no state of
 * its own: it reads app->pending_rebind and the current chords on each build, and its buttons send
 * messages. A press therefore shows once the card is built again from the changed state.
 */
#include "gui/settings/shortcuts.hpp"

#include <string>
#include <utility>

#include "gui/app/app.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/kit/helpers.hpp"
#include "gui/kit/icons.hpp"
#include "gui/kit/styles.hpp"
#include "gui/settings/cards.hpp"
#include "gui/shortcuts/shortcuts.hpp"
#include "i18n/locale.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

namespace {

tk::Element shortcut_row_button(std::string label, Message message) {
  return tk::element(tk::button(sized_text(std::move(label), 12))
                         .padding(tk::Padding(2, 6))
                         .style(ghost_button_style)
                         .on_press(msg(std::move(message))));
}

}  // namespace

tk::Element shortcuts_section_card(const OverlayContext& context) {
  const std::optional<ShortcutAction> pending = context.app->pending_rebind;
  std::vector<tk::Element> rows;
  for (ShortcutAction action : kShortcutDisplayOrder) {
    tk::Row control;
    control.spacing(6).align_y(tk::Alignment::Center);
    // An empty pending equals no action, so without a rebind under way all rows take the else
    // branch. The row being rebound trades its chord, change and reset buttons for the prompt and
    // a cancel button.
    if (pending == action) {
      control.push(sized_text(lookup_text("settings.shortcut_press"), 12).style(primary_text_style));
      control.push(shortcut_row_button(lookup_text("action.cancel"), m::CancelRebind{}));
    } else {
      control.push(sized_text(action_chord_label(action).value_or(lookup_text("settings.shortcut_unbound")), 12)
                       .style(muted_text_style));
      control.push(shortcut_row_button(lookup_text("settings.shortcut_change"), m::StartRebind{action}));
      control.push(shortcut_row_button("↺", m::ResetKeybinding{action}));
    }
    rows.push_back(settings_row(lookup_text("shortcut." + std::string(shortcut_action_id(action))), std::nullopt,
                                tk::element(std::move(control))));
  }
  rows.push_back(settings_action_button(lookup_text("settings.shortcut_reset_all"), Message{m::ResetAllKeybindings{}}));
  return icon_titled_card("braces", lookup_text("settings.card_bindings"), std::nullopt, std::move(rows));
}

}  // namespace corvane::ui
