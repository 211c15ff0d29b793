/*
 * Matches a whole phrase against two fixed lists once it is trimmed and lower-cased: " Civil Union
 * " gives Civil, while "civil wedding" or an empty text gives none.
 */
#include "importer/union_words.hpp"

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

}  // namespace corvane::importer
