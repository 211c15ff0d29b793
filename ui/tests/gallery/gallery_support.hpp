#pragma once
// What every gallery sheet shares: where the PNGs go, the window's fonts
// and the window's two themes.
#include <filesystem>

#include "tk/theme.hpp"

namespace corvane::ui::gallery {

// CORVANE_GALLERY_DIR, else build/gallery under the source folder.
std::filesystem::path gallery_dir();

// The named families and the glyph fallbacks, as the window registers them;
// a failure is a test failure.
void register_window_fonts();

// The window's light or dark theme.
tk::Theme app_theme(bool dark);

}  // namespace corvane::ui::gallery
