#pragma once
// The General section: appearance (theme, event colours), language and
// people (language, surname display, Geneteka region, church feasts) and,
// when the program has a download page, updates.
#include <vector>

#include "config/style.hpp"
#include "gui/settings/context.hpp"
#include "tk/element.hpp"

namespace corvane::ui {

// "#rrggbb" of the colour, each channel clamped to 0..1 (hex_color_text).
std::vector<tk::Element> general_section_cards(const OverlayContext& context);

// The church feasts box: only a stored boolean false unchecks it.
bool church_feasts_checked(const AppConfig& config);

}  // namespace corvane::ui
