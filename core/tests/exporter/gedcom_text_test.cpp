/*
 * Checks the text layer of the GEDCOM export: folding of long values into CONT and CONC lines,
 * one-line values, custom fields, dates, union ids and coordinates. Most expected texts are
 * written out in full, so a stray space or a missing line feed fails the case. folded writes a
 * value as a NOTE and values_of strips level and tag again, so that the pieces can be joined and
 * compared with the input. The date test instead holds two functions to the same answer.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "exporter/gedcom_facts.hpp"
#include "dates/gedcom_value.hpp"
#include "exporter/gedcom_text.hpp"

namespace corvane::gedcom_text_test {
namespace {

std::string folded(int level, std::string_view text) {
  std::string out;
  write_folded_text(out, level, "NOTE", text);
  return out;
}

// Each line must end in a line feed, because the next line is taken to start at end + 1.
std::vector<std::string> values_of(const std::string& lines) {
  std::vector<std::string> values;
  std::size_t start = 0;
  while (start < lines.size()) {
    std::size_t end = lines.find('\n', start);
    std::string line = lines.substr(start, end - start);
    // "<level> <tag> <value>": the value starts after the second space.
    auto first = line.find(' ');
    auto second = line.find(' ', first + 1);
    values.push_back(second == std::string::npos ? "" : line.substr(second + 1));
    start = end + 1;
  }
  return values;
}

TEST(GedcomText, FoldingKeepsLinesAndCutsChunks) {
  // One row a call: each gives what, level, text and the expected lines.
  auto row = [](std::string_view what, int level, const std::string& text, const std::string& expected) {
    EXPECT_EQ(folded(level, text), expected) << what;
  };
  // A line holds at most 255 bytes: "1 NOTE " takes 7 of them, which leaves 248 for the value.
  const std::string x248(248, 'x');
  row("short", 1, "Hello", "1 NOTE Hello\n");
  row("empty", 1, "", "1 NOTE \n");
  row("CR LF is one break", 1, "one\r\ntwo", "1 NOTE one\n2 CONT two\n");
  row("lone CR and LF break too", 1, "a\rb\n\nc", "1 NOTE a\n2 CONT b\n2 CONT \n2 CONT c\n");
  row("final break gives an empty line", 1, "end\n", "1 NOTE end\n2 CONT \n");
  row("600 bytes without spaces", 1, std::string(600, 'x'),
      "1 NOTE " + x248 + "\n2 CONC " + x248 + "\n2 CONC " + std::string(104, 'x') + "\n");
  row("exactly the limit stays whole", 1, x248, "1 NOTE " + x248 + "\n");
  // A longer level leaves less room: "10 NOTE " takes 8 bytes and leaves 247, "100 NOTE " takes 9
  // and leaves 246.
  row("two-digit level", 10, std::string(248, 'y'), "10 NOTE " + std::string(247, 'y') + "\n11 CONC y\n");
  row("three-digit level", 100, std::string(247, 'z'), "100 NOTE " + std::string(246, 'z') + "\n101 CONC z\n");
  // ł is two bytes in UTF-8, so 247 + 2 passes 248 and the cut falls before the letter instead of
  // splitting it.
  row("character across the limit moves whole", 1, fmt::format("{}łb", std::string(247, 'a')),
      "1 NOTE " + std::string(247, 'a') + "\n2 CONC łb\n");
  row("spaces only are cut at the limit", 1, std::string(250, ' '),
      "1 NOTE " + std::string(248, ' ') + "\n2 CONC   \n");
}

// A reader that trims lines would lose a space at a cut, so both sides of each cut must be other
// characters. The last chunk has no cut after it and may end in a space, as this text does, hence
// the i + 1 bound.
TEST(GedcomText, ChunksOfWordsNeverMeetASpace) {
  std::string text;
  // The double space in each seventh piece puts runs of spaces in the way of the cuts; 3000 bytes
  // at 248 a chunk need at least 13 values.
  for (int i = 0; text.size() < 3000; ++i) text += (i % 7 == 0 ? "a  b " : "word ");
  text += "ąćęłńóśźż ";
  const auto values = values_of(folded(1, text));
  ASSERT_GT(values.size(), 10u);
  std::string joined;
  for (std::size_t i = 0; i < values.size(); ++i) {
    EXPECT_LE(values[i].size(), 248u);
    if (i + 1 < values.size()) {
      EXPECT_NE(values[i].back(), ' ') << i;
      EXPECT_NE(values[i + 1].front(), ' ') << i;
    }
    joined += values[i];
  }
  EXPECT_EQ(joined, text);
}

TEST(GedcomText, SingleLineFormReplacesEachBreak) {
  // CR and LF each become a space of their own, so CR LF gives two and the length stays the same.
  EXPECT_EQ(gedcom_single_line("a\r\nb\nc\rd "), "a  b c d ");
  std::string out;
  write_gedcom_line(out, 1, "SOUR", "x\r\n0 @I9@ INDI");
  EXPECT_EQ(out, "1 SOUR x  0 @I9@ INDI\n");
}

TEST(GedcomText, CustomFields) {
  auto lines = [](std::string_view key, const YamlValue& value, int level = 1) {
    std::string out;
    write_gedcom_custom_field(out, key, value, level);
    return out;
  };
  // The same tagged string gives two results: as the value entry of a mapping its text is written,
  // as the field itself just the key line remains.
  YamlValue tagged = YamlValue::string("Parish book");
  tagged.tag = "!note";
  struct Case {
    std::string_view what;
    std::string written;
    std::string expected;
  };
  // A mapping entry goes one level deeper, while list items repeat the key at the same level.
  // Started at 98, n gets 99 and m would need 100, so m is dropped with its value. Null and the
  // empty string end right after the key, unlike the empty NOTE above, which keeps its space.
  const Case cases[] = {
      {"mapping with value", lines("_SOURCE", YamlValue::mapping({{"value", YamlValue::string("Parish book")},
                                                                 {"page", YamlValue::integer(12)}})),
       "1 _SOURCE Parish book\n2 page 12\n"},
      {"tagged value entry is looked through", lines("_S", YamlValue::mapping({{"value", tagged}})), "1 _S Parish book\n"},
      {"tagged field is key only", lines("_S", tagged), "1 _S\n"},
      {"list, flat", lines("_FLAGS", YamlValue::sequence({YamlValue::boolean(true), YamlValue::boolean(false)})),
       "1 _FLAGS true\n1 _FLAGS false\n"},
      {"nested lists come out flat",
       lines("_L", YamlValue::sequence({YamlValue::sequence({YamlValue::integer(1)}), YamlValue::integer(2)})),
       "1 _L 1\n1 _L 2\n"},
      {"number forms", lines("_N", YamlValue::sequence({YamlValue::floating(0.1), YamlValue::floating(2.0),
                                                       YamlValue::integer(-3)})),
       "1 _N 0.1\n1 _N 2.0\n1 _N -3\n"},
      {"null and empty", lines("_X", YamlValue::sequence({YamlValue::null(), YamlValue::string("")})),
       "1 _X\n1 _X\n"},
      {"keys with space, control, @ or empty are left out with their values",
       lines("_M", YamlValue::mapping({{"a b", YamlValue::string("1")},
                                       {"a\tb", YamlValue::string("2")},
                                       {"@I1@", YamlValue::string("3")},
                                       {"", YamlValue::string("4")},
                                       {"ok", YamlValue::mapping({{"x y", YamlValue::string("5")}})}})),
       "1 _M\n2 ok\n"},
      {"bad top key", lines("_a b", YamlValue::string("x")), ""},
      {"deepest level written is 99", lines("_D", YamlValue::mapping({{"n", YamlValue::mapping({{"m", YamlValue::string("v")}})}}), 98),
       "98 _D\n99 n\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.written, c.expected) << c.what;
}

// The fast form of the common dates against the date parser's rule, over
// every day (real or not) of plain and leap years and malformed neighbours,
// alone and after each qualifier word (and near misses of one).
TEST(GedcomText, CommonDatesMatchTheDateRule) {
  std::vector<std::string> dates = {"1850", "0999", "999", "9999", "10000", "1850-3-04", "1850-03-4", "1850/03/04",
                                    "1850-03-04 ", " 1850", "185a", "1850-1a-01", "0850-01-01", "1850-00-10"};
  // 1700 and 1900 are not leap years but 1600 and 2000 are, so 29 February tests the century rule.
  // Months 0 and 13 and days 0 and 32 lie one step outside the range.
  for (int year : {1000, 1600, 1700, 1850, 1900, 1996, 2000, 2023, 9999})
    for (int month = 0; month <= 13; ++month)
      for (int day = 0; day <= 32; ++day) dates.push_back(fmt::format("{:04}-{:02}-{:02}", year, month, day));
  const std::vector<std::string> prefixes = {"",     "ABT ", "EST ",  "CAL ", "BEF ", "AFT ", "abt ", "Abt ",
                                             "ABT  ", "ABT",  "ABT.", "ABT. ", "ABOUT ", "BET ", "FROM ", "TO ",
                                             "INT ", "XYZ ", " ABT "};
  for (const auto& prefix : prefixes)
    for (const auto& date : dates) {
      const std::string stored = prefix + date;
      EXPECT_EQ(gedcom_date_text(stored), gedcom_date_value(stored)) << stored;
    }
}

TEST(GedcomText, NumbersAndUnionIds) {
  EXPECT_EQ(format_union_id(7), "U7");
  EXPECT_EQ(format_union_id(18446744073709551615ull), "U18446744073709551615");
  struct Case {
    double value;
    std::string lat;
  };
  // -0.0 must not turn into S, 1e-7 must not come out in exponent form, and the long value must
  // keep its digits. Whole numbers get no ".0" here, unlike the 2.0 of a custom field.
  const Case cases[] = {{50.06, "N50.06"}, {-19.5, "S19.5"}, {0.0, "N0"}, {-0.0, "N0"},
                        {1e-7, "N0.0000001"}, {-179.99999999999997, "S179.99999999999997"}, {90, "N90"}};
  for (const auto& c : cases) EXPECT_EQ(gedcom_coordinate(c.value, 'N', 'S'), c.lat) << c.value;
}

}  // namespace
}  // namespace corvane::gedcom_text_test
