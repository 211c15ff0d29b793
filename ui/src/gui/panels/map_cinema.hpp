#pragma once
// The map panel's Cinema tab: the film's presets, length and legacy, its
// cards and riddle, camera, frame and sound, and the button that records
// the story in a clean frame.
#include <optional>

#include "gui/app/map_options.hpp"
#include "gui/app/screens/map_view.hpp"
#include "gui/panels/map_panel_kit.hpp"
#include "gui/views/map/cards.hpp"
#include "tk/element.hpp"

namespace corvane::ui {

// The preset whose values the view holds, or none ("Custom").
std::optional<MapPresetKind> active_map_preset(const MapViewState& view);


tk::Element cinema_tab_view(const MapPanelInputs& in);

}  // namespace corvane::ui
