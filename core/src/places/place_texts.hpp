#pragma once
// The place texts of the family graph, one per place key: what the pick
// lists offer and what the place lists start from.
#include <string>
#include <vector>

#include "model/records.hpp"

namespace corvane {

// One text per place key over the place references of the persons not marked
// research and of the families: the trimmed text first met (persons, then
// families, each in id order), sorted by bytes.
std::vector<std::string> distinct_place_texts(const FamilyTree& tree);
// The same from references already gathered and keyed.
struct PlaceRefTable;
std::vector<std::string> distinct_place_texts(const PlaceRefTable& table);

}  // namespace corvane
