#pragma once
// The map editor: the MapEdit message's thirteen actions over the editor's
// record, and the changes of the drawn overlay, each written to
// "map.geojson" by the overlay write job before it is shown.
#include <cstddef>
#include <optional>
#include <string>
#include <variant>

#include "gui/app/handler.hpp"
#include "gui/app/map_editor_state.hpp"

namespace corvane::ui {

struct MapScreen;
struct VaultWorkspace;

// Takes every MapEdit message (consumed, also without a vault, which
// changes nothing) and hands every other message back.
HandlerOutcome handle_map_edit_message(App& app, Message message);

// The pending element as an overlay element, or the key of what is missing
// (`mapedit.too_few_points` before `mapedit.need_name`).
std::variant<OverlayFeature, std::string> build_feature_from_pending(const MapEditorState& state);

// The selection when it lies inside the current overlay list.
std::optional<std::size_t> selected_feature_index(const MapEditorState& state);
// The name of a Country or Poi (none when empty), of a River as it is.
std::optional<std::string> overlay_feature_name(std::size_t index, const MapOverlay& list);

// The element moved so that its anchor (the point, or the mean of its
// points) lands on the target; latitudes clamped to [-90, 90].
void move_overlay_element(MapOverlay& list, std::size_t index, double lat, double lon);
// Renamed after trimming: a River without a name for an empty text, a
// Country or Poi with it; a Land stays.
void rename_overlay_element(MapOverlay& list, std::size_t index, std::string_view text);

// The shared overlay store into every map view, and their caches cleared.
void refresh_map_views_overlay_store(App& app);

// A map view's own copy of the world basemap with the era and overlay
// stores published now; made once when the map is first shown.
void ensure_map_view_basemap(MapScreen& map);
// Every map view's copy renewed with the stores published now (after an
// editor save or a reload of the era packs), their drawings cleared.
void renew_map_view_basemaps(VaultWorkspace& ws);

}  // namespace corvane::ui
