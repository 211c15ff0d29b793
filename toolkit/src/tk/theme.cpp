/*
 * Derives shades from a palette and turns them into style records for widgets. Theme::custom
 * stores the palette and runs ExtendedPalette::generate once; the functions in style then read
 * those stored groups and return a new record by value. They share no mutable state, so a result
 * depends only on the theme, status and flags passed in.
 */
#include "tk/theme.hpp"

#include <cmath>

namespace tk {

// Linear per channel, alpha included: 0 gives a, 1 gives b. The factor is not clamped, so values
// outside 0 to 1 overshoot the two colours.
Color mix(Color a, Color b, float f) {
  return {a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f, a.a + (b.a - a.a) * f};
}
// The black target takes c's own alpha, so only the colour moves and the opacity stays; lighten
// does the same with white.
Color darken(Color c, float amount) { return mix(c, Color{0, 0, 0, c.a}, amount); }
Color lighten(Color c, float amount) { return mix(c, Color{1, 1, 1, c.a}, amount); }

float relative_luminance(Color c) {
  // Undoes the sRGB curve, because the weights below apply to linear light: a channel of 0.5
  // becomes about 0.214.
  auto lin = [](float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
  // The weights add up to 1, so black gives 0 and white 1. Alpha is ignored.
  return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
}

Color readable_text(Color bg) {
  // Pick whichever of black and white contrasts more.
  float l = relative_luminance(bg);
  // Contrast ratio as in WCAG: lighter luminance plus 0.05 over darker plus 0.05. Mid grey (0.5)
  // has luminance 0.214, giving about 4.0 with white and 5.3 with black, so black wins. The switch
  // lies near luminance 0.18, not 0.5.
  float with_white = (1.05f) / (l + 0.05f);
  float with_black = (l + 0.05f) / 0.05f;
  return with_white >= with_black ? Color::white : Color::black;
}

Palette Palette::light() {
  return {Color::white, Color::black, Color::from_hex(0x5E7CE2), Color::from_hex(0x12664F),
          Color::from_hex(0xFFC14E), Color::from_hex(0xC3423F)};
}
Palette Palette::dark() {
  return {Color::from_hex(0x202225), Color::from_hex(0xF2F3F5), Color::from_hex(0x5E7CE2),
          Color::from_hex(0x12664F), Color::from_hex(0xFFC14E), Color::from_hex(0xC3423F)};
}

namespace {
Pair pair(Color c) { return {c, readable_text(c)}; }

// A colour group: the base, a weaker shade towards the background, a stronger one away from it.
Group group(Color base, Color background, bool dark) {
  Color weak = mix(base, background, 0.4f);
  // Away from the background means lighter on a dark theme and darker on a light one, hence the
  // flag.
  Color strong = dark ? lighten(base, 0.1f) : darken(base, 0.1f);
  return {pair(base), pair(weak), pair(strong), pair(weak), pair(strong)};
}
}  // namespace

ExtendedPalette ExtendedPalette::generate(const Palette& p) {
  ExtendedPalette e;
  // Compares the two colours instead of using a fixed threshold, so a custom palette is classed by
  // its own contrast. Equal luminances count as light. Must be set before the group() calls below,
  // which read it.
  e.is_dark = relative_luminance(p.background) < relative_luminance(p.text);
  Color bg_weak = mix(p.background, p.text, 0.15f);
  Color bg_strong = mix(p.background, p.text, 0.40f);
  Color bg_weakest = mix(p.background, p.text, 0.05f);
  Color bg_strongest = mix(p.background, p.text, 0.60f);
  // The base keeps the palette's own text colour; the mixed shades choose black or white. With
  // white and black as the palette, strong is grey 0.6 and gets black text, while strongest is
  // grey 0.4 and gets white.
  e.background = {{p.background, p.text},
                  {bg_weak, readable_text(bg_weak)},
                  {bg_strong, readable_text(bg_strong)},
                  {bg_weakest, readable_text(bg_weakest)},
                  {bg_strongest, readable_text(bg_strongest)}};
  e.primary = group(p.primary, p.background, e.is_dark);
  e.success = group(p.success, p.background, e.is_dark);
  e.danger = group(p.danger, p.background, e.is_dark);
  return e;
}

Theme Theme::custom(std::string name, Palette palette) {
  Theme t;
  t.name_ = std::move(name);
  t.palette_ = palette;
  // The groups are computed from the palette here and then stored; a default-constructed Theme
  // skips this and holds no derived colours.
  t.extended_ = ExtendedPalette::generate(palette);
  return t;
}
Theme Theme::light() { return custom("Light", Palette::light()); }
Theme Theme::dark() { return custom("Dark", Palette::dark()); }

namespace style {

ContainerStyle transparent(const Theme&) { return {}; }

ContainerStyle rounded_box(const Theme& t) {
  ContainerStyle s;
  s.background = t.extended().background.weak.color;
  s.border.radius = 4;
  return s;
}

ContainerStyle bordered_box(const Theme& t) {
  ContainerStyle s;
  s.background = t.extended().background.weak.color;
  s.border = {t.extended().background.strong.color, 1, 4};
  return s;
}

namespace {
ButtonStyle from_pair(const Theme& t, const Group& g, Status st) {
  ButtonStyle s;
  s.border.radius = 2;
  switch (st) {
    case Status::Active: case Status::Focused: s.background = g.base.color; s.text_color = g.base.text; break;
    case Status::Hovered: s.background = g.strong.color; s.text_color = g.strong.text; break;
    // Same as the resting look, so a press shows as a step back from the hovered shade.
    case Status::Pressed: s.background = g.base.color; s.text_color = g.base.text; break;
    case Status::Disabled:
      s.background = g.base.color.with_alpha(0.5f);
      s.text_color = g.base.text.with_alpha(0.5f);
      break;
  }
  (void)t;
  return s;
}
}  // namespace

ButtonStyle primary(const Theme& t, Status st) { return from_pair(t, t.extended().primary, st); }
// The base of this group is the page background itself, so at rest the button blends into a plain
// page; hovering moves it 40% towards the text colour.
ButtonStyle secondary(const Theme& t, Status st) { return from_pair(t, t.extended().background, st); }
ButtonStyle danger(const Theme& t, Status st) { return from_pair(t, t.extended().danger, st); }
// The background stays at its default kind, None, so only the text colour reacts. Pressed and
// focused look like the resting state.
ButtonStyle text_button(const Theme& t, Status st) {
  ButtonStyle s;
  s.text_color = st == Status::Disabled ? t.palette().text.with_alpha(0.5f)
                 : st == Status::Hovered ? t.extended().primary.base.color
                                         : t.palette().text;
  return s;
}

Border focus_ring(const Theme& t, Radius r) {
  // The colour of a focused text field's border, so one mark means focus.
  const float grow = 3;  // the ring's width and a pixel of gap
  // Adding the same 3 to each corner keeps the curves concentric with the button when the ring's
  // rectangle is grown by 3 as well: radius 2 becomes 5.
  return {t.extended().primary.strong.color, 2,
          Radius{r.top_left + grow, r.top_right + grow, r.bottom_right + grow, r.bottom_left + grow}};
}

TextInputStyle text_input(const Theme& t, Status st) {
  const auto& e = t.extended();
  TextInputStyle s;
  s.background = e.background.base.color;
  s.border = {e.background.strong.color, 1, 2};
  s.icon = e.background.weak.text;
  s.placeholder = e.background.strong.color;
  s.value = e.background.base.text;
  s.selection = e.primary.weak.color;
  // A status holds one value, so at most one of these three overrides applies; active and pressed
  // keep the defaults above.
  if (st == Status::Hovered) s.border.color = e.background.base.text;
  if (st == Status::Focused) s.border.color = e.primary.strong.color;
  // Reads s.placeholder, so it has to follow that assignment.
  if (st == Status::Disabled) { s.background = e.background.weak.color; s.value = s.placeholder; }
  return s;
}

CheckboxStyle checkbox(const Theme& t, Status st, bool checked) {
  const auto& e = t.extended();
  CheckboxStyle s;
  s.background = checked ? e.primary.base.color : e.background.base.color;
  if (st == Status::Hovered) s.background = checked ? e.primary.strong.color : e.background.weak.color;
  s.icon_color = e.primary.base.text;
  s.border = {checked ? e.primary.base.color : e.background.strong.color, 1, 2};
  // Comes last so that a disabled box loses the checked fill too; its border still follows the
  // checked flag.
  if (st == Status::Disabled) s.background = e.background.weak.color;
  return s;
}

// The selected flag is unnamed because no colour here depends on it.
RadioStyle radio(const Theme& t, Status st, bool) {
  const auto& e = t.extended();
  RadioStyle s;
  s.background = st == Status::Hovered ? e.background.weak.color : e.background.base.color;
  s.dot_color = e.primary.base.color;
  s.border_color = e.primary.base.color;
  return s;
}

TogglerStyle toggler(const Theme& t, Status st, bool on) {
  const auto& e = t.extended();
  TogglerStyle s;
  s.background = on ? e.primary.base.color : e.background.strong.color;
  // Only a switched-on toggler changes on hover; the off colour repeats the resting one.
  if (st == Status::Hovered) s.background = on ? e.primary.strong.color : e.background.strong.color;
  s.foreground = on ? e.primary.base.text : e.background.base.color;
  return s;
}

SliderStyle slider(const Theme& t, Status st) {
  const auto& e = t.extended();
  SliderStyle s;
  s.rail_active = e.primary.base.color;
  s.rail_inactive = e.background.strong.color;
  // Pressed shares the hovered colour, so the handle does not change back when pressed.
  s.handle_color = st == Status::Hovered || st == Status::Pressed ? e.primary.strong.color : e.primary.base.color;
  return s;
}

ProgressBarStyle progress_bar(const Theme& t) {
  ProgressBarStyle s;
  s.background = t.extended().background.strong.color;
  s.bar = t.extended().primary.base.color;
  s.border.radius = 2;
  return s;
}

PickListStyle pick_list(const Theme& t, Status st) {
  const auto& e = t.extended();
  PickListStyle s;
  s.text_color = e.background.weak.text;
  s.placeholder_color = e.background.strong.color;
  s.handle_color = e.background.weak.text;
  s.background = e.background.weak.color;
  s.border = {st == Status::Hovered || st == Status::Pressed ? e.primary.strong.color : e.background.strong.color, 1, 2};
  return s;
}

MenuStyle menu(const Theme& t) {
  const auto& e = t.extended();
  MenuStyle s;
  s.background = e.background.weak.color;
  s.border = {e.background.strong.color, 1, 0};
  s.text_color = e.background.weak.text;
  // Text and background come from the same pair, which keeps them readable together; change both
  // or neither.
  s.selected_text_color = e.primary.strong.text;
  s.selected_background = e.primary.strong.color;
  return s;
}

ScrollableStyle scrollable(const Theme& t, Status st) {
  const auto& e = t.extended();
  ScrollableStyle s;
  // The rail and container backgrounds are left at None, so the scroller is the only part given a
  // colour.
  s.scroller_color = st == Status::Hovered || st == Status::Pressed ? e.primary.strong.color : e.background.strong.color;
  s.scroller_radius = 2;
  return s;
}

RuleStyle rule(const Theme& t) { return {t.extended().background.strong.color, 1, 0}; }

}  // namespace style
}  // namespace tk
