// Month names, Roman numerals, date tokens, calendar folding and feasts.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dates/feasts.hpp"
#include "dates/month_names.hpp"
#include "dates/date_tokens.hpp"

namespace corvane::month_names_test {
namespace {

TEST(MonthNames, EnglishGedcomAndPolishForms) {
  struct Case {
    const char* word;
    std::optional<std::uint8_t> month;
  };
  // Case is ignored, for Polish letters too, and dots at the end are dropped, but accents count:
  // "WRZEŚNIA" is 9 and "wrzesnia" nothing. A text of dots alone gives no month.
  const Case cases[] = {
      {"...", std::nullopt}, {"maj", 5},         {"Października", 10}, {"SEPTEMBER.", 9}, {"sept", std::nullopt},
      {"marca", 3},          {"Marca.", 3},      {"mar", 3},           {"JAN", 1},        {"wrzesnia", std::nullopt},
      {"WRZEŚNIA", 9},       {"Grudzień", 12},   {"may..", 5},         {"", std::nullopt}, {"Mai", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_month_name(c.word), c.month) << c.word;
}

TEST(RomanNumerals, MonthsAndSmallNumbers) {
  EXPECT_EQ(parse_roman_month("VIII."), 8);
  EXPECT_EQ(parse_roman_month("XII"), 12);
  // Months must be in upper case and in the standard spelling, whereas parse_lower_roman below
  // takes "iiii" as 4.
  EXPECT_EQ(parse_roman_month("IIII"), std::nullopt);
  EXPECT_EQ(parse_roman_month("viii"), std::nullopt);
  EXPECT_EQ(parse_lower_roman("xxx"), 30u);
  EXPECT_EQ(parse_lower_roman("ix"), 9u);
  EXPECT_EQ(parse_lower_roman("xiv"), 14u);
  EXPECT_EQ(parse_lower_roman("iiii"), 4u);
  // The largest number read is 30, so one more i makes the text no number.
  EXPECT_EQ(parse_lower_roman("xxxi"), std::nullopt);
  EXPECT_EQ(parse_lower_roman("IV"), std::nullopt);
  EXPECT_EQ(parse_lower_roman(""), std::nullopt);
  EXPECT_EQ(parse_lower_roman("ic"), std::nullopt);
}

TEST(DateTokens, LettersDigitsAndKnownWords) {
  EXPECT_EQ(alnum_upper("p.n.e."), "PNE");
  EXPECT_EQ(alnum_upper("A.D."), "AD");
  EXPECT_EQ(alnum_upper("około"), "OKOŁO");
  EXPECT_EQ(alnum_upper("?"), "");
  const std::vector<std::string> words{"about", "the"};
  // "?" has no letters or digits and alnum_upper makes it empty, yet it still counts as part of a
  // date.
  EXPECT_TRUE(is_date_token("?", {}));
  EXPECT_TRUE(is_date_token("r.", {}));
  EXPECT_TRUE(is_date_token("1850?", {}));
  EXPECT_TRUE(is_date_token("Około", {}));
  EXPECT_TRUE(is_date_token("marca", {}));
  EXPECT_FALSE(is_date_token("the", {}));
  // The extra words are given in lower case without dots; "The." matches after its case and dot
  // are set aside.
  EXPECT_TRUE(is_date_token("The.", words));
  EXPECT_FALSE(is_date_token("spring", words));
}

TEST(CalendarFolding, CaseAccentsSpacingAndPunctuation) {
  EXPECT_EQ(fold_calendar_word("Św. Jana Chrzciciela"), "sw jana chrzciciela");
  EXPECT_EQ(fold_calendar_word("III."), "iii");
  EXPECT_EQ(fold_calendar_word("  Boże\u00a0 Ciało,  "), "boze cialo");
  // One letter may become two, as ß and Æ do, so a folded word can have more letters than the
  // typed one.
  EXPECT_EQ(fold_calendar_word("STRASSE Straße Æther Łódź"), "strasse strasse aether lodz");
  EXPECT_EQ(fold_calendar_word("l\u00b7l"), "ll");
  // The last letter becomes the ordinary sigma, not the word-final form, so a word folds alike
  // wherever the letter stands.
  EXPECT_EQ(fold_calendar_word("ΟΔΟΣ"), "οδοσ");
  EXPECT_EQ(fold_calendar_word("Thaw!"), "thaw!");
  EXPECT_EQ(fold_calendar_word(""), "");
}

TEST(Feasts, TableAndLongestAliasWins) {
  const auto& table = feast_table();
  ASSERT_EQ(table.size(), 28u);
  // Movable feasts fill the indexes 0 to 13 and fixed ones the rest. The order matters because
  // find_feast returns an index into this table.
  for (std::size_t i = 0; i < table.size(); ++i) EXPECT_EQ(table[i].rule.movable, i < 14) << table[i].key;
  auto words = [](std::string_view text) {
    std::vector<std::string> out;
    // Folding leaves single spaces between words and none at the ends, so cutting at each space
    // yields no empty words.
    std::string folded = fold_calendar_word(text);
    std::size_t start = 0;
    while (start < folded.size()) {
      std::size_t sp = folded.find(' ', start);
      if (sp == std::string::npos) sp = folded.size();
      out.push_back(folded.substr(start, sp - start));
      start = sp + 1;
    }
    return out;
  };
  const auto albis = find_feast(words("Dominica in albis"));
  ASSERT_TRUE(albis);
  EXPECT_EQ(table[albis->feast_index].key, "low_sunday");
  EXPECT_EQ(albis->first_word, 0u);
  EXPECT_EQ(albis->end_word, 3u);
  const auto peter = find_feast(words("in festo apostolorum Petri et Pauli 1700"));
  ASSERT_TRUE(peter);
  EXPECT_EQ(peter->first_word, 2u);
  // end_word is one past the last word: "apostolorum Petri et Pauli" covers words 2 to 5, and the
  // year is word 6.
  EXPECT_EQ(peter->end_word, 6u);
  EXPECT_EQ(peter->rule, (FeastRule{false, 0, 6, 29}));
  EXPECT_FALSE(find_feast(words("the spring of 1850")));
  EXPECT_FALSE(find_feast(std::vector<std::string>{}));
  EXPECT_TRUE(is_feast_first_word("pascha"));
  EXPECT_FALSE(is_feast_first_word("paschal"));
}

}  // namespace
}  // namespace corvane::month_names_test
