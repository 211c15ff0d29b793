/*
 * Provides the small widgets shared by the views: sized text, accent lines, the spinner,
 * navigation and menu buttons, and tiles. Colours are looked up inside style functions, which
 * receive the theme when they run, so they are not fixed when the element is built. The spinner
 * has no animation state either: its canvas program reads the shared clock at each draw,
 * spinner_phase turns that time into an angle, and spinner_geometry draws the ring from it.
 */
#include "gui/kit/helpers.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <numbers>
#include <string_view>
#include <utility>

#include "gui/app/theme.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/kit/icons.hpp"
#include "gui/kit/styles.hpp"
#include "gui/shortcuts/shortcuts.hpp"
#include "i18n/locale.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

tk::Text sized_text(std::string content, float size) {
  // The line height is 1.3 times the size, so 13-point text takes 16.9. The cap on the height of a
  // combo field's options is worked out from this factor and has to change with it.
  return tk::text(std::move(content)).size(size).line_height(tk::LineHeight::factor(1.3f));
}

namespace {

tk::Color to_color(Rgb c) { return tk::Color::rgb8(c.r, c.g, c.b); }

// The user's accent: the strong variant on light themes, the light one on dark.
tk::Color accent_for(const tk::Theme& theme) { return to_color(current_accent_color()[theme.is_dark() ? 1 : 0]); }

constexpr float kSpinnerTurnMs = 1100;
// 0.7 π: the arc's length.
constexpr float kSpinnerSweep = 2.1991148f;

// Shares ownership of the clock, because the canvas keeps the program beyond the call that built
// it. Each draw depends only on the bounds, the theme and the current time, so spinners drawn at
// the same moment show the same angle.
class SpinnerProgram final : public tk::canvas::Program {
 public:
  explicit SpinnerProgram(std::shared_ptr<const Clock> clock) : clock_(std::move(clock)) {}
  std::vector<tk::Geometry> draw(const std::any&, const tk::Theme& theme, tk::Rect bounds,
                                         tk::Cursor) const override {
    tk::Geometry g = spinner_geometry(bounds.size(), clock_->wall_now(), theme);
    // A canvas under one pixel wide or high yields no geometry, and a null entry must not get into
    // the list.
    if (!g) return {};
    return {std::move(g)};
  }

 private:
  std::shared_ptr<const Clock> clock_;
};

// The panel title keys, in PanelId order.
constexpr std::array<std::string_view, 12> kPanelTitleKeys = {
    "shell.people",  "shell.inspector", "map.filter",           "places.title",
    "mappacks.title", "mapedit.title",  "graph.title",          "tree.title",
    "archive_health.title", "sources.title", "research_log.title", "anniv.title",
};

}  // namespace

tk::Element accent_bar() {
  return tk::element(tk::container(tk::Space(tk::fixed(180), tk::fixed(2))).style([](const tk::Theme& theme) {
    // Read inside the style function, not captured, so that a changed accent is picked up the next
    // time the style is evaluated.
    const AccentPalette accent = current_accent_color();
    return accent_gradient_style(theme, to_color(accent[0]), to_color(accent[1]));
  }));
}

tk::Element accent_rule() {
  return tk::element(tk::container(tk::Space(tk::fill(), tk::fixed(2)))
                         .width(tk::fill())
                         .height(tk::fixed(2))
                         .style([](const tk::Theme& theme) {
                           tk::ContainerStyle style;
                           style.background = tk::Background(accent_for(theme));
                           style.border.radius = tk::Radius(1);
                           return style;
                         }));
}

// Maps the time within the current turn to an angle from 0 up to, but not including, 2π: 550 ms
// into a turn gives 550 / 1100 × 2π = π. The literal 1100 and kSpinnerTurnMs must stay equal, or
// the arc would jump at the end of each turn.
float spinner_phase(WallTime now) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  // The remainder of a negative count is negative in C++, so times before the epoch are pinned to
  // 0.
  if (ms < 0) return 0;
  // The remainder is taken in integers first; a float cannot hold a present-day millisecond count
  // exactly, and the motion would stutter.
  return static_cast<float>(ms % 1100) / kSpinnerTurnMs * 2 * std::numbers::pi_v<float>;
}

tk::Geometry spinner_geometry(tk::Size size, WallTime now, const tk::Theme& theme) {
  const float w = size.width, h = size.height;
  if (w < 1 || h < 1) return nullptr;
  tk::canvas::Frame frame(size);
  // Leaves 3 pixels between the stroke's centre line and the edge: at 28 × 28 the radius is 14 − 3
  // = 11. Below 14 pixels the minimum of 4 takes over.
  const float r = std::max(std::min(w, h) * 0.5f - 3, 4.f);
  const tk::Point centre{w / 2, h / 2};
  const tk::Color track = theme.is_dark() ? tk::Color::rgb8(59, 52, 43) : tk::Color::rgb8(226, 216, 198);
  frame.stroke(tk::Path::make_circle(centre, r), tk::Stroke{}.with_color(track).with_width(3).with_cap(tk::LineCap::Butt));
  const float phase = spinner_phase(now);
  tk::Path arc;
  // Covers 0.7π, or 126 degrees, starting at the phase. It is stroked after the full track circle
  // so that it lies on top.
  arc.arc(centre, r, phase, phase + kSpinnerSweep);
  frame.stroke(arc, tk::Stroke{}.with_color(theme.palette().primary).with_width(3).with_cap(tk::LineCap::Round));
  return frame.into_geometry();
}

