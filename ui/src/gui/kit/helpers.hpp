#pragma once
// Small drawing helpers of the shell: rules and bars, the activity spinner,
// the rail and navigation buttons, the panel header's glyph buttons, the
// context menu's entries, and the tiles and placeholder of the screens.
#include <memory>
#include <string>

#include "gui/app/clock.hpp"
#include "gui/app/message.hpp"
#include "gui/app/panel_id.hpp"
#include "gui/app/shortcut_action.hpp"
#include "tk/button.hpp"
#include "tk/canvas.hpp"
#include "tk/element.hpp"
#include "tk/text_widget.hpp"

namespace corvane::ui {

// A text of `size` with the views' line height, 1.3 times the size.
tk::Text sized_text(std::string content, float size);

// The decorative bar under titles: 180 × 2, the accent colour fading in and out.
tk::Element accent_bar();
// A full-width bar 2 high in the accent colour, corners rounded 1.
tk::Element accent_rule();

// The start screen's spinner: a faint track and an arc turning once every
// 1100 ms by the wall clock of `clock`. It asks for no redraw itself: the
// App's frame subscription redraws while loading lasts.
tk::Element activity_spinner(std::shared_ptr<const Clock> clock);
// The spinner's drawing for a canvas of `size` at `now` (what the canvas paints).
tk::Geometry spinner_geometry(tk::Size size, WallTime now, const tk::Theme& theme);
// The arc's start angle in radians at `now`; 0 before 1970.
float spinner_phase(WallTime now);

// An icon and a label in a button with a tooltip below (the screen switcher's).
tk::Element nav_button(std::string icon, std::string label, std::string tooltip, Message message, bool active);
// A glyph in a muted ghost button ("✕", "⇄" of the panel header).
tk::Button glyph_button(std::string glyph, Message message);
// How far a rail button's tooltip keeps off each edge of the window: past
// the rail there and the side panels open beside it.
struct RailTipRoom {
  float left = 0, right = 0;
};
// One panel rail button: the icon, a tooltip to its right. At the window's
// right edge the tooltip goes to the left: kept inside the window it would
// lie over the button and take its presses. Either way it stands in `room`,
// clear of the open panels.
tk::Element rail_button(std::string icon, std::string label, Message message, bool active, bool tooltip_left = false,
                        RailTipRoom room = {});
// The title, then "  (" chord ")" when a key chord is bound to `action`.
std::string rail_button_label(std::string title, ShortcutAction action);
// The translated title of a panel.
std::string panel_title_text(PanelId kind);

// A context menu entry: sends ContextPick carrying `message`, never `message` itself.
tk::Button context_menu_item(std::string label, Message message);
tk::Element menu_separator();

// A figure over its caption in a card.
tk::Element stat_tile(std::string value, std::string label, bool accent, float value_size, bool compact);
// "Computing…" centred in the space, while a screen's job has not answered.
tk::Element computing_placeholder();

}  // namespace corvane::ui
