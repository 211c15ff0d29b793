#pragma once
// The duplicate-person pairs that the user dismissed for one vault.
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace corvane {

using PersonPair = std::pair<std::string, std::string>;

struct PersonPairHash {
  std::size_t operator()(const PersonPair& p) const;
};

using DismissedPairs = std::unordered_set<PersonPair, PersonPairHash>;

// The set of the stored `dismissed` list of a vault's people settings; pairs
// are taken as stored (not reordered), repeats fold into one.
DismissedPairs dismissed_duplicate_pairs(const std::vector<PersonPair>& dismissed);

}  // namespace corvane
