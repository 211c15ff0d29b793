/*
 * Turns a theme, a widget status and a few captured values into toolkit style structs, keeping no
 * state between calls. Colours come from two sources: the kit's fixed light and dark sets, picked
 * by `is_dark`, and the theme's own palette and extended palette. Many looks build on another:
 * cards and popovers start from `card_look`, and several buttons take a finished base style and
 * then overwrite single fields. A change to a base therefore reaches its dependents except in the
 * fields they overwrite, and the overwriting has to come after the base call.
 */
#include "gui/kit/styles.hpp"

#include <numbers>

namespace corvane::ui {

namespace {

using tk::Color;
using tk::Status;

// The values are positional: paper, border, faint, muted. All four have the same type, so
// reordering the fields of `KitColors` would swap colours here without a compile error.
constexpr KitColors kLight{Color::rgb8(0xFF, 0xFD, 0xF9), Color::rgb8(0xE2, 0xD8, 0xC6),
                           Color::rgb8(0xA7, 0x9A, 0x87), Color::rgb8(0x72, 0x67, 0x57)};
// Lightness runs the other way from the light set: paper is the darkest here and muted the
// lightest, so in both sets contrast with the paper grows from border to faint to muted.
constexpr KitColors kDark{Color::rgb8(0x26, 0x23, 0x20), Color::rgb8(0x3B, 0x34, 0x2B),
                          Color::rgb8(0x83, 0x76, 0x65), Color::rgb8(0xB3, 0xA6, 0x92)};

// The warm brown of light-theme shadows and backdrops.
constexpr Color kShadowBrown = Color::rgb8(0x3E, 0x30, 0x20);

// Focused, Active and Disabled all give false, so a look that does not test Disabled itself draws
// a disabled button as one at rest.
bool hovered_or_pressed(Status s) { return s == Status::Hovered || s == Status::Pressed; }

// The card look with every alpha scaled by `f` (f = 1 is the opaque card).
tk::ContainerStyle card_look(const tk::Theme& theme, float f) {
  const KitColors& k = kit_colors(theme);
  const bool dark = theme.is_dark();
  tk::ContainerStyle s;
  // `f` goes in as the alpha of paper and border, while width 1 and radius 10 stay fixed, so a
  // fading card keeps its shape.
  s.background = k.paper.with_alpha(f);
  s.border = {k.border.with_alpha(f), 1, 10};
  // The shadow is translucent already, so its alpha is multiplied by `f`: at 0.5 it is 0.15 in the
  // dark theme and 0.05 in the light one. Left unscaled, it would outlast a card that has faded
  // away.
  s.shadow = {dark ? Color::black.with_alpha(0.30f * f) : kShadowBrown.with_alpha(0.10f * f), {0, 1}, 3};
  return s;
}

}  // namespace

// The reference is to a constant that lives as long as the program, so it may be held; after a
// theme switch it still shows the old set and has to be asked for again.
const KitColors& kit_colors(bool dark) { return dark ? kDark : kLight; }

// ---- containers ----

tk::ContainerStyle card_style(const tk::Theme& theme) { return card_look(theme, 1.0f); }

tk::ContainerStyle popover_style(const tk::Theme& theme) {
  // Only the shadow is replaced, so background, border and radius follow the card.
  tk::ContainerStyle s = card_look(theme, 1.0f);
  s.shadow = {theme.is_dark() ? Color::black.with_alpha(0.42f) : kShadowBrown.with_alpha(0.14f), {0, 2}, 8};
  return s;
}

tk::ContainerStyle divider_style(const tk::Theme& theme) {
  tk::ContainerStyle s;
  s.background = kit_colors(theme).border;
  return s;
}

tk::ContainerStyle menu_separator_style(const tk::Theme& theme) {
  tk::ContainerStyle s;
  // Follows the theme's own background colours, whereas `divider_style` uses a kit colour that
  // depends only on light or dark.
  s.background = theme.extended().background.strong.color;
  return s;
}

tk::ContainerStyle menu_card_style(const tk::Theme& theme) {
  const auto& bg = theme.extended().background;
  tk::ContainerStyle s;
  // Background and text come from the same `weakest` pair; change them together to keep the text
  // readable.
  s.background = bg.weakest.color;
  s.text_color = bg.weakest.text;
  s.border = {bg.weak.color, 1, 5};
  return s;
}

// `openness` is not clamped, so the caller keeps it within 0..1. At 0 the background, border and
// shadow are all fully transparent.
tk::ContainerStyle panel_card_style(const tk::Theme& theme, float openness) { return card_look(theme, openness); }

tk::ContainerStyle grip_style(const tk::Theme& theme) {
  const auto& weak = theme.extended().primary.weak;
  tk::ContainerStyle s;
  s.background = weak.color;
  s.text_color = weak.text;
  return s;
}

tk::ContainerStyle weak_rule_style(const tk::Theme& theme) {
  tk::ContainerStyle s;
  s.background = theme.extended().background.weak.color;
  return s;
}

tk::ContainerStyle tab_chip_style(const tk::Theme& theme, bool active) {
  tk::ContainerStyle s;
  // An inactive chip keeps no background, but the radius below is set either way.
  if (active) s.background = theme.extended().primary.base.color.with_alpha(0.16f);
  s.border.radius = 6;
  return s;
}

tk::ContainerStyle status_message_style(const tk::Theme& theme, bool error) {
  const auto& e = theme.extended();
  tk::ContainerStyle s;
  // Only an error sets a text colour; otherwise the toolkit's default stays.
  if (error) {
    s.background = e.danger.weak.color;
    s.text_color = e.danger.weak.text;
  } else {
    s.background = e.background.base.color;
  }
  return s;
}

tk::ContainerStyle progress_strip_style(const tk::Theme& theme) {
  tk::ContainerStyle s;
  s.background = theme.extended().background.base.color;
  return s;
}

tk::ContainerStyle rail_dot_style(const tk::Theme& theme, bool primary) {
  const auto& e = theme.extended();
  tk::ContainerStyle s;
  s.background = primary ? e.primary.base.color : e.danger.base.color;
  // The radius is far larger than the box, which rounds the ends completely: a square becomes a
  // circle, a wider box a pill.
  s.border.radius = 999;
  return s;
}

tk::ContainerStyle status_pill_style(const tk::Theme& theme, bool primary) {
  tk::ContainerStyle s;
  s.background = primary ? theme.palette().primary : theme.palette().danger;
  s.border.radius = 999;
  return s;
}

tk::ContainerStyle tooltip_style(const tk::Theme& theme) {
  const auto& weak = theme.extended().background.weak;
  tk::ContainerStyle s;
  s.background = weak.color;
  s.text_color = weak.text;
  s.border.radius = 2;
  return s;
}

tk::ContainerStyle tinted_box_style(const tk::Theme&, tk::Color rgb, std::optional<float> alpha) {
  tk::ContainerStyle s;
  // Only a missing alpha becomes 0.25; an explicit 0 is kept and makes the box invisible.
  s.background = rgb.with_alpha(alpha.value_or(0.25f));
  s.border.radius = 4;
  return s;
}

tk::ContainerStyle selection_tint_style(const tk::Theme& theme, std::uint8_t value) {
  tk::ContainerStyle s;
  // Tests for exactly 1, unlike `selectable_pill_style`, where a value of 2 would also count as
  // selected.
  if (value == 1) s.background = theme.palette().primary.with_alpha(0.16f);
  s.border.radius = 6;
  return s;
}

tk::ContainerStyle initials_badge_style(const tk::Theme& theme) {
  tk::ContainerStyle s;
  s.background = theme.palette().primary.with_alpha(0.13f);
  s.border.radius = 999;
  return s;
}

tk::ContainerStyle modal_backdrop_style(const tk::Theme& theme) {
  tk::ContainerStyle s;
  s.background = theme.is_dark() ? Color::black.with_alpha(0.55f) : kShadowBrown.with_alpha(0.35f);
  return s;
}

tk::ContainerStyle accent_gradient_style(const tk::Theme& theme, tk::Color light_accent, tk::Color dark_accent) {
  const Color accent = theme.is_dark() ? dark_accent : light_accent;
  tk::LinearGradient gradient;
  gradient.angle_radians = std::numbers::pi_v<float> / 2;
  // The end stops are the accent at alpha 0 rather than some other transparent colour, so only the
  // opacity changes along the fade and the hue stays. The middle half, 0.25 to 0.75, is solid.
  gradient.stops = {{0.0f, accent.with_alpha(0)},
                    {0.25f, accent.with_alpha(1)},
                    {0.75f, accent.with_alpha(1)},
                    {1.0f, accent.with_alpha(0)}};
  tk::ContainerStyle s;
  s.background = tk::Background(std::move(gradient));
  s.border.radius = 999;
  return s;
}

// ---- buttons ----

tk::ButtonStyle pill_button_style(const tk::Theme& theme, Status status) {
  const KitColors& k = kit_colors(theme);
  tk::ButtonStyle s;
  s.background = k.paper;
  s.text_color = status == Status::Disabled ? k.faint : theme.palette().text;
  // A disabled pill keeps the resting border; only its text turns faint.
  s.border = {hovered_or_pressed(status) ? k.faint : k.border, 1, 999};
  return s;
}

tk::ButtonStyle soft_tinted_style(const tk::Theme& theme, Status status) {
  tk::ButtonStyle s;
  // At rest there is no background at all, so the row blends with what is behind it.
  if (status == Status::Hovered) s.background = theme.palette().primary.with_alpha(0.10f);
  // A status has one value, so at most one of these two tints applies; disabled and focused rows
  // stay without a background.
  if (status == Status::Pressed) s.background = theme.palette().primary.with_alpha(0.16f);
  s.text_color = theme.palette().text;
  s.border.radius = 6;
  return s;
}

tk::ButtonStyle ghost_button_style(const tk::Theme& theme, Status status) {
  Color text = theme.extended().background.base.text;
  // The alpha is multiplied, so a theme's translucent text keeps its proportion: 0.5 becomes 0.4
  // when hovered and 0.25 when disabled. Pressed goes back to the full text colour.
  if (status == Status::Hovered) text = text.with_alpha(text.a * 0.8f);
  if (status == Status::Disabled) text = text.with_alpha(text.a * 0.5f);
  tk::ButtonStyle s;
  s.text_color = text;
  return s;
}

tk::ButtonStyle link_button_style(const tk::Theme& theme, Status status) {
  const Color primary = theme.extended().primary.base.color;
  tk::ButtonStyle s;
  s.text_color = primary;
  if (hovered_or_pressed(status)) s.background = primary.with_alpha(0.14f);
  s.border.radius = 6;
  return s;
}

tk::ButtonStyle primary_pill_style(const tk::Theme& theme, Status status) {
  const auto& p = theme.extended().primary;
  tk::ButtonStyle s;
  if (hovered_or_pressed(status)) {
    s.background = p.strong.color;
    s.text_color = p.strong.text;
  } else if (status == Status::Disabled) {
    // The alphas are set, not multiplied: a translucent palette still fades to the same level.
    s.background = p.base.color.with_alpha(0.45f);
    // The label fades less than its background, 0.8 against 0.45, so it stays legible on the
    // disabled pill.
    s.text_color = p.base.text.with_alpha(0.8f);
  } else {
    s.background = p.base.color;
    s.text_color = p.base.text;
  }
  s.border.radius = 999;
  return s;
}

tk::ButtonStyle danger_pill_style(const tk::Theme& theme, Status status) {
  tk::ButtonStyle s = pill_button_style(theme, status);
  // Replaces the text colour for each status, while the border still reacts to contact through the
  // base pill.
  s.text_color = theme.palette().danger;
  return s;
}

tk::ButtonStyle tinted_pill_style(const tk::Theme& theme, Status status) {
  const auto& base = theme.extended().primary.base;
  tk::ButtonStyle s;
  if (hovered_or_pressed(status)) {
    s.background = base.color;
    s.text_color = base.text;
  } else {
    s.background = base.color.with_alpha(0.18f);
    // Alpha 1 makes the label opaque even when the theme's primary colour is translucent. On
    // contact the pill switches to the solid colour with its paired text.
    s.text_color = base.color.with_alpha(1);
  }
  s.border.radius = 999;
  return s;
}

tk::ButtonStyle combo_option_style(const tk::Theme& theme, Status status, bool highlighted) {
  if (!highlighted) return soft_tinted_style(theme, status);
  const Color primary = theme.extended().primary.base.color;
  tk::ButtonStyle s;
  s.text_color = primary;
  // Both tints are stronger than the 0.10 and 0.16 of the plain row, so the highlighted option
  // stands out even beside a hovered one.
  s.background = primary.with_alpha(hovered_or_pressed(status) ? 0.30f : 0.22f);
  s.border.radius = 6;
  return s;
}

tk::ButtonStyle selectable_pill_style(const tk::Theme& theme, Status status, std::uint8_t selected) {
  return selected == 0 ? pill_button_style(theme, status) : primary_pill_style(theme, status);
}

tk::ButtonStyle dimmable_pill_style(const tk::Theme& theme, Status status, bool active) {
  tk::ButtonStyle s = pill_button_style(theme, status);
  // The same faint colour as a disabled pill's text, but the border still answers the pointer.
  if (!active) s.text_color = kit_colors(theme).faint;
  return s;
}

tk::ButtonStyle zebra_row_style(const tk::Theme& theme, Status status) {
  tk::ButtonStyle s = soft_tinted_style(theme, status);
  // The soft style leaves the resting background unset, and the stripe fills that gap; hovered and
  // pressed rows keep the soft tint.
  if (!hovered_or_pressed(status))
    s.background = theme.is_dark() ? Color::white.with_alpha(0.06f) : Color::rgb8(239, 231, 216, 0.45f);
  return s;
}

tk::ButtonStyle rail_button_style(const tk::Theme& theme, Status status, bool selected) {
  const auto& e = theme.extended();
  tk::ButtonStyle s;
  // Selected wins over hovered: the rail shows where one is, not where the pointer is.
  if (selected) s.background = e.primary.base.color.with_alpha(0.16f);
  else if (status == Status::Hovered) s.background = e.background.base.text.with_alpha(0.08f);
  s.text_color = Color::black;
  s.border.radius = 10;
  return s;
}

tk::ButtonStyle nav_button_style(const tk::Theme& theme, Status status, bool selected) {
  // Selection and hover backgrounds are the rail's; the text colour and the radius are overwritten
  // below, replacing the rail's fixed black and its radius of 10.
  tk::ButtonStyle s = rail_button_style(theme, status, selected);
  s.text_color = theme.extended().background.base.text;
  s.border.radius = 6;
  return s;
}

tk::ButtonStyle card_button_style(const tk::Theme& theme, Status status) {
  // At rest the card look; on contact a faint border and the popover's deeper shadow.
  const tk::ContainerStyle look = hovered_or_pressed(status) ? popover_style(theme) : card_style(theme);
  tk::ButtonStyle s;
  s.background = look.background;
  s.text_color = theme.palette().text;
  s.border = look.border;
  // Has to follow the copy of the whole border, which would otherwise put the card's border colour
  // back.
  if (hovered_or_pressed(status)) s.border.color = kit_colors(theme).faint;
  s.shadow = look.shadow;
  return s;
}

// ---- texts ----

std::optional<tk::Color> muted_text_style(const tk::Theme& theme) { return kit_colors(theme).muted; }
std::optional<tk::Color> faint_text_style(const tk::Theme& theme) { return kit_colors(theme).faint; }
std::optional<tk::Color> danger_text_style(const tk::Theme& theme) { return theme.palette().danger; }
std::optional<tk::Color> primary_text_style(const tk::Theme& theme) { return theme.palette().primary; }
std::optional<tk::Color> strong_background_text_style(const tk::Theme& theme) {
  return theme.extended().background.strong.color;
}

// ---- icons ----

tk::SvgStyle primary_icon_style(const tk::Theme& theme, Status) { return {theme.extended().primary.base.color}; }

// The status is unnamed because it is unused; it stays in the signature so that the function fits
// the toolkit's icon style type.
tk::SvgStyle muted_icon_style(const tk::Theme& theme, Status) {
  return {theme.extended().background.base.text.with_alpha(0.38f)};
}

tk::SvgStyle rail_icon_style(const tk::Theme& theme, Status, bool selected) {
  if (selected) return {theme.palette().primary};
  // Sets the alpha outright, so unselected icons ignore any translucency of the theme's text
  // colour.
  return {theme.extended().background.base.text.with_alpha(0.62f)};
}

}  // namespace corvane::ui
