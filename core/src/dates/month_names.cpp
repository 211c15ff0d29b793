/*
 * Maps written months to the numbers 1 to 12 by searching small constant tables, with English and
 * Polish names matched in any letter case and Roman months in capitals only. A separate reader
 * computes lower-case Roman numerals from 1 to 30. Each function returns nothing for a word it
 * does not know.
 */
#include "dates/month_names.hpp"

#include <array>

#include "text.hpp"
#include "dates/date_tokens.hpp"

namespace corvane {
namespace {

struct EnglishForm {
  std::string_view word;
  std::uint8_t month;
};

// Shortest forms first, as they are most common.
constexpr std::array<EnglishForm, 23> kEnglish{{
    {"JAN", 1},      {"FEB", 2},      {"MAR", 3},       {"APR", 4},       {"MAY", 5},
    {"JUN", 6},      {"JUL", 7},      {"AUG", 8},       {"SEP", 9},       {"OCT", 10},
    {"NOV", 11},     {"DEC", 12},     {"JUNE", 6},      {"JULY", 7},      {"MARCH", 3},
    {"APRIL", 4},    {"AUGUST", 8},   {"JANUARY", 1},   {"OCTOBER", 10},  {"FEBRUARY", 2},
    {"NOVEMBER", 11}, {"DECEMBER", 12}, {"SEPTEMBER", 9},
}};

// Abbreviation, nominative, genitive.
constexpr std::array<std::array<std::string_view, 3>, 12> kPolish{{
    {"STY", "STYCZEŃ", "STYCZNIA"},
    {"LUT", "LUTY", "LUTEGO"},
    {"MAR", "MARZEC", "MARCA"},
    {"KWI", "KWIECIEŃ", "KWIETNIA"},
    {"MAJ", "MAJ", "MAJA"},
    {"CZE", "CZERWIEC", "CZERWCA"},
    {"LIP", "LIPIEC", "LIPCA"},
    {"SIE", "SIERPIEŃ", "SIERPNIA"},
    {"WRZ", "WRZESIEŃ", "WRZEŚNIA"},
    {"PAŹ", "PAŹDZIERNIK", "PAŹDZIERNIKA"},
    {"LIS", "LISTOPAD", "LISTOPADA"},
    {"GRU", "GRUDZIEŃ", "GRUDNIA"},
}};

// The position plus one is the month, so the order matters.
constexpr std::array<std::string_view, 12> kRoman{"I",   "II", "III", "IV", "V",  "VI",
                                                  "VII", "VIII", "IX", "X", "XI", "XII"};

}  // namespace

// Tables hold capitals, so the word is upper-cased first, which must also cover Polish letters
// such as "ź". "MAR" stands in both tables with the same month, so the search order does not
// matter for it.
std::optional<std::uint8_t> parse_month_name(std::string_view word) {
  word = strip_trailing_dots(word);
  if (word.empty()) return std::nullopt;
  // No month form is longer than 13 bytes in UTF-8; skip case mapping of long words.
  if (word.size() > 40) return std::nullopt;
  const std::string up = text::to_upper(word);
  for (const auto& f : kEnglish) {
    if (f.word == up) return f.month;
  }
  for (std::size_t m = 0; m < kPolish.size(); ++m) {
    for (auto form : kPolish[m]) {
      // "maja" becomes "MAJA", found in row 4, hence month 5.
      if (form == up) return static_cast<std::uint8_t>(m + 1);
    }
  }
  return std::nullopt;
}

// Compares without case mapping: "III." gives 3, "iii" gives nothing.
std::optional<std::uint8_t> parse_roman_month(std::string_view word) {
  word = strip_trailing_dots(word);
  for (std::size_t m = 0; m < kRoman.size(); ++m) {
    if (kRoman[m] == word) return static_cast<std::uint8_t>(m + 1);
  }
  return std::nullopt;
}

// Adds the digits from left to right and subtracts one that stands before a larger: "xiv" is 10 -
// 1 + 5 = 14.
std::optional<std::uint32_t> parse_lower_roman(std::string_view s) {
  if (s.empty() || s.size() > 64) return std::nullopt;
  auto value = [](char c) -> int {
    switch (c) {
      case 'i': return 1;
      case 'v': return 5;
      case 'x': return 10;
      default: return 0;
    }
  };
  long total = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const int v = value(s[i]);
    // Any other character, capitals included, rejects the whole word.
    if (v == 0) return std::nullopt;
    const int next = i + 1 < s.size() ? value(s[i + 1]) : 0;
    if (next != 0 && v < next) total -= v;
    else total += v;
  }
  // "xxx" is the largest value accepted; "xxxi" is refused.
  if (total < 1 || total > 30) return std::nullopt;
  return static_cast<std::uint32_t>(total);
}

}  // namespace corvane
