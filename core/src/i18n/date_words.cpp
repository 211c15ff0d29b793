/*
 * Turns locale texts into the normalised word lists that typed dates are matched against. Each
 * language's table is its own texts laid over the English ones; the builder reads the qualifier,
 * connector, pattern and month keys from them and adds a fixed set of built-in words. Words taken
 * from a table pass through one normaliser, so "Ca." and "ca" become the same entry. The finished
 * record is kept in a function-local static and handed out by const reference, so later calls
 * neither parse nor sort.
 */
#include "i18n/date_words.hpp"

#include <algorithm>
#include <array>
#include <fmt/format.h>
#include <optional>

#include "text.hpp"

namespace corvane {

namespace {

struct KindWords {
  QualifierKind kind;
  std::string_view name;
  // Stored as written and taken as one word each, so an entry must already be lower-case, without
  // a trailing full stop and without spaces.
  std::initializer_list<std::string_view> builtin;
};

// Words accepted whatever the tables say (the GEDCOM keywords among them).
const std::array<KindWords, 8>& kind_words() {
  static const std::array<KindWords, 8> table{{
      {QualifierKind::About, "about", {"abt", "about", "circa", "ca", "c"}},
      {QualifierKind::Estimated, "estimated", {"est"}},
      {QualifierKind::Calculated, "calculated", {"cal"}},
      {QualifierKind::Before, "before", {"bef", "before"}},
      {QualifierKind::After, "after", {"aft", "after"}},
      {QualifierKind::Between, "between", {"bet", "between"}},
      {QualifierKind::From, "from", {"from"}},
      {QualifierKind::To, "to", {"to"}},
  }};
  return table;
}

// Drops stops at the end only: "ca." gives "ca", "p.m." gives "p.m" and "..." gives an empty view.
// The result borrows from the argument.
std::string_view strip_trailing_stops(std::string_view word) {
  while (!word.empty() && word.back() == '.') word.remove_suffix(1);
  return word;
}

// Lower-case, without trailing full stops.
std::string date_word(std::string_view word) { return text::to_lower(strip_trailing_stops(word)); }

// Sorting comes first because std::unique removes only equal neighbours.
template <class T>
void sort_unique(std::vector<T>& items) {
  std::sort(items.begin(), items.end());
  items.erase(std::unique(items.begin(), items.end()), items.end());
}

// Searches linearly instead of sorting, so entries already in the list keep their places and new
// ones follow in the order they arrive.
void append_unique(std::vector<WordPhrase>& list, std::vector<WordPhrase> phrases) {
  for (auto& phrase : phrases) {
    if (std::find(list.begin(), list.end(), phrase) == list.end()) list.push_back(std::move(phrase));
  }
}

}  // namespace

std::string_view qualifier_kind_name(QualifierKind kind) {
  for (const auto& row : kind_words()) {
    if (row.kind == kind) return row.name;
  }
  // Reached only by a value outside the enumeration, since each kind has a row.
  return "about";
}

// "a||b" gives "a", "" and "b"; an empty text gives one empty piece. The pieces point into `text`,
// which must outlive them.
std::vector<std::string_view> split_word_alternatives(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (true) {
    std::size_t bar = text.find('|', start);
    if (bar == std::string_view::npos) {
      out.push_back(text.substr(start));
      return out;
    }
    out.push_back(text.substr(start, bar - start));
    start = bar + 1;
  }
}

std::vector<WordPhrase> collect_word_alternatives(std::span<const LocaleTable> tables,
                                                  std::string_view key) {
  std::vector<WordPhrase> out;
  for (const LocaleTable& table : tables) {
    // Held in a named string because the pieces below are views into it; date_word copies each
    // word before the string goes away.
    std::string value = table.get(key);
    for (std::string_view alternative : split_word_alternatives(value)) {
      WordPhrase phrase;
      for (std::string_view word : text::split_white_space(alternative)) {
        // A word of full stops only stays as the empty word.
        phrase.push_back(date_word(word));
      }
      // An empty or blank piece, as in "a||b", has no words and would otherwise become an empty
      // phrase.
      if (phrase.empty()) continue;
      if (std::find(out.begin(), out.end(), phrase) == out.end()) out.push_back(std::move(phrase));
    }
  }
  return out;
}

DateQualifierWords build_date_qualifier_words(std::span<const LocaleTable> tables) {
  DateQualifierWords words;
  std::size_t max_words = 0;
  for (const auto& row : kind_words()) {
    std::vector<WordPhrase> phrases;
    for (std::string_view builtin : row.builtin) phrases.push_back(WordPhrase{std::string(builtin)});
    for (auto& phrase : collect_word_alternatives(tables, fmt::format("date.{}", row.name))) {
      phrases.push_back(std::move(phrase));
    }
    for (auto& phrase : phrases) {
      // The length is read before the phrase is moved from on the next line.
      max_words = std::max(max_words, phrase.size());
      words.phrases.emplace_back(std::move(phrase), row.kind);
    }
  }
  words.max_phrase_words = max_words == 0 ? 1 : max_words;

  // Pushed before the tables are read, which keeps "and" first; a table that also lists "and" adds
  // nothing.
  words.and_phrases.push_back(WordPhrase{"and"});
  append_unique(words.and_phrases, collect_word_alternatives(tables, "date.and"));
  words.to_phrases.push_back(WordPhrase{"to"});
  append_unique(words.to_phrases, collect_word_alternatives(tables, "date.to"));

  // Phrases are broken into single words here: {"not", "before"} adds "not" and "before"
  // separately.
  for (const auto& [phrase, kind] : words.phrases) {
    words.all_words.insert(words.all_words.end(), phrase.begin(), phrase.end());
  }
  for (const auto* list : {&words.and_phrases, &words.to_phrases}) {
    for (const auto& phrase : *list) {
      words.all_words.insert(words.all_words.end(), phrase.begin(), phrase.end());
    }
  }
  sort_unique(words.all_words);

  for (const LocaleTable& table : tables) {
    std::string pattern = table.get("date.day_month_year");
    for (std::string_view word : text::split_white_space(pattern)) {
      // A word holding a placeholder is skipped whole, along with any punctuation attached to it.
      // A pattern like "{d} de {m} de {y}" leaves "de" twice, which the sort below reduces to one.
      if (word.find('{') != std::string_view::npos) continue;
      std::string filler = date_word(word);
      if (!filler.empty()) words.filler_words.push_back(std::move(filler));
    }
  }
  sort_unique(words.filler_words);

  for (const LocaleTable& table : tables) {
    for (std::uint8_t month = 1; month <= 12; ++month) {
      for (std::string_view prefix : {"cal.m", "cal.dm"}) {
        // The month is formatted as a number, giving keys from "cal.m1" to "cal.dm12". Both forms
        // are stored under the same month, and equal ones merge in the sort.
        std::string name = table.get(fmt::format("{}{}", prefix, month));
        words.month_names.emplace_back(month, date_word(name));
      }
    }
  }
  sort_unique(words.month_names);

  // Only equal pairs merge, so a phrase listed under two kinds keeps an entry for each.
  sort_unique(words.phrases);
  return words;
}

std::vector<LocaleTable> date_word_tables(const LocaleDocumentSource& documents) {
  // Every key the words are made of lies under these two tables, so the
  // other texts of the five languages are never parsed.
  static constexpr std::array<std::string_view, 2> kSections{"date", "cal"};
  auto texts_of = [&](std::string_view code) -> LocaleTexts {
    // An empty source or a language without a document yields no texts, leaving that language's
    // table with the English ones.
    std::optional<std::string_view> text = documents ? documents(code) : std::nullopt;
    if (!text) return {};
    return parse_locale_toml_sections(*text, kSections);
  };
  const LocaleTexts english = texts_of("en");
  std::vector<LocaleTable> tables;
  for (std::string_view code : {"en", "pl", "de", "fr", "es"}) {
    LocaleTable table{std::string(code), english};
    if (code != "en") {
      // Overwrites the English text key by key, so a key the language lacks keeps its English
      // words.
      for (auto& [key, text] : texts_of(code)) table.texts.insert_or_assign(key, std::move(text));
    }
    tables.push_back(std::move(table));
  }
  return tables;
}

DateQualifierWords init_date_qualifier_words() {
  return build_date_qualifier_words(date_word_tables(embedded_locale_documents()));
}

const DateQualifierWords& date_qualifier_words() {
  // Function-local statics are initialised once; concurrent first callers wait.
  static const DateQualifierWords words = init_date_qualifier_words();
  return words;
}

}  // namespace corvane
