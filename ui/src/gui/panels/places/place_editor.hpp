#pragma once
// The place editor page of the places panel: the name (a new place types
// it), region, country, parish and county with the web candidate search,
// the coordinate typed or picked on the map, former and other names, and
// Cancel / Save with the count of changed fields.
#include <optional>

#include "gui/app/combo_id.hpp"
#include "gui/app/places_panel_state.hpp"
#include "tk/element.hpp"

namespace corvane::ui {

struct App;

// `map_open`: a map view is open, so a coordinate can be picked on it;
// `open`: the window's open combo field (the country, region and name
// fields offer their choices only while open).
tk::Element place_editor_page(const PlacesPanelState& panel, const PlaceDerivedState& places, bool map_open,
                              std::optional<ComboId> open = std::nullopt);
tk::Element place_editor_view(const App& app, const PlacesPanelState& panel);

}  // namespace corvane::ui
