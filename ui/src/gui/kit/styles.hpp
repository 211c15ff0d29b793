#pragma once
// The shared looks of every view: the kit's fixed colours and one style
// function per look. Each style reads only its arguments (the theme, the
// button status where there is one, and a value the view captures), never a
// settings file or the App, so the same call always gives the same look.
//
// Functions whose only arguments are the theme (and the status) match the
// toolkit's style function types and can be handed to a widget directly;
// those with a captured value are bound by the caller, e.g.
//   .style([sel](const tk::Theme& t, tk::Status s) { return rail_button_style(t, s, sel); })
#include <cstdint>
#include <optional>

#include "tk/theme.hpp"

namespace corvane::ui {

// The kit's own colours, fixed per theme (light or dark by `Theme::is_dark`).
struct KitColors {
  tk::Color paper;   // backgrounds of pills, cards and popovers
  tk::Color border;  // 1-pixel borders, dividers
  tk::Color faint;   // hovered pill border, disabled pill text, counts
  tk::Color muted;   // secondary texts
};
const KitColors& kit_colors(bool dark);
inline const KitColors& kit_colors(const tk::Theme& theme) { return kit_colors(theme.is_dark()); }

// ---- containers ----
tk::ContainerStyle card_style(const tk::Theme& theme);
tk::ContainerStyle popover_style(const tk::Theme& theme);
// The border-coloured line between sections.
tk::ContainerStyle divider_style(const tk::Theme& theme);
// The line between menu entries: the background's strong colour.
tk::ContainerStyle menu_separator_style(const tk::Theme& theme);
tk::ContainerStyle menu_card_style(const tk::Theme& theme);
// The card look scaled by an openness 0..1 (fading cards): every alpha times `openness`.
tk::ContainerStyle panel_card_style(const tk::Theme& theme, float openness);
tk::ContainerStyle grip_style(const tk::Theme& theme);
tk::ContainerStyle weak_rule_style(const tk::Theme& theme);
tk::ContainerStyle tab_chip_style(const tk::Theme& theme, bool active);
tk::ContainerStyle status_message_style(const tk::Theme& theme, bool error);
tk::ContainerStyle progress_strip_style(const tk::Theme& theme);
// true: the primary colour; false: the danger colour. A full circle.
tk::ContainerStyle rail_dot_style(const tk::Theme& theme, bool primary);
tk::ContainerStyle status_pill_style(const tk::Theme& theme, bool primary);
tk::ContainerStyle tooltip_style(const tk::Theme& theme);
// `rgb`'s own alpha is ignored; the box paints it at `alpha`, 0.25 when none is given.
tk::ContainerStyle tinted_box_style(const tk::Theme& theme, tk::Color rgb, std::optional<float> alpha = {});
// Value 1 tints with the primary colour; any other value paints nothing.
tk::ContainerStyle selection_tint_style(const tk::Theme& theme, std::uint8_t value);
tk::ContainerStyle initials_badge_style(const tk::Theme& theme);
tk::ContainerStyle modal_backdrop_style(const tk::Theme& theme);
// A band fading in and out along its length, in the user's accent colour:
// `light_accent` in the light theme, `dark_accent` in the dark one.
tk::ContainerStyle accent_gradient_style(const tk::Theme& theme, tk::Color light_accent, tk::Color dark_accent);

// ---- buttons (Status::Focused looks like Active) ----
tk::ButtonStyle pill_button_style(const tk::Theme& theme, tk::Status status);
tk::ButtonStyle soft_tinted_style(const tk::Theme& theme, tk::Status status);
tk::ButtonStyle ghost_button_style(const tk::Theme& theme, tk::Status status);
tk::ButtonStyle link_button_style(const tk::Theme& theme, tk::Status status);
tk::ButtonStyle primary_pill_style(const tk::Theme& theme, tk::Status status);
tk::ButtonStyle danger_pill_style(const tk::Theme& theme, tk::Status status);
tk::ButtonStyle tinted_pill_style(const tk::Theme& theme, tk::Status status);
tk::ButtonStyle combo_option_style(const tk::Theme& theme, tk::Status status, bool highlighted);
// 0: the outlined pill; any other value: the primary pill.
tk::ButtonStyle selectable_pill_style(const tk::Theme& theme, tk::Status status, std::uint8_t selected);
// The outlined pill; with `active` false its text turns faint.
tk::ButtonStyle dimmable_pill_style(const tk::Theme& theme, tk::Status status, bool active);
// An odd list row: a stripe at rest, the soft tint on contact.
tk::ButtonStyle zebra_row_style(const tk::Theme& theme, tk::Status status);
tk::ButtonStyle rail_button_style(const tk::Theme& theme, tk::Status status, bool selected);
tk::ButtonStyle nav_button_style(const tk::Theme& theme, tk::Status status, bool selected);
tk::ButtonStyle card_button_style(const tk::Theme& theme, tk::Status status);

// ---- texts (a colour, or none for the default) ----
std::optional<tk::Color> muted_text_style(const tk::Theme& theme);
std::optional<tk::Color> faint_text_style(const tk::Theme& theme);
std::optional<tk::Color> danger_text_style(const tk::Theme& theme);
std::optional<tk::Color> primary_text_style(const tk::Theme& theme);
// The theme's strong background colour as a text colour (relation labels).
std::optional<tk::Color> strong_background_text_style(const tk::Theme& theme);

// ---- icons (a tint; the status does not change it) ----
tk::SvgStyle primary_icon_style(const tk::Theme& theme, tk::Status status = tk::Status::Active);
tk::SvgStyle muted_icon_style(const tk::Theme& theme, tk::Status status = tk::Status::Active);
tk::SvgStyle rail_icon_style(const tk::Theme& theme, tk::Status status, bool selected);

}  // namespace corvane::ui
