#pragma once
// The map's options from its side panel: filters and selection, display
// switches, the film's length, cards and captions, the locator, density,
// presets and the panel's tab. Each acts on the map the main tab shows.
#include <optional>

#include "gui/app/handler.hpp"
#include "gui/app/map_options.hpp"
#include "gui/app/message.hpp"
#include "tk/task.hpp"

namespace corvane::ui {

struct App;
struct MapScreen;
struct MapViewState;

// The cinema ends (Escape, or switched off): a film still playing pauses,
// and the camera goes back to where it was when the cinema began.
void leave_map_film(App& app, MapScreen& map);

// None for a message that is not one of them.
std::optional<tk::Task> map_options_arm(App& app, Message& message);

// MapPreset, MapFiltersTab and MapFiltersMore; a preset is its list of
// ordinary option messages, each sent through App::update.
HandlerOutcome handle_map_preset_message(App& app, Message message);

// A film length the view's express switch and scope offer: else 15 s, or
// 10 s in place of no limit.
FilmLength normalize_film_length(const MapViewState& view);

// Escape while the map's person is recorded in the clean frame leaves the
// cinema, unless the quick find, an overlay or a context menu is open.
// Whether it acted.
bool leave_cinema_on_escape(App& app);

// After every message: the open map's film settings written to config.toml
// when they differ from the App's copy.
void sync_map_film_settings(App& app);

}  // namespace corvane::ui
