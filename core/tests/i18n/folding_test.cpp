#include "i18n/folding.hpp"

#include <gtest/gtest.h>

#include <string>

#include "i18n/search_key.hpp"

namespace corvane::folding_test {
namespace {

TEST(StripDiacritics, FoldsForComparison) {
  struct Row {
    std::string_view text;
    std::string_view folded;
  };
  const Row rows[] = {
      {"  Łódź  Wielka ", "lodz wielka"},
      {"MÜNCHEN", "munchen"},
      {"Straße", "strasse"},
      {"STRASSE", "strasse"},
      {"Ærø", "aero"},
      {"Œuvre Þór Đakovo Ħal ŦIJ ıi Ŋ ĸ", "oeuvre thor dakovo hal tij ii n k"},
      {"ΣΟΦΙΑ", "σοφια"},
      {"σοφός", "σοφοσ"},
      {"Éva", "eva"},
      {"\t \u00A0\u2003", ""},
      {"", ""},
      {"a \u00B7 b", "a  b"},  // the dot writes nothing but ends the space run
      {"a \u00B7", "a"},
      {"\u00B7", ""},
      {"ＡｂＣ", "abc"},  // full-width forms
      {"ﬁne", "fine"},
      {"x\u00B2", "x2"},
      {"Hello\tWorld", "hello world"},
      {"Hello\r\n\r\nWorld  ", "hello world"},
      {"Ça, c'est ÇA!", "ca, c'est ca!"},
      {"Zoë\u00A0Brontë", "zoe bronte"},
      {"İstanbul", "istanbul"},
      {"\u05E9\u05C1", "\u05E9\u05C1"},  // a Hebrew point outside the dropped blocks stays
      {"e\u20DD", "e"},                  // a mark for symbols is dropped
      {"한", "\u1112\u1161\u11AB"},      // Hangul syllables become jamo
      {"¿QUÉ?", "¿que?"},
      {"µ", "μ"},  // the micro sign decomposes to the Greek letter
  };
  for (const Row& row : rows) EXPECT_EQ(strip_diacritics(row.text), row.folded) << row.text;
}

TEST(StripDiacritics, BufferIsClearedBeforeEachUse) {
  std::string buffer = "left over";
  strip_combining_marks("Kraków", buffer);
  EXPECT_EQ(buffer, "krakow");
  strip_combining_marks("Ab", buffer);
  EXPECT_EQ(buffer, "ab");
}

// ASCII text takes a loop of its own; it must fold every byte as the
// character rule does: each of the 128 bytes alone, between letters, doubled
// and at the ends.
TEST(StripDiacritics, AsciiFoldsAsTheCharacterRule) {
  auto by_rule = [](std::string_view text) {
    std::string out;
    bool after_space = true;
    for (char ch : text) push_folded_char(after_space, static_cast<unsigned char>(ch), out);
    if (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
  };
  for (int c = 0; c < 0x80; ++c) {
    const std::string one(1, static_cast<char>(c));
    for (const std::string& text : {one, "Ab" + one + "Cd", one + one + "X" + one + one, "  " + one + "Q"}) {
      EXPECT_EQ(strip_diacritics(text), by_rule(text)) << "byte " << c;
      std::string buffer = "left over";
      strip_combining_marks(text, buffer);
      EXPECT_EQ(buffer, by_rule(text)) << "byte " << c;
    }
  }
  // Longer texts are folded several bytes at a time: each byte at each
  // place of texts that span such steps, among capitals, small letters,
  // the letters' neighbours and spaces.
  for (const std::string base : {"AZaz@[`{AbCdEfGhIjKlMnOp", "HELLO   WORLD of MANY  words", "@@[[``{{ZZAA09:;-./"})
    for (int c = 0; c < 0x80; ++c)
      for (std::size_t at = 0; at <= base.size(); ++at) {
        std::string text = base;
        text.insert(at, 1, static_cast<char>(c));
        ASSERT_EQ(strip_diacritics(text), by_rule(text)) << "byte " << c << " at " << at;
      }
}

// Appending leaves what was there and adds the text's fold, also when a
// text turns out not to be ASCII only after its first bytes, and when its
// fold is empty or answered from what was kept.
TEST(StripDiacritics, AppendingAddsTheFoldAfterWhatWasThere) {
  for (std::string_view text : {"  \u0141\u00F3d\u017A  Wielka ", "Hello\tWorld ", "Abc D\u00E9", "ABC DEF  G\u00B7",
                                "", "  ", "\u00B7", "Z"}) {
    for (int round = 0; round < 2; ++round) {
      std::string out = "Kept \n";
      append_folded(text, out);
      EXPECT_EQ(out, "Kept \n" + strip_diacritics(text)) << text;
    }
  }
}

// Texts folded before are answered from what was kept: the same answers,
// whether asked again at once, after other texts, or after so many other
// texts that the kept ones were let go.
TEST(StripDiacritics, FoldingAgainGivesTheSameTexts) {
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(strip_diacritics("Łódź"), "lodz");
    EXPECT_EQ(strip_diacritics_keep_case("Łódź"), "Łodz");
    EXPECT_EQ(strip_diacritics("Zoë\u00A0Brontë "), "zoe bronte");
    EXPECT_EQ(strip_diacritics_keep_case("Zoë\u00A0Brontë "), "Zoe\u00A0Bronte ");
    std::string buffer = "left over";
    strip_combining_marks("Ärger", buffer);
    EXPECT_EQ(buffer, "arger");
    for (int i = 0; i < 5000; ++i) {
      const std::string n = std::to_string(i);
      ASSERT_EQ(strip_diacritics("Wójcik " + n), "wojcik " + n);
      ASSERT_EQ(strip_diacritics_keep_case("Wójcik " + n), "Wojcik " + n);
    }
  }
  const std::string long_text = std::string(100, 'x') + "É";
  EXPECT_EQ(strip_diacritics(long_text), std::string(100, 'x') + "e");
  EXPECT_EQ(strip_diacritics(long_text), std::string(100, 'x') + "e");
}

TEST(StripDiacritics, KeepCaseDropsOnlyTheMarks) {
  struct Row {
    std::string_view text;
    std::string_view stripped;
  };
  const Row rows[] = {
      {"Élise", "Elise"},
      {"de Vries", "de Vries"},
      {"Łukasz Straße", "Łukasz Straße"},  // no decomposition: kept as written
      {"ÅNGSTRÖM", "ANGSTROM"},
      {"ﬁne x\u00B2", "ﬁne x\u00B2"},  // compatibility forms are not decomposed
      {"e\u20DD", "e"},
      {"\u05E9\u05C1", "\u05E9\u05C1"},
      {"  two  spaces ", "  two  spaces "},
      {"", ""},
  };
  for (const Row& row : rows) EXPECT_EQ(strip_diacritics_keep_case(row.text), row.stripped) << row.text;
}

TEST(SearchKey, SplitsTheFoldedQueryIntoWords) {
  SearchKey key("  Zielona \u00B7 GÓRA ");
  EXPECT_EQ(key.folded, "zielona  gora");
  EXPECT_EQ(key.words, (std::vector<std::string>{"zielona", "gora"}));
  EXPECT_TRUE(SearchKey("").words.empty());
  EXPECT_TRUE(SearchKey(" \t ").words.empty());
  EXPECT_TRUE(SearchKey("\u00B7").words.empty());
}

TEST(SearchKey, RanksCandidates) {
  struct Row {
    std::string_view query;
    std::string_view candidate;
    std::uint8_t rank;
  };
  const Row rows[] = {
      {"gora", "Góra Kalwaria", 1},
      {"gora", "Zielona Góra", 2},
      {"gora", "Jelenia-Góra", 2},
      {"gora", "Zagóra", 3},
      {"gora", "Nowa Wieś", 4},
      {"zielona gora", "ZIELONA GÓRA", 0},
      {"zielona gora", "Góra Zielona", 2},
      {"zielona gora", "Zielona Góra Wschód", 1},
      {"ost", "Kostrzyn Ostrów", 2},
      {"ost", "Kostrzyn", 3},
      {"2", "Henryk2", 3},      // a digit before counts as part of the word
      {"ski", "Nowak1ski", 3},
      {"owa", "Łąka·owa", 3},   // the dropped middle dot joins the two parts
      {"", "anything", 3},
      {"  ", "", 3},
      {"\u00B7", "anything", 3},
      {"a b", "b", 4},
      {"straße", "STRASSE", 0},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(SearchKey(row.query).match_rank(row.candidate), row.rank)
        << row.query << " / " << row.candidate;
  }
}

}  // namespace
}  // namespace corvane::folding_test
