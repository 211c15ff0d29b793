#pragma once
// The frame pieces of side-panel pages: the scrolling body, the padded page,
// the large title heading, titled sections with and without a card, and the
// plain text button at a page's foot.
#include <string>
#include <string_view>

#include "gui/app/message.hpp"
#include "tk/column.hpp"
#include "tk/element.hpp"
#include "tk/theme.hpp"

namespace corvane::ui {

// The side panel's body: the column, scrolling vertically, filling the panel.
tk::Element scrolling_panel_body(tk::Column content);
// The column with padding 14, scrolling vertically.
tk::Element panel_page(tk::Column content);
// The title in 24-point heading type, then `trailing`.
tk::Element panel_title_heading(std::string title, tk::Element trailing);
// The icon and title heading above the body, without a card.
tk::Element icon_titled_section(std::string_view icon, std::string title, tk::Element body);
// The icon and title heading (no count) above the child, in a box of `style`.
tk::Element panel_section_with_child(std::string_view icon, std::string title, tk::Element child,
                                     tk::ContainerStyleFn style);
// A plain 12-point text button.
tk::Element panel_action_button(std::string label, Message message);

}  // namespace corvane::ui
