#include "gui/run.hpp"

#include <thread>
#include <utility>

#include "gui/app/app.hpp"
#include "gui/app/message.hpp"
#include "gui/shell/home/art.hpp"
#include "gui/shell/root/root.hpp"
#include "gui/sound/sound_output.hpp"
#include "gui/surface.hpp"
#include "logging.hpp"
#include "tk/app.hpp"
#include "tk/image.hpp"

namespace corvane::ui {

std::expected<void, std::string> run_window(const WindowOptions& options) {
  std::shared_ptr<const ProductProfile> profile = options.profile;
  // The home's backdrop, decoded on a worker while the window opens and
  // the vault loads: decoded in the first frame that shows it, it held
  // that frame about 90 ms. Joined when the window has closed.
  std::jthread backdrop;
  auto app = tk::application<App, Message>(
      [profile, &backdrop] {
        Launched launched = launch(profile);
        backdrop = std::jthread(
            [dark = launched.app.theme().is_dark()] { tk::prepare_image(home_backdrop_image(dark)); });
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
  // On a scaled screen too small for it the layout keeps its smallest size
  // rather than scrolling sideways.
  window.least_layout = kSmallestLayout;
  window.icon = options.icon;
  app.window(std::move(window));
  return app.run();
}

}  // namespace corvane::ui
