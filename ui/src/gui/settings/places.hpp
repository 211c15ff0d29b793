#pragma once
// The Map and places section: where the map starts, the online search's
// language, the world place database and the terrain relief downloads, the
// tools for the vault's place coordinates, and how persons with a missing
// date are placed on maps and in the year snapshot.
#include <string>
#include <vector>

#include "gui/app/messages/shell.hpp"
#include "gui/settings/context.hpp"
#include "tk/element.hpp"

namespace corvane::ui {

std::string presence_mode_label(PresenceMode mode);
std::vector<tk::Element> map_places_section_cards(const OverlayContext& context);

}  // namespace corvane::ui
