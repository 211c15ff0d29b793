#pragma once
// How every report names a person, and the two numberings of relatives:
// ahnentafel numbers of ancestors and d'Aboville labels of descendants.
// All only read the family graph.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/birth_order.hpp"
#include "model/records.hpp"

namespace corvane {

// The formatted name, two spaces and the life lines in parentheses joined
// by " – " ("Jan Kowalski  (b. 1850 Warsaw – d. 1920)"); the name alone
// without life lines; the id without its "@" ends when it is no person.
std::string report_title_of_person(const FamilyTree& tree, std::string_view id);

struct AhnentafelEntry {
  std::uint64_t number = 1;  // 1 the root; 2n the father and 2n + 1 the mother of n
  std::string id;
  bool operator==(const AhnentafelEntry&) const = default;
};

// The ancestors of `root_id` in generations 0 to `generations` (numbers
// below 2^(generations+1)), by number. A person met again is listed under
// each of its numbers but expanded only where it was first expanded.
std::vector<AhnentafelEntry> ahnentafel_numbers(const FamilyTree& tree, std::string_view root_id,
                                                unsigned generations);

struct DescendantEntry {
  std::string label;  // "1", "1.2", "1.2.1"
  std::string id;
  std::uint32_t depth = 0;
  bool operator==(const DescendantEntry&) const = default;
};

// The root and its descendants depth first, each person once, children by
// birth year; depth 6 is listed but not expanded. Empty when the root is no person.
std::vector<DescendantEntry> numbered_descendants(const FamilyTree& tree, std::string_view root_id);

}  // namespace corvane
