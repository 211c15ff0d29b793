/*
 * Builds match keys from the given name and surname, turning to the full name only when both fold
 * to nothing; first_word returns a view into its argument, valid only as long as that text.
 */
#include "duplicates/name_keys.hpp"

#include "i18n/folding.hpp"
#include "text.hpp"

namespace corvane {

std::optional<NameKeys> person_name_keys(const Person& person) {
  const PersonName& name = person.name;
  NameKeys keys;
  if (name.given) strip_combining_marks(*name.given, keys.given);
  if (auto surname = name.surname_or_maiden()) strip_combining_marks(*surname, keys.surname);
  if (!keys.given.empty() || !keys.surname.empty()) return keys;

  // Only the full name is left; its last word is taken for the surname.
  if (!name.full) return std::nullopt;
  std::string full;
  strip_combining_marks(*name.full, full);
  if (full.empty()) return std::nullopt;
  std::size_t space = full.rfind(' ');
  // A lone word such as "kowalski" becomes the given key, with an empty surname.
  if (space == std::string::npos) return NameKeys{std::move(full), {}};
  return NameKeys{full.substr(0, space), full.substr(space + 1)};
}

std::string_view first_word(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    std::size_t start = pos;
    // next_char has already moved pos past the character, so the cut is at start.
    if (text::is_white_space(text::next_char(text, pos))) return text.substr(0, start);
  }
  return text;
}

}  // namespace corvane
