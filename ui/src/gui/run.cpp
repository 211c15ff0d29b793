#include "gui/run.hpp"

#include "config/settings_file.hpp"
#include "config/style.hpp"
#include "tk/space.hpp"
#include "tk/theme.hpp"

namespace corvane::ui {

namespace {

tk::Color to_color(Rgb rgb) { return tk::Color::from_hex((std::uint32_t{rgb.r} << 16) | (std::uint32_t{rgb.g} << 8) | rgb.b); }

tk::Theme window_theme(const ProductProfile& profile, bool dark) {
  const std::vector<Rgb> accents = profile.accent_palette();
  const Rgb primary = accents.size() >= 6 ? accents[dark ? 5 : 4] : Rgb{};
  tk::Palette palette = dark ? tk::Palette{tk::Color::from_hex(0x1C1A17), tk::Color::from_hex(0xEDE6D8),
                                           to_color(primary), tk::Color::from_hex(0x7FBF8C),
                                           tk::Color::from_hex(0xD9A954), tk::Color::from_hex(0xE07A6B)}
                             : tk::Palette{tk::Color::from_hex(0xF6F1E7), tk::Color::from_hex(0x2E2620),
                                           to_color(primary), tk::Color::from_hex(0x3B7D44),
                                           tk::Color::from_hex(0xB7791F), tk::Color::from_hex(0xC0392B)};
  return tk::Theme::custom(profile.app_identity().display_name, palette);
}

}  // namespace

std::expected<void, std::string> run_window(const WindowOptions& options) {
  const std::string title = options.profile->app_identity().display_name;
  // Read once: the theme is asked at every redraw.
  const tk::Theme theme = window_theme(*options.profile, is_dark_palette(load_app_config().theme));

  auto app = tk::application([] { return tk::Task::none(); }, [](tk::Message) { return tk::Task::none(); },
                             [] { return tk::Element(tk::element(tk::Space(tk::Length::fill(), tk::Length::fill()))); });
  app.title([title] { return title; });
  app.theme([theme] { return theme; });
  for (std::span<const std::uint8_t> font : options.fonts) app.font({font.begin(), font.end()});
  app.default_font("Inter");
  tk::WindowSettings window;
  window.size = tk::Size{1024, 768};
  window.icon = options.icon;
  app.window(std::move(window));
  return app.run();
}

}  // namespace corvane::ui
