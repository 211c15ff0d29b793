#pragma once
// The word lists against which typed dates are matched: qualifier phrases,
// range connectors, the literal words of the day-month-year pattern and the
// month names, in all five built-in languages at once.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "i18n/locale.hpp"

namespace corvane {

// The order is also the order in which kinds compare.
enum class QualifierKind : std::uint8_t { About, Estimated, Calculated, Before, After, Between, From, To };

// The name that forms the locale key ("about" -> "date.about").
std::string_view qualifier_kind_name(QualifierKind kind);

// A non-empty sequence of lower-case words without trailing full stops.
// Compares word by word, bytewise; a prefix sorts first.
using WordPhrase = std::vector<std::string>;

struct DateQualifierWords {
  // Sorted by phrase, then kind; each pair once.
  std::vector<std::pair<WordPhrase, QualifierKind>> phrases;
  // Connectors of a "between" range, "and" first.
  std::vector<WordPhrase> and_phrases;
  // End words of a "from" range, "to" first.
  std::vector<WordPhrase> to_phrases;
  // Every word of the three phrase lists; sorted bytewise, distinct.
  std::vector<std::string> all_words;
  // Literal words of the day-month-year patterns; sorted, distinct.
  std::vector<std::string> filler_words;
  // (month 1..12, lower-case name); sorted by month then name, distinct.
  std::vector<std::pair<std::uint8_t, std::string>> month_names;
  // Most words in any qualifier phrase; at least 1.
  std::size_t max_phrase_words = 1;
};

// The one record of the process, built on first call (concurrent first
// callers wait for that one build). Read-only afterwards.
const DateQualifierWords& date_qualifier_words();

// Builds the record from the five built-in tables ("en", "pl", "de", "fr", "es").
DateQualifierWords init_date_qualifier_words();
// The five languages' tables ("en" beneath each) holding only the "date" and
// "cal" texts, which are all the words are made of.
std::vector<LocaleTable> date_word_tables(const LocaleDocumentSource& documents);
// Builds it from the given tables, in their order.
DateQualifierWords build_date_qualifier_words(std::span<const LocaleTable> tables);

// The texts of `text` between "|" characters (empty pieces included).
std::vector<std::string_view> split_word_alternatives(std::string_view text);

// The phrases of `key` over all tables, in order of first appearance, each once.
std::vector<WordPhrase> collect_word_alternatives(std::span<const LocaleTable> tables,
                                                  std::string_view key);

}  // namespace corvane
