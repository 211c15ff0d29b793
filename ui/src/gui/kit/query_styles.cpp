/*
 * Computes widget looks from the theme and the widget's state, mostly by handing over to the
 * shared pill styles and changing what differs. The functions hold no state of their own, but the
 * dot for "open" also reads the current accent colour, so its result can change under the same
 * theme.
 */
#include "gui/kit/query_styles.hpp"

#include "gui/app/theme.hpp"
#include "gui/kit/styles.hpp"

namespace corvane::ui {

namespace {

// Pressed counts as hovered, so the stronger fill stays while the button is held down.
bool query_style_hovered(tk::Status s) { return s == tk::Status::Hovered || s == tk::Status::Pressed; }

}  // namespace

tk::ButtonStyle small_button_style(const tk::Theme& theme, tk::Status status) {
  return tinted_pill_style(theme, status);
}

tk::ButtonStyle negate_toggle_style(const tk::Theme& theme, tk::Status status, bool negated) {
  if (!negated) {
    tk::ButtonStyle s = pill_button_style(theme, status);
    // Replaces the pill's text colour in every status, hovered and disabled included; without a
    // muted colour the pill's own stays.
    if (auto muted = muted_text_style(theme)) s.text_color = *muted;
    return s;
  }
  const tk::Group& danger = theme.extended().danger;
  tk::ButtonStyle s;
  const tk::Pair& pair = query_style_hovered(status) ? danger.strong : danger.base;
  s.background = pair.color;
  s.text_color = pair.text;
  // Runs after the normal colours are set because it replaces both with faded versions of the base
  // pair.
  if (status == tk::Status::Disabled) {
    s.background = danger.base.color.with_alpha(0.45f);
    s.text_color = danger.base.text.with_alpha(0.8f);
  }
  // A radius far beyond half the button's height gives fully round ends.
  s.border.radius = 999;
  return s;
}

tk::ButtonStyle entity_chip_style(const tk::Theme& theme, tk::Status status, bool selected) {
  return selectable_pill_style(theme, status, selected ? 1 : 0);
}

tk::ContainerStyle group_card_style(const tk::Theme& theme) {
  const bool dark = theme.is_dark();
  tk::ContainerStyle s;
  s.background = dark ? tk::Color::rgb8(46, 42, 37) : tk::Color::rgb8(239, 231, 216);
  s.border = {dark ? tk::Color::rgb8(59, 52, 43) : tk::Color::rgb8(226, 216, 198), 1, 10};
  return s;
}

tk::ContainerStyle research_status_dot_style(const tk::Theme& theme, std::string_view status) {
  tk::ContainerStyle s;
  if (status == "open") {
    const Rgb accent = current_accent_color()[theme.is_dark() ? 1 : 0];
    s.background = tk::Color::rgb8(accent.r, accent.g, accent.b);
  } else if (status == "solved") {
    s.background = theme.palette().success;
  } else {
    // The comparison is exact, so an empty status or "Open" with a capital ends up here too.
    s.background = theme.is_dark() ? tk::Color::rgb8(131, 118, 101) : tk::Color::rgb8(167, 154, 135);
  }
  s.border.radius = 4;
  return s;
}

tk::ContainerStyle danger_dot_style(const tk::Theme& theme) {
  tk::ContainerStyle s;
  s.background = theme.palette().danger;
  s.border.radius = 4;
  return s;
}

}  // namespace corvane::ui
