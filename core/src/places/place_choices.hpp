#pragma once
// Every known place once, with the qualifier that tells namesakes apart,
// and how many facts of the family graph use each.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "model/records.hpp"
#include "places/gazetteer.hpp"
#include "places/place_ref_table.hpp"

namespace corvane {

// The gazetteer's places (in choice order) with their counts, then the
// place texts that resolve to no single place note, by name key. Persons
// and families are walked in id order, so the result never depends on the
// graph's hash maps.
std::vector<PlaceUse> collect_place_uses(const FamilyTree& tree, const Gazetteer& gazetteer);
// The same from references already gathered and resolved.
std::vector<PlaceUse> collect_place_uses(const PlaceRefTable& table);

// The key a choice's count and flags are found under: its note id, else
// the name key of its name.
std::string place_choice_lookup(const PlaceChoice& choice);
// One choice's row: its count in `counts` (by place_choice_lookup), its map
// flags from the gazetteer; the unresolved texts of its name are not added.
PlaceUse place_use_of_choice(const Gazetteer& gazetteer, const TextMap<std::size_t>& counts, PlaceChoice choice);

// "Nowa Wieś (Ashby county)", or the name alone without a qualifier.
std::string place_label_with_region(const PlaceUse& use);

}  // namespace corvane
