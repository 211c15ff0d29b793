#include "gui/run.hpp"

#include <utility>

#include "gui/app/app.hpp"
#include "gui/app/message.hpp"
#include "gui/sound/sound_output.hpp"
#include "gui/surface.hpp"
#include "logging.hpp"
#include "tk/app.hpp"

namespace corvane::ui {

std::expected<void, std::string> run_window(const WindowOptions& options) {
  std::shared_ptr<const ProductProfile> profile = options.profile;
  auto app = tk::application<App, Message>(
      [profile] {
        Launched launched = launch(profile);
        // The window's own sound: the default device, opened when first wanted.
        launched.app.sound_output = device_sound_output();
        return std::pair<App, tk::Task>{std::move(launched.app), std::move(launched.task)};
      },
      [](App& state, Message message) { return state.update(std::move(message)); },
      [](const App& state) { return state.view(); });
  app.title([](const App& state) { return state.title(); });
  app.theme([](const App& state) { return state.theme(); });
  app.subscription([](const App& state) { return state.subscription(); });
  // A control or task that was left unmapped would otherwise be a lost
  // click nobody hears about.
  app.on_foreign_message([](std::string type_name) {
    LOG_WARN("corvane_ui::gui::app", "unhandled message of another type: {}", type_name);
  });
  for (std::span<const std::uint8_t> font : options.fonts) app.static_font(font);
  app.default_font("Inter");
  tk::WindowSettings window;
  window.size = tk::Size{1024, 768};
  window.icon = options.icon;
  app.window(std::move(window));
  return app.run();
}

}  // namespace corvane::ui
