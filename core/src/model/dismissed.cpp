/*
 * Folds the stored list of pairs into a hash set; a pair matches in its stored order, so (A, B)
 * does not cover (B, A).
 */
#include "model/dismissed.hpp"

#include <functional>

namespace corvane {

std::size_t PersonPairHash::operator()(const PersonPair& p) const {
  std::size_t a = std::hash<std::string>{}(p.first);
  std::size_t b = std::hash<std::string>{}(p.second);
  return a ^ (b + 0x9e3779b97f4a7c15ULL + (a << 6) + (a >> 2));
}

DismissedPairs dismissed_duplicate_pairs(const std::vector<PersonPair>& dismissed) {
  DismissedPairs set;
  set.reserve(dismissed.size());
  for (const auto& pair : dismissed) set.insert(pair);
  return set;
}

}  // namespace corvane
