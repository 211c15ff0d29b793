#pragma once
// Shared by the GEDCOM import and the vault's note reader: the union kind of
// a free word or phrase.
#include <optional>
#include <string>
#include <string_view>

#include "model/records.hpp"

namespace corvane::importer {

// "civil", "civil union", "civil partnership", "registered partnership" ->
// Civil; "partner", "partners", "partnership", "unmarried", "cohabitation" ->
// Partners (trimmed, lower-cased); anything else none.
std::optional<UnionKind> union_kind_from_word(std::string_view text);

}  // namespace corvane::importer
