#pragma once
// Note titles of persons (unique among persons) and note stems of sources
// (unique among sources).
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/records.hpp"

namespace corvane {

// person id -> title, or source id -> stem.
using TitleMap = std::unordered_map<std::string, std::string>;

// The title of every given person, computed from scratch; titles are distinct.
TitleMap assign_person_note_titles(const std::vector<const Person*>& persons);
TitleMap assign_person_note_titles(const std::unordered_map<std::string, Person>& persons);

// title -> person id: the recorded note titles first, then fresh titles that
// name nobody yet.
std::unordered_map<std::string, std::string> person_title_lookup(const FamilyTree& tree);

// The stem of every source: stored stems kept, new ones derived from the id
// and numbered "(2)", "(3)"... on a clash.
TitleMap assign_source_note_stems(const FamilyTree& tree);

}  // namespace corvane
