/*
 * Builds the two cards of the section: the list of side panels with arrows to reorder them, and
 * the button that restores the default layout. The list follows the slot order of the current
 * workspace's panel_layout. An arrow changes nothing here but sends a message, and the new order
 * shows when the cards are built again.
 */
#include "gui/settings/workspace.hpp"

#include <utility>

#include "gui/app/app.hpp"
#include "gui/app/panel_id.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/app/workspace.hpp"
#include "gui/kit/helpers.hpp"
#include "gui/kit/icons.hpp"
#include "gui/kit/styles.hpp"
#include "gui/settings/cards.hpp"
#include "i18n/locale.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

namespace {

// The twelve side-panel kinds; any other code in a slot is not a panel.
constexpr std::uint8_t kWorkspacePanelKinds = 12;

// With no message the arrow is still drawn but gets no press handler, so each row keeps both
// arrows and they stay aligned.
tk::Element workspace_arrow(const char* glyph, std::optional<Message> message) {
  tk::Button button = tk::button(sized_text(glyph, 12)).padding(tk::Padding(2, 6)).style(ghost_button_style);
  if (message) button.on_press(msg(std::move(*message)));
  return tk::element(std::move(button));
}

}  // namespace

std::vector<tk::Element> workspace_section_cards(const OverlayContext& context) {
  // Without a workspace the list stays empty, and the card shows just its note.
  std::vector<PanelId> kinds;
  if (const VaultWorkspace* ws = context.app->workspace())
    for (const PanelSlot& slot : ws->panel_layout)
      if (slot.kind < kWorkspacePanelKinds) kinds.push_back(static_cast<PanelId>(slot.kind));
  std::vector<tk::Element> rows;
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    const PanelId kind = kinds[i];
    // The first row can't go up and the last can't go down; a lone panel can do neither. The
    // messages name the kind, not the row, because skipped slots can make a row's number differ
    // from its slot's.
    tk::Row arrows = tk::row({workspace_arrow("▲", i == 0 ? std::nullopt : std::optional<Message>(m::RailMoveUp{kind})),
                              workspace_arrow("▼", i + 1 >= kinds.size() ? std::nullopt
                                                                         : std::optional<Message>(m::RailMoveDown{kind}))});
    arrows.spacing(4);
    rows.push_back(settings_row(panel_title_text(kind), std::nullopt, tk::element(std::move(arrows))));
  }
  rows.push_back(tk::element(sized_text(lookup_text("settings.rail_order_note"), 12).style(muted_text_style)));
  std::vector<tk::Element> cards;
  cards.push_back(icon_titled_card("inspector", lookup_text("settings.rail_order"), std::nullopt, std::move(rows)));
  cards.push_back(icon_titled_card(
      "filters", lookup_text("settings.card_layout"), std::nullopt,
      {settings_row(lookup_text("settings.restore_layout"), lookup_text("settings.restore_layout_hint"),
                    settings_action_button(lookup_text("settings.restore_run"), Message{m::RestorePanelLayout{}}))}));
  return cards;
}

}  // namespace corvane::ui
