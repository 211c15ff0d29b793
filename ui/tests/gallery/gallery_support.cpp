/*
 * Supplies what a gallery test needs before rendering: the PNG directory, registered fonts, and a
 * light or dark theme built on the product's accent palette.
 */
#include "gallery/gallery_support.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "assets.hpp"
#include "gui/app/theme.hpp"
#include "gui/kit/glyph_fonts.hpp"
#include "product_profile.hpp"
#include "tk/text.hpp"

namespace corvane::ui::gallery {

std::filesystem::path gallery_dir() {
  // Looked up on each call, so the test that writes and the one that checks must see the same
  // value.
  if (const char* dir = std::getenv("CORVANE_GALLERY_DIR")) return dir;
  return std::filesystem::path(CORVANE_TEST_SOURCE_DIR) / "build" / "gallery";
}

// Returns void because the ASSERT macros require it; a failed one ends this function, not its
// caller.
void register_window_fonts() {
  for (const char* path : {"fonts/Inter-Regular.otf", "fonts/Inter-Medium.otf", "fonts/Inter-SemiBold.otf",
                           "fonts/Inter-Bold.otf", "fonts/Fraunces_600SemiBold.ttf"}) {
    auto bytes = assets::embedded_asset(path);
    ASSERT_TRUE(bytes) << path;
    ASSERT_TRUE(tk::register_font({reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()})) << path;
  }
  ASSERT_TRUE(install_glyph_fallback_fonts());
  tk::set_default_font_family("Inter");
}

tk::Theme app_theme(bool dark) {
  return tk::Theme::custom(dark ? "Dark" : "Light", app_palette(dark, desktop::product_profile()->accent_palette()));
}

}  // namespace corvane::ui::gallery
