/*
 * Builds the window title, the theme and the accent band. Two sources of accent colours meet here:
 * App::theme takes its primary from the profile's own palette, while accent_band_style reads the
 * process-wide store, so set_accent_palette affects the band and not the primary. The store sits
 * behind a reader-writer lock and is only replaced or copied whole.
 */
#include "gui/app/theme.hpp"

#include <mutex>
#include <numbers>
#include <shared_mutex>

#include "app_identity.hpp"
#include "config/style.hpp"
#include "gui/app/app.hpp"

namespace corvane::ui {

namespace {

std::shared_mutex& accent_lock() {
  static std::shared_mutex lock;
  return lock;
}

AccentPalette& accent_store() {
  static AccentPalette palette{};
  return palette;
}

tk::Color to_color(Rgb c, float alpha) { return tk::Color::rgb8(c.r, c.g, c.b, alpha); }

tk::Color color_of(Rgb c) { return tk::Color::rgb8(c.r, c.g, c.b); }

// The green pair of the accent palette, used when a profile gives fewer
// than six colours.
constexpr Rgb kPrimaryLight{0x2F, 0x6B, 0x4F};
constexpr Rgb kPrimaryDark{0x8F, 0xCC, 0xAA};

}  // namespace

bool system_prefers_dark(const App& app) { return is_dark_palette(app.theme_choice); }

tk::Palette app_palette(bool dark, std::span<const Rgb> accents) {
  const std::size_t index = dark ? 5 : 4;
  // Each mode checks its own index: with five accents, light mode finds index 4, while dark mode's
  // index 5 is out of range and falls back to kPrimaryDark.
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
  // Kept in a named local because app_palette only borrows the colours through a span.
  const std::vector<Rgb> accents = profile ? profile->accent_palette() : std::vector<Rgb>{};
  return tk::Theme::custom(corvane::app_identity().display_name, app_palette(system_prefers_dark(*this), accents));
}

void set_accent_palette(std::span<const Rgb> colours) {
  // Filled before the lock is taken, so readers wait only for one assignment; colours past the
  // sixth are ignored.
  AccentPalette next{};
  for (std::size_t i = 0; i < next.size() && i < colours.size(); ++i) next[i] = colours[i];
  std::unique_lock lock(accent_lock());
  accent_store() = next;
}

AccentPalette current_accent_color() {
  std::shared_lock lock(accent_lock());
  // The copy is made before the lock is released, so callers never hold a reference into the
  // store.
  return accent_store();
}

tk::ContainerStyle accent_band_style(const tk::Theme& theme) {
  const Rgb gold = current_accent_color()[theme.is_dark() ? 1 : 0];
  tk::LinearGradient gradient;
  gradient.angle_radians = std::numbers::pi_v<float> / 2;
  // The ends keep the gold and drop only its alpha; the middle half is fully opaque.
  gradient.stops = {{0.0f, to_color(gold, 0)}, {0.25f, to_color(gold, 1)},
                    {0.75f, to_color(gold, 1)}, {1.0f, to_color(gold, 0)}};
  tk::ContainerStyle style;
  style.background = tk::Background(std::move(gradient));
  style.border.radius = tk::Radius(999);
  return style;
}

}  // namespace corvane::ui
