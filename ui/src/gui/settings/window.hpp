#pragma once
// The Window section: size presets for screen recordings, a custom size,
// the current size with Apply, and a warning when the size does not fit.
#include <cstdint>
#include <string>
#include <utility>

#include "gui/app/window_preset.hpp"
#include "gui/settings/context.hpp"
#include "tk/element.hpp"

namespace corvane::ui {

struct WindowState;

std::string window_preset_label(WindowPreset preset);
// The window in screen pixels: logical size × scale (a scale that is not a
// finite number above zero counts as 1), rounded, clamped to 0..2^32-1.
std::pair<std::uint32_t, std::uint32_t> window_screen_pixels(float width, float height, float scale);

tk::Element window_section_card(const OverlayContext& context);

}  // namespace corvane::ui
