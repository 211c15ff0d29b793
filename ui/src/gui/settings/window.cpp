/*
 * Builds the window size card, along with the preset labels and the conversion from logical size
 * to screen pixels that it shows. The card is drawn from context.app->window: the chosen preset,
 * the custom texts, the current size and the notice about a size that did not fit. Picking a
 * preset, typing a side and pressing Apply each send their own message, so a pick by itself sends
 * no WindowApply.
 */
#include "gui/settings/window.hpp"

#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include <fmt/format.h>

#include "gui/app/app.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/kit/helpers.hpp"
#include "gui/kit/icons.hpp"
#include "gui/kit/styles.hpp"
#include "gui/settings/cards.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

namespace {

struct WindowPresetRow {
  const char* key;
  std::uint32_t width, height;
};
// Indexed by the WindowPreset value and by the pick list's row, so the order must match the enum.
// The 0 by 0 rows carry no size of their own.
constexpr std::array<WindowPresetRow, 6> kWindowPresetRows{{{"settings.window_maximized", 0, 0},
                                                            {"settings.window_landscape", 1920, 1080},
                                                            {"settings.window_feed", 1080, 1350},
                                                            {"settings.window_square", 1080, 1080},
                                                            {"settings.window_portrait", 1080, 1920},
                                                            {"settings.window_custom", 0, 0}}};

std::uint32_t window_rounded_side(double value) {
  // Written as a negated test so that NaN, which fails every comparison, gives 0 along with zero
  // and negative sizes.
  if (!(value > 0)) return 0;
  const double r = std::round(value);
  // Clamped before the cast, because converting a double outside the target's range is undefined
  // behaviour. Infinity ends here too.
  if (r >= static_cast<double>(std::numeric_limits<std::uint32_t>::max())) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(r);
}

tk::Element window_field(const char* key, const std::string& value, bool width) {
  tk::TextInput input = tk::text_input("", value);
  input.size(13).width(tk::fixed(90)).on_input([width](std::string t) {
    return width ? msg(m::WindowCustomW{std::move(t)}) : msg(m::WindowCustomH{std::move(t)});
  });
  return settings_row(lookup_text(key), std::nullopt, tk::element(std::move(input)));
}

}  // namespace

std::string window_preset_label(WindowPreset preset) {
  // There is no bounds check: the preset must be one of the six rows.
  const WindowPresetRow& row = kWindowPresetRows[static_cast<std::size_t>(preset)];
  return lookup_text_with_args(row.key, {{"w", fmt::format("{}", row.width)}, {"h", fmt::format("{}", row.height)}});
}

std::pair<std::uint32_t, std::uint32_t> window_screen_pixels(float width, float height, float scale) {
  // The product is taken in double and halves round away from zero: a logical width of 1281 at
  // scale 1.5 is 1921.5, which gives 1922.
  const double s = std::isfinite(scale) && scale > 0 ? scale : 1.0;
  return {window_rounded_side(double(width) * s), window_rounded_side(double(height) * s)};
}

tk::Element window_section_card(const OverlayContext& context) {
  const WindowState& window = context.app->window;
  std::vector<std::string> labels;
  for (std::size_t i = 0; i < kWindowPresetRows.size(); ++i) labels.push_back(window_preset_label(static_cast<WindowPreset>(i)));
  std::vector<tk::Element> children{settings_row(
      lookup_text("settings.window_size"), std::nullopt,
      tk::element(tk::pick_list(std::move(labels), static_cast<std::size_t>(window.preset), [](std::size_t i) {
                    return msg(m::WindowPresetPicked{static_cast<WindowPreset>(i)});
                  }).text_size(13)))};
  const bool custom = window.preset == WindowPreset::Custom;
  if (custom) {
    children.push_back(window_field("settings.window_custom_w", window.custom_width, true));
    children.push_back(window_field("settings.window_custom_h", window.custom_height, false));
  }
  // Stays empty while the scale is unknown, since screen pixels can't be told without it; the row
  // with the Apply button is still added.
  std::string now;
  if (window.scale) {
    const auto [w, h] = window_screen_pixels(window.size.width, window.size.height, *window.scale);
    now = lookup_text_with_args("settings.window_current", {{"w", fmt::format("{}", w)}, {"h", fmt::format("{}", h)}});
  }
  // A preset can be applied at any time; the custom texts must first parse as a size. Otherwise
  // the button gets no message.
  const bool can_apply = !custom || parse_custom_window_size(window.custom_width, window.custom_height);
  children.push_back(settings_row(std::move(now), std::nullopt,
                                  settings_action_button(lookup_text("settings.window_apply"),
                                                         can_apply ? std::optional<Message>(m::WindowApply{})
                                                                   : std::nullopt)));
  if (const auto& notice = window.size_notice)
    children.push_back(tk::element(
        sized_text(lookup_text_with_args("settings.window_too_big",
                                         {{"w", fmt::format("{}", notice->requested_width)},
                                          {"h", fmt::format("{}", notice->requested_height)},
                                          {"mw", fmt::format("{}", notice->available_width)},
                                          {"mh", fmt::format("{}", notice->available_height)}}),
                   12)
            .style(warning_text_style)));
  children.push_back(tk::element(sized_text(lookup_text("settings.window_hint"), 12).style(muted_text_style)));
  return icon_titled_card("camera", lookup_text("settings.window"), std::nullopt, std::move(children));
}

}  // namespace corvane::ui