tk::Element activity_spinner(std::shared_ptr<const Clock> clock) {
  return tk::element(tk::canvas_of(std::make_shared<SpinnerProgram>(std::move(clock)))
                         .width(tk::fixed(28))
                         .height(tk::fixed(28)));
}

tk::Element nav_button(std::string icon, std::string label, std::string tooltip, Message message, bool active) {
  tk::Element content = tk::element(
      tk::row({rail_icon(icon, active), sized_text(std::move(label), 13)}).spacing(6).align_y(tk::Alignment::Center));
  // `active` is captured by value, since the style function lives on in the button after this call
  // has returned.
  tk::Element button = tk::element(tk::button(std::move(content))
                                       .padding(tk::Padding(3, 8))
                                       .style([active](const tk::Theme& theme, tk::Status status) {
                                         return nav_button_style(theme, status, active);
                                       })
                                       .on_press(msg(std::move(message))));
  tk::Element tip = tk::element(tk::container(sized_text(std::move(tooltip), 13)).padding(4));
  return tk::element(
      tk::tooltip(std::move(button), std::move(tip), tk::TooltipPosition::Bottom).gap(0.f).padding(5.f).style(tooltip_style));
}

tk::Button glyph_button(std::string glyph, Message message) {
  return tk::button(sized_text(std::move(glyph), 14).style(muted_text_style))
      .padding(tk::Padding(3, 8))
      .style(ghost_button_style)
      .on_press(msg(std::move(message)));
}

// An inactive button comes wrapped in a tooltip on the side chosen by `tooltip_left`, kept off the
// window's edges by `room`; an active one is returned bare, and `label` is then unused.
tk::Element rail_button(std::string icon, std::string label, Message message, bool active, bool tooltip_left,
                        RailTipRoom room) {
  tk::Element holder = tk::element(tk::container(rail_icon(icon, active)).width(tk::fixed(24)).center_x());
  tk::Element button = tk::element(tk::button(std::move(holder))
                                       .width(tk::fixed(38))
                                       .padding(6)
                                       .style([active](const tk::Theme& theme, tk::Status status) {
                                         return rail_button_style(theme, status, active);
                                       })
                                       .on_press(msg(std::move(message))));
  // While its panel is open beside it the panel's title names it, and the
  // tip would stand over the panel's first controls (its section pills).
  if (active) return button;
  tk::Element tip = tk::element(tk::container(sized_text(std::move(label), 13)).padding(4));
  return tk::element(
      tk::tooltip(std::move(button), std::move(tip), tooltip_left ? tk::TooltipPosition::Left : tk::TooltipPosition::Right)
          .keep_off_edges(room.left, room.right));
}

// Without a chord the title comes back unchanged. Otherwise the chord follows two blanks in
// brackets, as in "Title  (Ctrl+K)".
std::string rail_button_label(std::string title, ShortcutAction action) {
  std::optional<std::string> chord = action_chord_label(action);
  if (!chord) return title;
  title += "  (";
  title += *chord;
  title += ')';
  return title;
}

std::string panel_title_text(PanelId kind) {
  // A negative value would turn into a huge index in this cast, so the one upper bound check
  // covers it as well. The enumerator's value picks the key, so a kind inserted in PanelId needs
  // its key at the same position.
  const auto index = static_cast<std::size_t>(kind);
  // Only the twelve kinds have a title; anything else is not a panel.
  if (index >= kPanelTitleKeys.size()) return std::string();
  return lookup_text(kPanelTitleKeys[index]);
}

// The message travels inside a ContextPick instead of being sent directly, so whoever handles the
// pick receives the chosen action as its content.
tk::Button context_menu_item(std::string label, Message message) {
  return tk::button(sized_text(std::move(label), 13))
      .width(tk::fill())
      .padding(tk::Padding(2, 6))
      .style(ghost_button_style)
      .on_press(msg(m::ContextPick{Box<Message>(std::move(message))}));
}

tk::Element menu_separator() {
  return tk::element(tk::container(tk::Space(tk::fill(), tk::fixed(1)))
                         .width(tk::fill())
                         .height(tk::fixed(1))
                         .style(menu_separator_style));
}

tk::Element stat_tile(std::string value, std::string label, bool accent, float value_size, bool compact) {
  tk::Text figure = sized_text(std::move(value), value_size).font(tk::Font::named("Fraunces", tk::Weight::Semibold));
  // Without the accent no style is set and the figure keeps the toolkit's default text colour.
  if (accent) figure.style([](const tk::Theme& theme) -> std::optional<tk::Color> { return accent_for(theme); });
  tk::Element column =
      tk::element(tk::column({std::move(figure), sized_text(std::move(label), 12).style(muted_text_style)}).spacing(2));
  return tk::element(
      tk::container(std::move(column)).padding(compact ? tk::Padding(8, 18) : tk::Padding(12)).style(card_style));
}

tk::Element computing_placeholder() {
  // Fills the space it is given in both directions, which lets the text sit in the middle of the
  // area the result will occupy.
  return tk::element(
      tk::container(sized_text(lookup_text("status.computing"), 13)).width(tk::fill()).height(tk::fill()).center());
}

}  // namespace corvane::ui
