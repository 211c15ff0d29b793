#pragma once
// The era-maps panel: the installed border packs with their preview and
// remove buttons, the form that adds a pack from a picked GeoJSON file,
// and the download of the public eras. Keeps no state of its own.
#include "tk/element.hpp"

namespace corvane::ui {

struct MapPacksPanelState;

// `busy`: the era maps' download runs; its text stands in the empty list's
// place and on the download button, which then sends nothing.
tk::Element map_packs_panel_view(const MapPacksPanelState& state, bool busy = false);

}  // namespace corvane::ui
