#pragma once
// The window's title and colours, and the process-wide accent palette.
#include <array>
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

// The accent palette: gold, terracotta and green, each strong then light.
using AccentPalette = std::array<Rgb, 6>;
// Replaces the palette (a shorter list leaves the rest black).
void set_accent_palette(std::span<const Rgb> colours);
AccentPalette current_accent_color();

// The thin accent band of the shell: a gradient across in strong gold
// (light theme) or light gold (dark theme), fading in and out at its ends,
// fully rounded.
tk::ContainerStyle accent_band_style(const tk::Theme& theme);

}  // namespace corvane::ui
