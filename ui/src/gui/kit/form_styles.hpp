#pragma once
// The looks of the edit form's inputs, which the side panels and the
// settings dialog share: one warm neutral scheme chosen by the theme's dark
// flag, with every accent (primary, success, warning, danger) taken from the
// active theme's palette, so that a custom theme recolours only the accents.
#include <optional>

#include "tk/theme.hpp"

namespace corvane::ui {

// Inputs and pick lists at rest, count pills: #EFE7D8 light, #2E2A25 dark.
tk::Color field_background(const tk::Theme& theme);

// Every text input made by padded_text_input and the form's plain inputs.
tk::TextInputStyle form_text_input_style(const tk::Theme& theme, tk::Status status);
// An input its view marks as wrong: the danger border, and unless focused a
// faint danger background.
tk::TextInputStyle error_text_input_style(const tk::Theme& theme, tk::Status status);
// An input with a primary border at rest (a changed field).
tk::TextInputStyle accent_text_input_style(const tk::Theme& theme, tk::Status status);
tk::TextInputStyle notes_editor_style(const tk::Theme& theme, tk::Status status);
tk::PickListStyle form_pick_list_style(const tk::Theme& theme, tk::Status status);
tk::MenuStyle form_menu_style(const tk::Theme& theme);
tk::CheckboxStyle form_checkbox_style(const tk::Theme& theme, tk::Status status, bool checked);
tk::TogglerStyle form_toggler_style(const tk::Theme& theme, tk::Status status, bool on);
// Chosen: the primary pill; not chosen: the outlined pill.
tk::ButtonStyle pill_toggle_style(const tk::Theme& theme, tk::Status status, bool chosen);
// The drop-down box of a combo field and the box of the info tooltip.
tk::ContainerStyle dropdown_box_style(const tk::Theme& theme);
// The pill of a count: the field background, fully rounded.
tk::ContainerStyle count_badge_style(const tk::Theme& theme);
// The inner card of one row (an event, a union, a parent couple).
tk::ContainerStyle form_subcard_style(const tk::Theme& theme);
// The pill of a removable chip.
tk::ContainerStyle chip_style(const tk::Theme& theme);

// Accent texts. The warning colour is the palette's in dark themes and a
// fixed #8A5A17 in light ones, readable on the light paper.
std::optional<tk::Color> success_text_color(const tk::Theme& theme);
std::optional<tk::Color> warning_text_color(const tk::Theme& theme);

}  // namespace corvane::ui
