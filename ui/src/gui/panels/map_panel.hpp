#pragma once
// The map's side panel: a tab strip over one tab's body (Story, Cinema,
// Words on a life story; Base map and Layers on every map).
#include <optional>

#include "gui/app/map_options.hpp"
#include "gui/panels/map_panel_kit.hpp"
#include "tk/element.hpp"

namespace corvane::ui {

// The tab whose body shows, which is also the highlighted one.
MapFiltersSection shown_map_tab(std::optional<MapFiltersSection> selected, bool life_story);

tk::Element map_panel_view(const MapPanelInputs& in);
// The Layers tab's body.
tk::Element map_filters_section_view(const MapPanelInputs& in);

}  // namespace corvane::ui
