#pragma once
// The read-only details of the place the places panel is on.
#include <string_view>

#include "gui/app/place_records.hpp"
#include "gui/app/places_panel_state.hpp"
#include "tk/element.hpp"

namespace corvane::ui {

// Back and Edit, the name with its use count, the coordinate (or why there
// is none), the region, country, parish and county, the former names, the
// other names and the delete button.
tk::Element place_details_view(const PlacesPanelState& panel, const PlaceDerivedState& places, std::string_view name);

}  // namespace corvane::ui
