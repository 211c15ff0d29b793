#include "gui/app/theme.hpp"

#include "app_identity.hpp"
#include "config/style.hpp"
#include "gui/app/app.hpp"

namespace corvane::ui {

namespace {

tk::Color color_of(Rgb c) { return tk::Color::rgb8(c.r, c.g, c.b); }

// The green pair of the accent palette, used when a profile gives fewer
// than six colours.
constexpr Rgb kPrimaryLight{0x2F, 0x6B, 0x4F};
constexpr Rgb kPrimaryDark{0x8F, 0xCC, 0xAA};

}  // namespace

bool system_prefers_dark(const App& app) { return is_dark_palette(app.theme_choice); }

tk::Palette app_palette(bool dark, std::span<const Rgb> accents) {
  const std::size_t index = dark ? 5 : 4;
  const Rgb primary = index < accents.size() ? accents[index] : (dark ? kPrimaryDark : kPrimaryLight);
  if (dark)
    return {tk::Color::from_hex(0x1C1A17), tk::Color::from_hex(0xEDE6D8), color_of(primary),
            tk::Color::from_hex(0x7FBF8C), tk::Color::from_hex(0xD9A954), tk::Color::from_hex(0xE07A6B)};
  return {tk::Color::from_hex(0xF6F1E7), tk::Color::from_hex(0x2E2620), color_of(primary),
          tk::Color::from_hex(0x3B7D44), tk::Color::from_hex(0xB7791F), tk::Color::from_hex(0xC0392B)};
}

std::string App::title() const {
  return profile ? profile->app_identity().display_name : corvane::app_identity().display_name;
}

tk::Theme App::theme() const {
  const std::vector<Rgb> accents = profile ? profile->accent_palette() : std::vector<Rgb>{};
  return tk::Theme::custom(corvane::app_identity().display_name, app_palette(system_prefers_dark(*this), accents));
}

}  // namespace corvane::ui
