#pragma once
// What the window shows about the places of the open vault (the places
// panel, the place-duplicates list, the backfill prompt, the place pick
// lists), computed in one pass from the family graph and the place index and
// kept in the workspace.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "gui/app/place_records.hpp"
#include "gui/state/place_lists.hpp"
#include "model/place_uses.hpp"
#include "places/place_references.hpp"

namespace corvane {
class Gazetteer;
}  // namespace corvane

namespace corvane::ui {

struct VaultTermIndex;

PlaceCounts count_place_uses(const std::vector<PlaceUse>& uses);

// The ids of the place notes the tree's place references cite: linked
// references and texts naming one place, as the tree stands now.
std::set<std::string> cited_place_ids(const FamilyTree& tree, const Gazetteer& places);

// Recomputes every field of `state` but the pack summary and the relief flag
// (process-wide installs, read by the App), and puts the place texts, labels
// and use texts into `terms`.
void compute_place_state(const FamilyTree& tree, const Gazetteer& places, PlaceDerivedState& state,
                         VaultTermIndex& terms);

}  // namespace corvane::ui
