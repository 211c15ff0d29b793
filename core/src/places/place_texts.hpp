#pragma once
// The place texts of the family graph, one per place key: what the pick
// lists offer and what the place lists start from.
#include <span>
#include <string>
#include <vector>

#include "places/place_walk.hpp"

namespace corvane {

// One text per place key over the place references of the persons not marked
// research and of the families: the trimmed text first met (persons, then
// families, each in id order), sorted by bytes.
std::vector<std::string> distinct_place_texts(const FamilyTree& tree);
// The same over the graph's records already in id order (records_in_id_order
// of its persons and families).
std::vector<std::string> distinct_place_texts(std::span<const PersonEntry* const> persons,
                                              std::span<const FamilyEntry* const> families);
// The same from references already gathered and keyed.
struct PlaceRefTable;
std::vector<std::string> distinct_place_texts(const PlaceRefTable& table);

}  // namespace corvane
