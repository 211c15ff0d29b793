#pragma once
// The places side panel: the list of every place with its uses and status
// dot, filtered by chip and searched (former names too), its entry points
// (add, fetch online, review, detailed search); the busy view while a
// geocoding activity runs; and the host's choice among them.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gui/app/geocode_state.hpp"
#include "gui/app/message.hpp"
#include "gui/app/place_records.hpp"
#include "gui/app/places_panel_state.hpp"
#include "gui/app/revision.hpp"
#include "tk/element.hpp"

namespace corvane::ui {

struct App;

// "All {n} places mapped ✓" when every place is placed, else "Placed: …".
std::string places_placed_summary(const PlaceCounts& counts);

// The row has a note id that no fact uses.
bool place_is_unused(const PlaceDerivedState& places, const PlaceUse& row);

// Positions in `places.place_uses` of the rows the filter and the search
// pass, in the list's order: more uses first, then by label bytes, ties in
// list order. Every search word must be in the row's folded text or in one
// of its former names.
std::vector<std::size_t> filtered_place_rows(const PlaceDerivedState& places, PlaceListFilter filter,
                                             std::string_view search);

// The same answer from an index of the rows (index_place_rows of the same
// places): no row folded or labelled again.
PlaceRowsIndex index_place_rows(const PlaceDerivedState& places);
std::vector<std::size_t> filter_indexed_place_rows(const PlaceDerivedState& places, const PlaceRowsIndex& index,
                                                   PlaceListFilter filter, std::string_view search);

// The row a place view is on: by the editor's note id when it has one,
// else the first row without id of the name's key.
const PlaceUse* find_place_row(const PlacesPanelState& panel, const PlaceDerivedState& places,
                               std::string_view name);

struct PlacesPanelInputs {
  const PlacesPanelState* panel = nullptr;
  const PlaceDerivedState* places = nullptr;
  Revision place_revision = 0;
  Revision data_revision = 0;
  std::string summary;
  // What opens the place review; none: no review button.
  std::optional<Message> review_open;
};

tk::Element places_panel_view(const PlacesPanelInputs& inputs);

// "Review places ({n})…" sending `open`; nothing for a count of 0.
std::optional<tk::Element> review_places_button(std::uint64_t count, Message open);

// While an offline look-up or an online run is under way.
tk::Element places_busy_view(const GeocodeProgress& progress);

// The places slot of the side-panel host: busy view, list, editor or the
// selected place's details.
tk::Element places_slot_view(const App& app);

}  // namespace corvane::ui
