/*
 * Turns free wording into a union kind and moves a person's birth families ahead of the others,
 * using the child kinds recorded in each family.
 */
#include "model/union_words.hpp"

#include <algorithm>

#include "model/parallel_values.hpp"
#include "text.hpp"

namespace corvane {

std::optional<UnionKind> union_kind_from_phrase(std::string_view input) {
  // The whole phrase must match after trimming and lower-casing: " Civil Union " is Civil, while
  // "civil ceremony" gives none.
  const std::string word = text::to_lower(text::trim(input));
  if (word == "civil" || word == "civil union" || word == "civil partnership" || word == "registered partnership")
    return UnionKind::Civil;
  if (word == "partner" || word == "partners" || word == "partnership" || word == "unmarried" ||
      word == "cohabitation")
    return UnionKind::Partners;
  return std::nullopt;
}

bool is_birth_child_of(const Family& family, const std::string& person_id) {
  auto kind = family.child_kinds.find(person_id);
  // No recorded kind counts as birth, so this is also true for someone the family does not list at
  // all.
  return kind == family.child_kinds.end() || kind->second == ChildKind::Birth;
}

void order_parent_families_birth_first(std::unordered_map<std::string, Person>& persons,
                                       const std::unordered_map<std::string, Family>& families) {
  // Each person's own list, lookups only: on the pool.
  parallel_for_each_entry(persons, [&](const std::string&, Person& person) {
    if (person.families_as_child.size() < 2) return;
    // A family missing from the map stays with the birth families.
    auto birth = [&](const std::string& fid) {
      auto it = families.find(fid);
      return it == families.end() || is_birth_child_of(it->second, person.id);
    };
    // Order within both groups is kept: adoptive A, birth B, birth C becomes B, C, A.
    std::stable_partition(person.families_as_child.begin(), person.families_as_child.end(), birth);
  });
}

}  // namespace corvane
