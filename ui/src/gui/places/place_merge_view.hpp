#pragma once
// The place comparison drawn as a modal card: one card per record with its
// comparison rows, its online search and its citing people, the summary of
// a merge and the buttons that decide. A pure function of the comparison.
#include "gui/app/place_comparison.hpp"
#include "model/records.hpp"
#include "tk/element.hpp"

namespace corvane::ui {

tk::Element places_merge_overlay_view(const PlaceComparison& comparison, const FamilyTree& tree);

}  // namespace corvane::ui
