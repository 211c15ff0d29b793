#include "entry.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "app_identity.hpp"
#include "assets.hpp"
#include "gui/handlers/place_data.hpp"
#include "gui/kit/glyph_fonts.hpp"
#include "gui/run.hpp"
#include "logging.hpp"
#include "product_profile.hpp"
#include "tk/text.hpp"
#include "rebrand.hpp"
#include "shutdown.hpp"
#include "window_icon.hpp"

namespace corvane::desktop {

namespace {

// The six window fonts, borrowed from the embedded assets.
constexpr std::string_view kFontAssets[] = {
    "fonts/Inter-Regular.otf",  "fonts/Inter-Medium.otf",          "fonts/Inter-SemiBold.otf",
    "fonts/Inter-Bold.otf",     "fonts/Fraunces_600SemiBold.ttf", "fonts/Fraunces_600SemiBold_Italic.ttf",
};

std::vector<std::span<const std::uint8_t>> window_fonts() {
  std::vector<std::span<const std::uint8_t>> fonts;
  for (std::string_view path : kFontAssets)
    if (auto bytes = assets::embedded_asset(path))
      fonts.emplace_back(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size());
  // The glyph fallbacks come after the named families.
  for (std::string_view path : ui::kGlyphFallbackFontAssets)
    if (auto bytes = assets::embedded_asset(path))
      fonts.emplace_back(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size());
  return fonts;
}

// Runs after the crash recorder (which the core's hook chains to this one):
// the text the default handler would print, then the status of a panic.
[[noreturn]] void exit_after_panic() {
  std::string what = "terminate called without an active exception";
  if (auto current = std::current_exception()) {
    try {
      std::rethrow_exception(current);
    } catch (const std::exception& e) {
      what = fmt::format("terminate called after throwing an exception: {}", e.what());
    } catch (...) {
      what = "terminate called after throwing a non-standard exception";
    }
  }
  std::fputs((what + "\n").c_str(), stderr);
  std::fflush(stderr);
  std::_Exit(101);
}

RebrandPaths rebrand_paths(const ui::ProductProfile& profile) {
  const std::vector<std::string> names = profile.legacy_folder_names();
  if (names.size() >= 2) return default_rebrand_paths(names[0], names[1]);
  return default_rebrand_paths();
}

[[noreturn]] void terminate_for_tests() {
  // std::terminate with an exception in flight, as an uncaught one gives.
  try {
    throw std::runtime_error("terminate requested by the test switch");
  } catch (...) {
    std::terminate();
  }
}

}  // namespace

int run_program() {
  auto profile = product_profile();
  // Before anything reads it: derived names (data folder, safety net) are
  // computed from it once.
  install_app_identity(profile->app_identity());

  // The migration may move the data folder, so it runs before the log file
  // is opened inside it; its report waits for the logger.
  const RebrandReport rebrand = migrate_former_product_settings(rebrand_paths(*profile));
  init_logging();
  log_rebrand_report(rebrand);

  // Before anything opens the place pack or the relief.
  ui::recover_interrupted_data_installs();

  std::set_terminate(exit_after_panic);
  install_panic_hook();
  if (std::getenv(kTerminateSwitch) != nullptr) terminate_for_tests();

  ui::WindowOptions options;
  options.profile = profile;
  options.icon = embedded_window_icon();
  options.fonts = window_fonts();
  tk::set_fallback_font_families(ui::glyph_fallback_families());
  auto ran = ui::run_window(options);

  run_shutdown_steps();
  if (!ran) {
    std::fputs(fmt::format("Error: {}\n", ran.error()).c_str(), stderr);
    return 1;
  }
  return 0;
}

}  // namespace corvane::desktop
