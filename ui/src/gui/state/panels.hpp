#pragma once
// The side panels: which of them belong to which screen, opening one at the
// exclusion of its neighbours, and the per-screen memory of the tool panels.
// The App's own operations (applying a screen's layout, opening the
// inspector, the map music) are declared with the App.
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "config/panel_layout.hpp"
#include "gui/app/layouts.hpp"
#include "gui/app/panel_id.hpp"
#include "gui/app/view_kind.hpp"

namespace corvane::ui {

struct App;
struct VaultWorkspace;
struct MapScreen;

// The tool panels that belong to particular screens, in the order in which
// a screen's visible ones are collected.
inline constexpr std::array<PanelId, 5> kViewPanels = {PanelId::Graph, PanelId::Tree, PanelId::Filters,
                                                       PanelId::MapPacks, PanelId::MapEditor};
bool is_view_panel(PanelId kind);

// Whether a panel may be shown with a screen (none: the home screen). Tool
// panels belong to their screens; every other panel goes with any screen.
bool panel_allowed_for_view(PanelId kind, const std::optional<ViewKind>& view);
// Whether a screen shows a view panel when its layout is applied.
bool view_panel_allowed(PanelId kind, const std::optional<ViewKind>& view);

// The first entry of a kind, or null.
PanelSlot* find_panel(std::vector<PanelSlot>& panels, PanelId kind);
const PanelSlot* find_panel(const std::vector<PanelSlot>& panels, PanelId kind);
bool panel_visible(const std::vector<PanelSlot>& panels, PanelId kind);

// Makes the first entry of `kind` visible and hides the other visible
// entries on its side; the opened panel takes the width of the last one
// hidden. A kind without an entry changes nothing.
void open_side_panel_exclusive(std::vector<PanelSlot>& panels, PanelId kind);

// Forgets the tool panels remembered for a screen (its tab closed).
void forget_remembered_layout(VaultWorkspace& ws, const ViewKind& key);

// Hides the inspector; nothing else.
void hide_inspector_panel(VaultWorkspace& ws);

// The main tab's map when it shows the life story of `person` (the person
// the cinema was switched on for): the film's sound plays only there.
const MapScreen* main_life_story_of(const VaultWorkspace& ws, const std::optional<std::string>& person);

// The chosen file of a sound slot (0 "events" … 5 "side") in the data
// folder's "sounds" folder, when its name fits the slot and it exists.
std::optional<std::filesystem::path> sound_file_path(const std::map<std::string, std::string>& files,
                                                     std::uint8_t slot);

// After every message with a vault open: eases the panels that opened or
// closed and reacts to the inspector, places and map editor closing or
// opening.
void update_panel_transitions(App& app);

// Clears the drawing cache of the main tab's map and of every open tab's
// map, so their overlay layers are drawn again.
void clear_map_overlay_caches(VaultWorkspace& ws);

// The view key of the main tab; none for the home screen.
std::optional<ViewKind> main_view_key(const VaultWorkspace& ws);

}  // namespace corvane::ui
