#pragma once
// Rows of the places list as the place state builds them, and their counts,
// for the places panel's tests and gallery.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "gui/app/place_records.hpp"
#include "gui/state/place_state.hpp"

namespace corvane::ui::testing {

inline PlaceUse place_row(std::string name, std::optional<std::string> id, std::size_t uses, bool placed,
                          bool off_map = false) {
  PlaceUse row;
  row.name = std::move(name);
  row.note_id = std::move(id);
  row.uses = uses;
  row.has_map_coord = placed;
  row.off_map = off_map;
  return row;
}

// The counts as the place state computes them.
inline PlaceCounts place_counts_of(const std::vector<PlaceUse>& rows) { return count_place_uses(rows); }

}  // namespace corvane::ui::testing
