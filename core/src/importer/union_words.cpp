#include "importer/union_words.hpp"

#include <algorithm>

#include "model/parallel_values.hpp"
#include "text.hpp"

namespace corvane::importer {

std::optional<UnionKind> union_kind_from_word(std::string_view input) {
  const std::string word = text::to_lower(text::trim(input));
  if (word == "civil" || word == "civil union" || word == "civil partnership" || word == "registered partnership")
    return UnionKind::Civil;
  if (word == "partner" || word == "partners" || word == "partnership" || word == "unmarried" ||
      word == "cohabitation")
    return UnionKind::Partners;
  return std::nullopt;
}

void order_parent_families_birth_first(std::unordered_map<std::string, Person>& persons,
                                       const std::unordered_map<std::string, Family>& families) {
  // Each person's own list, lookups only: on the pool.
  parallel_for_each_entry(persons, [&](const std::string&, Person& person) {
    if (person.families_as_child.size() < 2) return;
    auto not_birth = [&](const std::string& fid) {
      auto it = families.find(fid);
      if (it == families.end()) return false;
      auto kind = it->second.child_kinds.find(person.id);
      return kind != it->second.child_kinds.end() && kind->second != ChildKind::Birth;
    };
    std::stable_partition(person.families_as_child.begin(), person.families_as_child.end(),
                          [&](const std::string& fid) { return !not_birth(fid); });
  });
}

}  // namespace corvane::importer
