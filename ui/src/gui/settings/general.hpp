#pragma once
// The General section: appearance (theme, event colours), language and
// people (language, surname display, Geneteka region, church feasts) and,
// when the program has a download page, updates.
#include <map>
#include <string>
#include <vector>

#include "config/style.hpp"
#include "gui/settings/context.hpp"
#include "tk/element.hpp"

namespace corvane::ui {

std::vector<tk::Element> general_section_cards(const OverlayContext& context);

// A colour field's text: the group's entry as typed, else its current
// colour as "#rrggbb" (each channel clamped to 0..1).
std::string event_colour_field_text(const std::map<std::string, std::string>& typed, EventColorGroup group);

// The church feasts box: only a stored boolean false unchecks it.
bool church_feasts_checked(const AppConfig& config);

}  // namespace corvane::ui
