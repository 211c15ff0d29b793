#pragma once
// Shared by the GEDCOM import and the vault's note reader: the union kind of
// a free word or phrase, and birth families ahead of the others.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "model/records.hpp"

namespace corvane {

// "civil", "civil union", "civil partnership", "registered partnership" ->
// Civil; "partner", "partners", "partnership", "unmarried", "cohabitation" ->
// Partners (trimmed, lower-cased); anything else none.
std::optional<UnionKind> union_kind_from_phrase(std::string_view text);

// True unless the family records the person as an adoptive, step or foster
// child.
bool is_birth_child_of(const Family& family, const std::string& person_id);

// Stably moves, in every person's families_as_child, the families where the
// person is not a birth child behind the others.
void order_parent_families_birth_first(std::unordered_map<std::string, Person>& persons,
                                       const std::unordered_map<std::string, Family>& families);

}  // namespace corvane
