#pragma once
// The looks of the query screen's widgets: the small action buttons, the NOT
// toggle and the card of a nested condition group, the entity chips, the
// research-status and missing-field dots.
#include <string_view>

#include "tk/widgets.hpp"

namespace corvane::ui {

// Small action buttons: the tinted pill (primary at 18 %, filled on hover).
tk::ButtonStyle small_button_style(const tk::Theme& theme, tk::Status status);
// The NOT toggle of a nested group: filled in the danger colour while negated,
// else the plain pill with muted text.
tk::ButtonStyle negate_toggle_style(const tk::Theme& theme, tk::Status status, bool negated);
// The chip of an entity kind: the selectable pill, selected for the query's kind.
tk::ButtonStyle entity_chip_style(const tk::Theme& theme, tk::Status status, bool selected);
// The card of a nested condition group.
tk::ContainerStyle group_card_style(const tk::Theme& theme);
// The dot of a research status: the accent for "open", success for "solved",
// grey for anything else.
tk::ContainerStyle research_status_dot_style(const tk::Theme& theme, std::string_view status);
// The red marker dot of a missing field.
tk::ContainerStyle danger_dot_style(const tk::Theme& theme);

}  // namespace corvane::ui
