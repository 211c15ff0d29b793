/*
 * Checks the key by which place names are compared: letters in lower case, ends stripped of commas
 * and white space, inner runs of white space made one plain space. A table fixes the exact keys,
 * and a second test checks which names share one.
 */
#include <gtest/gtest.h>

#include <string>

#include "model/place_name_key.hpp"

namespace corvane::place_name_key_test {
namespace {

struct KeyCase {
  const char* why;
  std::string text;
  std::string key;
};

TEST(PlaceNameKey, TableOfCases) {
  // Letters are mapped one at a time without regard to their neighbours, so a capital sigma at the
  // end of a word gives U+03C3 and not the final form U+03C2. Inner commas stay, and so does a
  // single space before one.
  const KeyCase cases[] = {
      {"ends stripped of commas and spaces", "  Kraków ,,", "kraków"},
      {"inner run of spaces made one", ",Stara   Wieś, ", "stara wieś"},
      {"tab and line break made one space", "Stara\t\nWieś", "stara wieś"},
      {"inner comma kept, spaces after it shortened", "A ,  B", "a , b"},
      {"only commas and white space", " ,\t,\u00A0\u3000", ""},
      {"empty", "", ""},
      {"dotted capital I becomes i and a combining dot", "\u0130stanbul", "i\u0307stanbul"},
      {"final capital sigma keeps the plain form", "\u039F\u0394\u039F\u03A3", "\u03BF\u03B4\u03BF\u03C3"},
      {"no-break space is white space", "Nowy\u00A0Targ", "nowy targ"},
      {"ideographic and thin spaces too", "Nowy\u3000\u2009Targ", "nowy targ"},
      {"hyphen stays", "Bielsko-Biała", "bielsko-biała"},
      {"zero-width space is no white space", "a\u200Bb", "a\u200Bb"},
      {"no accent folding", "Lodz", "lodz"},
      {"letters beyond two bytes map too", "\u1E9E\u0130", "\u00DFi\u0307"},
      {"Cyrillic capitals", "\u041C\u041E\u0421\u041A\u0412\u0410", "\u043C\u043E\u0441\u043A\u0432\u0430"},
      {"apostrophe and full stop stay", "St. John's", "st. john's"},
  };
  for (const auto& c : cases) EXPECT_EQ(place_name_key(c.text), c.key) << c.why;
}

TEST(PlaceNameKey, SameKeyOnlyForSameName) {
  EXPECT_EQ(place_name_key("Nowy\u00A0Targ"), place_name_key("nowy targ"));
  // The hyphen is part of the name, so these count as two places.
  EXPECT_NE(place_name_key("Nowy-Targ"), place_name_key("Nowy Targ"));
  // A precomposed letter and the same letter with a combining mark differ.
  EXPECT_NE(place_name_key("\u00F3"), place_name_key("o\u0301"));
}

}  // namespace
}  // namespace corvane::place_name_key_test
