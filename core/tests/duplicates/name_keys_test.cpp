/*
 * Checks the folded name keys by which persons are compared, and the cutting of a first word. Both
 * tests run tables of inputs with the expected result beside them.
 */
#include <gtest/gtest.h>

#include "duplicates/name_keys.hpp"

namespace corvane::name_keys_test {
namespace {

// An empty keys field means that the name gives no key at all, which differs from keys with one
// empty part.
struct NameCase {
  std::optional<std::string> full, given, surname, maiden;
  std::optional<NameKeys> keys;
};

// Without given name and surname the whole name is split at its last word: "Jan Maria Kowalski"
// gives "jan maria" and "kowalski", while a single "Jan" counts as a given name.
TEST(PersonNameKeys, FoldsGivenAndSurnameWithFallbacks) {
  const NameCase cases[] = {
      {{}, "Jan", "Kowalski", {}, NameKeys{"jan", "kowalski"}},
      {{}, " JAN  Maria ", "KOWALSKI", {}, NameKeys{"jan maria", "kowalski"}},
      {{}, "Łukasz", "Żółć", {}, NameKeys{"lukasz", "zolc"}},
      // A blank surname gives way to the maiden name, which is trimmed.
      {{}, "Anna", "  ", "  Nowak ", NameKeys{"anna", "nowak"}},
      {{}, "Anna", {}, "Nowak", NameKeys{"anna", "nowak"}},
      {{}, {}, "Nowak", {}, NameKeys{"", "nowak"}},
      {{}, "  ", "Nowak", {}, NameKeys{"", "nowak"}},
      {{}, "Anna", {}, {}, NameKeys{"anna", ""}},
      // The full name is only read when neither key has text.
      {"Piotr Zieliński", "Jan", "Kowalski", {}, NameKeys{"jan", "kowalski"}},
      {"Jan Maria Kowalski", {}, {}, {}, NameKeys{"jan maria", "kowalski"}},
      {"  Jan   Maria  Kowalski ", "  ", " ", {}, NameKeys{"jan maria", "kowalski"}},
      {"Jan", {}, {}, {}, NameKeys{"jan", ""}},
      // A surname that folds to nothing (a lone middle dot) counts as none.
      {"Jan Nowak", {}, "·", {}, NameKeys{"jan", "nowak"}},
      {"  ", {}, {}, {}, std::nullopt},
      {{}, {}, {}, {}, std::nullopt},
      {{}, "", "", "", std::nullopt},
  };
  for (const auto& c : cases) {
    Person p = Person::create("@I1@");
    p.name.full = c.full;
    p.name.given = c.given;
    p.name.surname = c.surname;
    p.name.maiden = c.maiden;
    auto keys = person_name_keys(p);
    EXPECT_EQ(keys.has_value(), c.keys.has_value()) << c.full.value_or("-") << "/" << c.given.value_or("-");
    // Reads the parts only if both sides have keys; a mismatch in presence was reported above.
    if (keys && c.keys) {
      EXPECT_EQ(keys->given, c.keys->given);
      EXPECT_EQ(keys->surname, c.keys->surname);
    }
  }
}

// The input is not trimmed, so " jan" gives an empty word. The no-break space takes two bytes in
// UTF-8 and must end the word as a plain blank does.
TEST(FirstWord, EndsAtTheFirstWhiteSpaceCharacter) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"jan maria", "jan"}, {"jan", "jan"},          {"", ""},
      {" jan", ""},         {"jan\tmaria", "jan"},   {"jan\u00A0maria", "jan"},
      {"łucja anna", "łucja"},
  };
  for (const auto& [input, word] : cases) EXPECT_EQ(first_word(input), word) << input;
}

}  // namespace
}  // namespace corvane::name_keys_test
