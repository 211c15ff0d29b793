#pragma once
// The settings dialog's body: the cards of the section the page shows,
// stacked 14 apart. Sections whose bodies come with later work (map and
// places, the archive dictionary) are an empty column.
#include <optional>
#include <vector>

#include "gui/app/status.hpp"
#include "gui/settings/context.hpp"
#include "tk/element.hpp"

namespace corvane::ui {

std::vector<tk::Element> settings_section_cards(const SettingsOverlay& page, const OverlayContext& context);
tk::Element settings_dialog_view(const SettingsOverlay& page, const OverlayContext& context);

}  // namespace corvane::ui
