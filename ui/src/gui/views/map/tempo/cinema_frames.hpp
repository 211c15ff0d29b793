#pragma once
// Cinema frames: the map laid out at a month other than the one on screen
// (a planned frame, the end of the story, the start of the legacy part),
// from the view's own layout request with another date put in.
#include <cstdint>
#include <set>

#include "gui/views/map/layout.hpp"

namespace corvane::ui {

// The layout at month index m (floor division: −1 is December of −1).
// `legacy`: the film's legacy part is on; the layout request carries no
// switch of its own for it (its life-story flag holds descendants back
// while the focus person's life is told), so it is passed for the callers'
// symmetry and read by no layout yet.
MapLayout layout_at_month(const MapGeometry& geometry, const MapLayoutRequest& options, bool legacy, std::int32_t m);
// The same through a layout prepared for the geometry and the options.
MapLayout layout_at_month(const PreparedLayout& prepared, const MapLayoutRequest& options, std::int32_t m);
// The layout at December of a year.
MapLayout layout_at_year_end(const MapGeometry& geometry, const MapLayoutRequest& options, std::int32_t year);
// The event groups a map opened without a focus person hides: unions,
// moves and other events.
std::set<std::uint8_t> default_hidden_buckets();

}  // namespace corvane::ui
