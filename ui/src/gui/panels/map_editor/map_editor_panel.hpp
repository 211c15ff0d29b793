#pragma once
// The map editor's side panel: the tool palette, the block of the element
// being drawn or selected, and the list of drawn elements. A pure function
// of the editor's record and the current overlay; every control sends a
// MapEdit action.
#include <span>

#include "gui/app/map_editor_state.hpp"
#include "tk/element.hpp"

namespace corvane::ui {

class App;

// The point kinds the palette offers, in its order.
inline constexpr PoiSymbol kOfferedPoiKinds[] = {
    PoiSymbol::Church, PoiSymbol::Cemetery, PoiSymbol::Chapel,   PoiSymbol::Manor,
    PoiSymbol::Mill,   PoiSymbol::Tavern,   PoiSymbol::Farm,     PoiSymbol::Monument,
    PoiSymbol::Village, PoiSymbol::City,    PoiSymbol::Mountain, PoiSymbol::Forest,
};

tk::Element map_editor_panel_view(const MapEditorState& state, std::span<const PoiSymbol> offered);
// The panel of the open vault's editor; an empty column without one.
tk::Element map_editor_slot_view(const App& app);

}  // namespace corvane::ui
