/*
 * Computes widget styles from the theme and the widget's status, without storing anything. Neutral
 * tones come from the kit's colours and the constants below, accents from the theme's own palette.
 * The text input styles build on one another: the variants call form_text_input_style and then
 * overwrite single members, so a change to the base reaches them all. Pick lists, menus,
 * checkboxes and togglers fill their own style types but repeat the same border and background
 * choices.
 */
#include "gui/kit/form_styles.hpp"

#include "gui/kit/styles.hpp"

namespace corvane::ui {

namespace {

using tk::Color;
using tk::Status;

constexpr Color kFieldLight = Color::rgb8(0xEF, 0xE7, 0xD8);
constexpr Color kFieldDark = Color::rgb8(0x2E, 0x2A, 0x25);
constexpr Color kLightWarning = Color::rgb8(0x8A, 0x5A, 0x17);
constexpr Color kFormShadowBrown = Color::rgb8(0x3E, 0x30, 0x20);

// A container of the paper colour with the kit's 1-pixel border.
tk::ContainerStyle bordered_box(const tk::Theme& theme, Color background, float radius) {
  // The background is the caller's choice: form_subcard_style passes the paper colour, chip_style
  // the field colour.
  tk::ContainerStyle s;
  s.background = background;
  s.border = {kit_colors(theme).border, 1, radius};
  return s;
}

}  // namespace

tk::Color field_background(const tk::Theme& theme) { return theme.is_dark() ? kFieldDark : kFieldLight; }

tk::TextInputStyle form_text_input_style(const tk::Theme& theme, Status status) {
  const KitColors& k = kit_colors(theme);
  const auto& e = theme.extended();
  tk::TextInputStyle s;
  // The resting look is set before the switch, so each status overrides only what differs and an
  // unlisted one, such as Active, keeps it.
  s.border = {k.border, 1, 10};
  s.background = field_background(theme);
  switch (status) {
    case Status::Hovered: s.border.color = k.faint; break;
    case Status::Focused:
      // Focus lifts the field from its tinted background to the paper colour, besides
      // strengthening the border.
      s.background = k.paper;
      s.border.color = e.primary.strong.color;
      break;
    case Status::Disabled: s.background = e.background.base.color; break;
    default: break;
  }
  s.placeholder = k.faint;
  s.icon = k.muted;
  s.selection = e.primary.base.color.with_alpha(0.25f);
  // A disabled value takes the same faint colour as the placeholder.
  s.value = status == Status::Disabled ? k.faint : theme.palette().text;
  return s;
}

tk::TextInputStyle error_text_input_style(const tk::Theme& theme, Status status) {
  tk::TextInputStyle s = form_text_input_style(theme, status);
  const Color danger = theme.palette().danger;
  // Replaces the border colour in every status, so hovering or focusing does not hide the error.
  // The tint below spares the focused field, which keeps the paper background while the user
  // types.
  s.border.color = danger;
  if (status != Status::Focused) s.background = danger.with_alpha(0.06f);
  return s;
}

tk::TextInputStyle accent_text_input_style(const tk::Theme& theme, Status status) {
  tk::TextInputStyle s = form_text_input_style(theme, status);
  // Only the resting status is changed; hovered, focused and disabled inputs look like those of
  // form_text_input_style.
  if (status == Status::Active) s.border.color = theme.extended().primary.base.color;
  return s;
}

tk::TextInputStyle notes_editor_style(const tk::Theme& theme, Status status) {
  tk::TextInputStyle s = form_text_input_style(theme, status);
  // Hides the icon by colour alone; everything else is the base style.
  s.icon = Color::transparent;
  return s;
}

tk::PickListStyle form_pick_list_style(const tk::Theme& theme, Status status) {
  const KitColors& k = kit_colors(theme);
  tk::PickListStyle s;
  s.text_color = theme.palette().text;
  s.placeholder_color = k.faint;
  s.handle_color = k.muted;
  s.background = field_background(theme);
  s.border = {k.border, 1, 10};
  // The toolkit reports an open list as pressed.
  if (status == Status::Hovered) s.border.color = k.faint;
  // An open list and a focused one get the look of a focused text input, so the two kinds of field
  // match within a form.
  if (status == Status::Pressed || status == Status::Focused) {
    s.background = k.paper;
    s.border.color = theme.extended().primary.strong.color;
  }
  return s;
}

tk::MenuStyle form_menu_style(const tk::Theme& theme) {
  const KitColors& k = kit_colors(theme);
  const Color primary = theme.extended().primary.base.color;
  tk::MenuStyle s;
  s.background = k.paper;
  s.border = {k.border, 1, 10};
  s.text_color = theme.palette().text;
  s.selected_text_color = primary;
  s.selected_background = primary.with_alpha(0.22f);
  // Dark themes need a heavier shadow, black at 0.42, to stand out; light ones use the brown at
  // 0.14.
  s.shadow = {theme.is_dark() ? Color::black.with_alpha(0.42f) : kFormShadowBrown.with_alpha(0.14f), {0, 2}, 8};
  return s;
}

tk::CheckboxStyle form_checkbox_style(const tk::Theme& theme, Status status, bool checked) {
  const KitColors& k = kit_colors(theme);
  const auto& base = theme.extended().primary.base;
  tk::CheckboxStyle s;
  s.icon_color = base.text;
  s.border = {k.faint, 1.5f, 6};
  // Tested before `checked`, so a disabled box has the same fill and border whether it is checked
  // or not. This is also the only branch that sets a text colour.
  if (status == Status::Disabled) {
    s.background = field_background(theme);
    s.border.color = k.border;
    s.text_color = k.faint;
  } else if (checked) {
    s.background = base.color;
    s.border.color = base.color;
  } else {
    s.background = k.paper;
    if (status == Status::Hovered) s.border.color = base.color;
  }
  return s;
}

tk::TogglerStyle form_toggler_style(const tk::Theme& theme, Status status, bool on) {
  const KitColors& k = kit_colors(theme);
  const auto& p = theme.extended().primary;
  const bool hovered = status == Status::Hovered;
  tk::TogglerStyle s;
  s.background_border_width = 1;
  // Hovering shows differently in the two states: when on it deepens the background, when off it
  // changes only the border.
  if (on) {
    s.background = hovered ? p.strong.color : p.base.color;
    s.background_border_color = p.base.color;
    s.foreground = p.base.text;
  } else {
    s.background = field_background(theme);
    s.background_border_color = hovered ? k.faint : k.border;
    s.foreground = k.paper;
  }
  return s;
}

tk::ButtonStyle pill_toggle_style(const tk::Theme& theme, Status status, bool chosen) {
  return chosen ? primary_pill_style(theme, status) : pill_button_style(theme, status);
}

tk::ContainerStyle dropdown_box_style(const tk::Theme& theme) { return popover_style(theme); }

tk::ContainerStyle count_badge_style(const tk::Theme& theme) {
  // Sets only the border's radius, leaving its width and colour at their defaults, unlike the
  // outlined chip_style.
  tk::ContainerStyle s;
  s.background = field_background(theme);
  s.border.radius = 999;
  return s;
}

tk::ContainerStyle form_subcard_style(const tk::Theme& theme) {
  return bordered_box(theme, kit_colors(theme).paper, 10);
}

tk::ContainerStyle chip_style(const tk::Theme& theme) { return bordered_box(theme, field_background(theme), 999); }

std::optional<tk::Color> success_text_color(const tk::Theme& theme) { return theme.palette().success; }

std::optional<tk::Color> warning_text_color(const tk::Theme& theme) {
  // Light themes ignore the palette's warning colour, so a custom theme changes this text only
  // when it is dark.
  return theme.is_dark() ? theme.palette().warning : kLightWarning;
}

}  // namespace corvane::ui
