#pragma once
// The user's system-wide light or dark preference.
#include <cstdint>

namespace corvane::platform {

enum class ThemePreference : std::uint8_t { Light, Dark };

// Asked afresh at every call, so a change shows at the next redraw. Light
// whenever the system says nothing usable. On Windows the per-user value
// AppsUseLightTheme (0: dark); elsewhere a GTK_THEME that names the ":dark"
// variant.
ThemePreference system_theme_preference();

}  // namespace corvane::platform
