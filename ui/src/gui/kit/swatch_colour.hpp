#pragma once
// An event group's colour as a swatch, chip or legend shows it. In the dark
// theme a colour too dark to tell from the panels (the built-in Deaths
// colour, a grey near #404047) is lifted toward white until it stands 3:1
// against the theme's background, the least a swatch needs to be seen; the
// colour kept in the settings and drawn on the map stays as set.
#include <algorithm>
#include <cmath>

#include "tk/theme.hpp"

namespace corvane::ui {

// Relative luminance of an sRGB colour (its alpha ignored).
inline float swatch_luminance(tk::Color c) {
  auto lin = [](float v) { return v <= 0.03928f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
  return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
}

inline float swatch_contrast(tk::Color a, tk::Color b) {
  const float la = swatch_luminance(a), lb = swatch_luminance(b);
  return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

inline tk::Color swatch_colour(const tk::Theme& theme, tk::Color c) {
  if (!theme.is_dark()) return c;
  const tk::Color ground = theme.palette().background;
  for (int step = 0; step <= 20; ++step) {
    const float t = static_cast<float>(step) / 20.f;
    const tk::Color mixed{c.r + (1 - c.r) * t, c.g + (1 - c.g) * t, c.b + (1 - c.b) * t, c.a};
    if (swatch_contrast(mixed, ground) >= 3.f) return mixed;
  }
  return tk::Color::white.with_alpha(c.a);
}

// The opacity of the swatch of a group that is switched off: faint in the
// light theme; in the dark one a quarter of a dark colour vanished.
inline float off_swatch_alpha(const tk::Theme& theme) { return theme.is_dark() ? 0.5f : 0.25f; }

}  // namespace corvane::ui
