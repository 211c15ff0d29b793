#pragma once
// Row looks shared by lists: the striped background of alternate rows, and a
// label with its value, under it on a narrow width and beside it on a wide one.
#include <string>

#include "tk/widgets.hpp"

namespace corvane::ui {

// The content in a rounded container (padding 3/8) that takes the content's
// width and height behaviour; a striped row gets the soft background.
tk::Element striped_row_container(tk::Element content, bool striped);
tk::Element striped_row_container(tk::Column content, bool striped);
tk::Element striped_row_container(tk::Row content, bool striped);
tk::ContainerStyle striped_row_style(const tk::Theme& theme, bool striped);

// Below this width the value goes under its label.
inline constexpr float kLabelValueWideFrom = 300.0f;
// The pair for `width`: a column (spacing 1) on a narrow width, else a row
// (spacing 8) behind a label column 170 wide; label muted, both size 13.
tk::Element label_value_layout(const std::string& label, const std::string& value, float width);

}  // namespace corvane::ui
