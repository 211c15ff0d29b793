#pragma once
// The window's title and colours.
#include <optional>
#include <span>

#include "config/app_config.hpp"
#include "gui/app/profile.hpp"
#include "tk/theme.hpp"

namespace corvane::ui {

struct App;

// True for dark colours: the App's light/dark choice, the system's
// preference when the choice is `system` or absent.
bool system_prefers_dark(const App& app);

// The six colours of one mode; `accents` are the profile's accent palette
// (the fifth colour is the light mode's primary, the sixth the dark one's).
tk::Palette app_palette(bool dark, std::span<const Rgb> accents);

}  // namespace corvane::ui
