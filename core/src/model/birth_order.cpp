/*
 * Orders person ids by birth year for sorting, looking each id up in the tree and treating a
 * missing person like an unknown year.
 */
#include "model/birth_order.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace corvane {

bool compare_by_birth_year(const FamilyTree& tree, const std::string& a, const std::string& b) {
  auto key = [&tree](const std::string& id) {
    auto it = tree.persons.find(id);
    if (it == tree.persons.end()) return std::numeric_limits<std::int32_t>::max();
    return it->second.birth_year().value_or(std::numeric_limits<std::int32_t>::max());
  };
  // Unknown years map to the largest integer, which puts them last; the id then settles ties, so
  // different ids never compare equal.
  std::int32_t ka = key(a);
  std::int32_t kb = key(b);
  if (ka != kb) return ka < kb;
  return a < b;
}

void sort_person_ids_by_birth_year(std::vector<std::string>& ids, const FamilyTree& tree) {
  std::stable_sort(ids.begin(), ids.end(),
                   [&tree](const std::string& a, const std::string& b) { return compare_by_birth_year(tree, a, b); });
}

}  // namespace corvane
