#pragma once
// The map view's film settings and their record in config.toml: a new map
// starts from the saved ones, and the App writes them back when they change.
#include "config/app_config.hpp"
#include "gui/app/screens/map_view.hpp"

namespace corvane::ui {

// The view's film, card, caption and route switches from the saved record,
// its look layers from the saved look.
void seed_map_view(MapViewState& view, MapFilterState& filters, const corvane::LifeStoryConfig& saved,
                   const corvane::MapLook& look);

// `base` with the view's film settings written over it (what the view does
// not hold stays as it is in `base`).
corvane::LifeStoryConfig life_story_of_view(const MapViewState& view, const MapFilterState& filters,
                                            corvane::LifeStoryConfig base);

// The look's switch of one layer.
bool& look_switch_flag(corvane::MapLook& look, LookSwitch layer);
bool look_switch_on(const corvane::MapLook& look, LookSwitch layer);

}  // namespace corvane::ui
