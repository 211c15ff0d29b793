/*
 * Builds the word lists for reading date phrases from locale texts and compares them with lists
 * written out by hand. The same expectations run over two sources, the small fixture files and the
 * embedded locale documents, so a change in either must keep both in step. For the embedded
 * documents, tables read from just the "date" and "cal" sections are also held against tables of
 * the whole document, which serve as the reference. Small hand-made tables then pin down
 * splitting, trimming, repeats and missing keys. The last test asks for the shared record from
 * several threads.
 */
#include "i18n/date_words.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <fmt/format.h>

#include "assets.hpp"
#include "test_support.hpp"

namespace corvane::date_words_test {
namespace {

// Reads in binary so that the bytes arrive unchanged. A file that cannot be opened gives an empty
// string rather than an error, which is why fixture_tables checks for emptiness.
std::string fixture(const std::string& name) {
  std::filesystem::path path = corvane::testing::source_dir() / "core/tests/fixtures/i18n" / name;
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

// The five tables built from the small fixture documents that hold only the
// date and month texts.
std::vector<LocaleTable> fixture_tables() {
  std::map<std::string, std::string> docs;
  for (std::string code : {"en", "pl", "de", "fr", "es"}) {
    docs[code] = fixture("date_words_" + code + ".toml");
    EXPECT_FALSE(docs[code].empty()) << code;
  }
  // The views handed out point into the strings of docs, so docs must stay alive and unchanged
  // while the tables are built. A code outside the five gets nullopt, which is distinct from an
  // empty document.
  auto source = [&docs](std::string_view code) -> std::optional<std::string_view> {
    auto it = docs.find(std::string(code));
    if (it == docs.end()) return std::nullopt;
    return std::string_view(it->second);
  };
  std::vector<LocaleTable> tables;
  for (std::string_view code : {"en", "pl", "de", "fr", "es"}) {
    tables.push_back(build_locale_table(code, source));
  }
  return tables;
}

// Puts one space between words, so {"antes", "de"} reads "antes de". The phrase made of one empty
// word gives "".
std::string joined(const WordPhrase& phrase) {
  std::string out;
  for (const auto& word : phrase) {
    if (!out.empty()) out += ' ';
    out += word;
  }
  return out;
}

// Keeps the order of words.phrases, which is sorted, so the expected lists below must be in byte
// order: "à" comes after "until" because its first UTF-8 byte lies above ASCII.
std::vector<std::string> phrases_of(const DateQualifierWords& words, QualifierKind kind) {
  std::vector<std::string> out;
  for (const auto& [phrase, k] : words.phrases) {
    if (k == kind) out.push_back(joined(phrase));
  }
  return out;
}

// Keeps the order of the given list, so a comparison with the result also checks that order.
std::vector<std::string> joined_all(const std::vector<WordPhrase>& phrases) {
  std::vector<std::string> out;
  for (const auto& phrase : phrases) out.push_back(joined(phrase));
  return out;
}

using Strings = std::vector<std::string>;

// The lists that the date texts of the five languages must give.
void expect_five_language_lists(const DateQualifierWords& words) {
  // The eight lists below add up to this number: 16 + 8 + 9 + 7 + 7 + 6 + 8 + 8 = 69. A word added
  // to one of them changes this count as well.
  EXPECT_EQ(words.phrases.size(), 69u);
  EXPECT_EQ(phrases_of(words, QualifierKind::About),
            (Strings{"about", "abt", "aprox", "aproximadamente", "c", "ca", "circa", "env",
                     "environ", "etwa", "hacia", "ok", "około", "um", "vers", "~"}));
  EXPECT_EQ(phrases_of(words, QualifierKind::Estimated),
            (Strings{"est", "estimado", "estimated", "estimé", "gesch", "geschätzt", "szac",
                     "szacunkowo"}));
  EXPECT_EQ(phrases_of(words, QualifierKind::Calculated),
            (Strings{"ber", "berechnet", "cal", "calc", "calculado", "calculated", "calculé",
                     "wyl", "wyliczono"}));
  EXPECT_EQ(phrases_of(words, QualifierKind::Before),
            (Strings{"antes", "antes de", "avant", "bef", "before", "przed", "vor"}));
  EXPECT_EQ(phrases_of(words, QualifierKind::After),
            (Strings{"aft", "after", "après", "después", "después de", "nach", "po"}));
  EXPECT_EQ(phrases_of(words, QualifierKind::Between),
            (Strings{"bet", "between", "entre", "między", "pomiędzy", "zwischen"}));
  EXPECT_EQ(phrases_of(words, QualifierKind::From),
            (Strings{"ab", "de", "depuis", "desde", "du", "from", "od", "von"}));
  EXPECT_EQ(phrases_of(words, QualifierKind::To),
            (Strings{"au", "bis", "do", "hasta", "jusqu'à", "to", "until", "à"}));
  // The longest phrases are "antes de" and "después de", with two words.
  EXPECT_EQ(words.max_phrase_words, 2u);
  // These two lists are not sorted: they follow the order of the tables, then the order inside a
  // text. Polish "a|i" therefore stands between "and" and "und".
  EXPECT_EQ(joined_all(words.and_phrases), (Strings{"and", "a", "i", "und", "et", "y", "e"}));
  EXPECT_EQ(joined_all(words.to_phrases),
            (Strings{"to", "until", "do", "bis", "à", "au", "jusqu'à", "hasta"}));
  // The 69 phrases hold 67 single words; the two longer ones add nothing, since "antes", "después"
  // and "de" are already there. The seven "and" words make it 74.
  EXPECT_EQ(words.all_words.size(), 74u);
  // The filler is what remains of the day-month-year pattern without its placeholders. Spanish
  // "{day} de {month} de {year}" has "de" twice, yet it is listed once.
  EXPECT_EQ(words.filler_words, (Strings{"de"}));
  // A name counts once per month, however many languages or forms share it. January has six and
  // April five, because English and German both write "april".
  EXPECT_EQ(words.month_names.size(), 67u);

  std::vector<std::string> january;
  for (const auto& [month, name] : words.month_names) {
    if (month == 1) january.push_back(name);
  }
  EXPECT_EQ(january, (Strings{"enero", "januar", "january", "janvier", "styczeń", "stycznia"}));
  auto has_month = [&](std::uint8_t m, std::string name) {
    return std::count(words.month_names.begin(), words.month_names.end(),
                      std::pair<std::uint8_t, std::string>{m, name});
  };
  // Polish has one form for the month alone and another for use after a day, and both must lead to
  // month 3.
  EXPECT_EQ(has_month(3, "marca"), 1);
  EXPECT_EQ(has_month(3, "marzec"), 1);
  EXPECT_EQ(has_month(3, "märz"), 1);
  // German and French share "mai", and the pair (5, "mai") is still held once.
  EXPECT_EQ(has_month(5, "mai"), 1);

  // The sorted lists can be searched by bisection.
  EXPECT_TRUE(std::is_sorted(words.phrases.begin(), words.phrases.end()));
  EXPECT_TRUE(std::is_sorted(words.all_words.begin(), words.all_words.end()));
  // In a sorted list equal words stand side by side, so finding no equal neighbours proves that no
  // word is repeated.
  EXPECT_TRUE(std::adjacent_find(words.all_words.begin(), words.all_words.end()) ==
              words.all_words.end());
  EXPECT_TRUE(std::binary_search(words.all_words.begin(), words.all_words.end(), "jusqu'à"));
  EXPECT_TRUE(std::is_sorted(words.month_names.begin(), words.month_names.end()));
}

// Runs on the fixture files alone, so it needs no embedded assets.
TEST(DateQualifierWords, BuildsTheListsOfTheFiveLanguages) {
  expect_five_language_lists(build_date_qualifier_words(fixture_tables()));
}

TEST(DateQualifierWords, TheBuiltInTablesGiveTheSameLists) {
  // A build without embedded locale documents has nothing to compare, so the test is skipped there
  // instead of failing.
  if (!assets::embedded_asset("locales/en.toml")) GTEST_SKIP() << "no locale tables embedded";
  expect_five_language_lists(date_qualifier_words());
}

// Compares field by field, so a failure shows which list differs.
void expect_same_words(const DateQualifierWords& got, const DateQualifierWords& want) {
  EXPECT_EQ(got.phrases, want.phrases);
  EXPECT_EQ(got.and_phrases, want.and_phrases);
  EXPECT_EQ(got.to_phrases, want.to_phrases);
  EXPECT_EQ(got.all_words, want.all_words);
  EXPECT_EQ(got.filler_words, want.filler_words);
  EXPECT_EQ(got.month_names, want.month_names);
  EXPECT_EQ(got.max_phrase_words, want.max_phrase_words);
}

// Section names without the dot. date_texts_of_whole uses the same names with the dot, and the two
// must be changed together.
constexpr std::array<std::string_view, 2> kDateSections{"date", "cal"};

// The whole document's texts under "date." and "cal.".
std::map<std::string, std::string> date_texts_of_whole(std::string_view toml) {
  std::map<std::string, std::string> out;
  for (const auto& [key, text] : parse_locale_toml(toml)) {
    // The dot belongs to the prefix: "dates.about" and "calendar.m1" must not be taken for date
    // texts.
    if (key.starts_with("date.") || key.starts_with("cal.")) out[key] = text;
  }
  return out;
}

// Brings the texts into key order, so that a comparison does not depend on the order in which they
// were read.
std::map<std::string, std::string> sorted(const LocaleTexts& texts) {
  return {texts.begin(), texts.end()};
}

TEST(DateQualifierWords, TheShippedLanguagesGiveWhatTheirWholeTablesGive) {
  if (!assets::embedded_asset("locales/en.toml")) GTEST_SKIP() << "no locale tables embedded";
  std::vector<LocaleTable> whole;
  for (std::string_view code : {"en", "pl", "de", "fr", "es"}) {
    whole.push_back(build_locale_table(code));
    std::optional<std::string_view> document = assets::embedded_asset(fmt::format("locales/{}.toml", code));
    // Must stop the test here, because the next statement dereferences the document.
    ASSERT_TRUE(document) << code;
    EXPECT_EQ(sorted(parse_locale_toml_sections(*document, kDateSections)),
              date_texts_of_whole(*document))
        << code;
  }
  std::vector<LocaleTable> lean = date_word_tables(embedded_locale_documents());
  // The loop below reads both lists by the same index, so differing sizes must end the test first.
  ASSERT_EQ(lean.size(), whole.size());
  // Every key the words are made of, and a few no table holds.
  std::vector<std::string> keys{"date.and", "date.to", "date.day_month_year", "date.nothing",
                                "cal.m13", "cal.day_month"};
  for (QualifierKind kind : {QualifierKind::About, QualifierKind::Estimated,
                             QualifierKind::Calculated, QualifierKind::Before, QualifierKind::After,
                             QualifierKind::Between, QualifierKind::From, QualifierKind::To}) {
    keys.push_back(fmt::format("date.{}", qualifier_kind_name(kind)));
  }
  for (int month = 1; month <= 12; ++month) {
    keys.push_back(fmt::format("cal.m{}", month));
    keys.push_back(fmt::format("cal.dm{}", month));
  }
  for (std::size_t i = 0; i < whole.size(); ++i) {
    EXPECT_EQ(lean[i].code, whole[i].code);
    for (const std::string& key : keys) {
      EXPECT_EQ(lean[i].get(key), whole[i].get(key)) << whole[i].code << " " << key;
    }
  }
  // Both the shared record and the result of a direct init call must match the lists made from
  // whole tables.
  expect_same_words(date_qualifier_words(), build_date_qualifier_words(whole));
  expect_same_words(init_date_qualifier_words(), build_date_qualifier_words(whole));
}

TEST(DateQualifierWords, TheDateTablesAloneReadAsTheWholeDocument) {
  // Each document's "date" and "cal" texts, read from its own lines, equal
  // those of the whole document read by the TOML reader.
  const std::vector<std::pair<std::string, std::string>> documents{
      {"root dotted keys", "date.about = \"rooted\"\ncal.m1 = \"Jan\"\n[date]\nbefore = \"b\"\n"},
      {"blank and spaced headers", "[other]\nx = \"1\"\n  [ date ]  \nabout = \"a\"\n[\tcal\t]\nm2 = \"F\"\n"},
      {"sub-tables", "[date.sub]\nx = \"s\"\n[cal]\nm1 = \"J\"\n[cal.deep.er]\ny = \"d\"\n[z]\nq = \"q\"\n"},
      {"dotted key inside another table", "[other]\ndate.about = \"not a date text\"\n[date]\nto = \"t\"\n"},
      {"near-miss names", "[dates]\nabout = \"no\"\n[calendar]\nm1 = \"no\"\n[date]\nabout = \"yes\"\n"},
      {"quoted header", "[\"date\"]\nabout = \"quoted\"\n['cal']\nm1 = \"single\"\n"},
      {"quoted key with a dot", "[date]\n\"a.b\" = \"dotted\"\n[cal]\n'x' = \"y\"\n"},
      {"header with a comment", "[misc]\nk = \"v\"\n[date] # the dates\nabout = \"c\" # after\n"},
      {"CRLF lines", "[misc]\r\nk = \"v\"\r\n[date]\r\nabout = \"crlf\"\r\n[x]\r\ny = \"z\"\r\n"},
      {"no final newline", "[date]\nabout = \"end\""},
      {"multi-line basic string", "[other]\ns = \"\"\"\n[date]\nabout = \"inside\"\n\"\"\"\n[cal]\nm1 = \"J\"\n"},
      {"multi-line literal string", "[other]\ns = '''\n[cal]\nm1 = 'x'\n'''\n[date]\nto = \"t\"\n"},
      {"array over lines", "[other]\na = [\n  [1, 2],\n  [3],\n]\nb = \"v\"\n[date]\nto = \"t\"\n"},
      {"array inside the date table", "[date]\na = [\n  [1],\n]\nabout = \"after\"\n[z]\nq = \"q\"\n"},
      {"array of tables", "[[date]]\nabout = \"in array\"\n[cal]\nm1 = \"J\"\n"},
      {"inline tables", "date = { about = \"inline\", x = { y = \"z\" } }\n[cal]\nm3 = \"M\"\n"},
      {"escapes and unicode", "[date]\nabout = \"ok\\u00F3\\tx|\\\"q\\\"\"\n[cal]\nm5 = 'lit\\eral'\n"},
      {"comments only", "# nothing\n\n# [date]\n"},
      {"empty", ""},
  };
  // No expected result is written down: the reader of whole documents supplies it, so a new case
  // needs just a name and a text. For example, "[date]" inside a multi-line string is text and
  // must not open a section.
  for (const auto& [name, toml] : documents) {
    EXPECT_EQ(sorted(parse_locale_toml_sections(toml, kDateSections)), date_texts_of_whole(toml))
        << name;
  }
}

TEST(DateQualifierWords, AlternativesAreSplitTrimmedAndLowerCased) {
  LocaleTable table{"xx",
                    {{"date.about", "  Ca.  |ÉTWA  Viel ||  |..|Ca"},
                     {"date.and", "and|AND|und"},
                     {"date.day_month_year", "{day}. {month} Anno. {year}"},
                     {"cal.m1", "Jan."}}};
  std::vector<LocaleTable> tables{table};
  // The text splits into six pieces: "  Ca.  ", "ÉTWA  Viel ", "", "  ", ".." and "Ca". Three
  // phrases remain, in the order they were first seen.
  std::vector<WordPhrase> about = collect_word_alternatives(tables, "date.about");
  // The empty and blank alternatives are skipped; a word of stops only
  // stays as the empty word; repeats are dropped.
  EXPECT_EQ(about, (std::vector<WordPhrase>{{"ca"}, {"étwa", "viel"}, {""}}));

  DateQualifierWords words = build_date_qualifier_words(tables);
  EXPECT_EQ(joined_all(words.and_phrases), (Strings{"and", "und"}));
  // The placeholders and the lone stop after "{day}" leave nothing behind, and "Anno." loses its
  // stop and capital.
  EXPECT_EQ(words.filler_words, (Strings{"anno"}));
  EXPECT_EQ(words.max_phrase_words, 2u);
  // A missing key contributes its own name as one word.
  EXPECT_EQ(phrases_of(words, QualifierKind::Estimated), (Strings{"date.estimated", "est"}));
  auto month1 = std::find(words.month_names.begin(), words.month_names.end(),
                          std::pair<std::uint8_t, std::string>{1, "jan"});
  EXPECT_NE(month1, words.month_names.end());
  auto missing = std::find(words.month_names.begin(), words.month_names.end(),
                           std::pair<std::uint8_t, std::string>{2, "cal.m2"});
  EXPECT_NE(missing, words.month_names.end());
}

TEST(DateQualifierWords, APhraseUnderTwoKindsStaysUnderBoth) {
  LocaleTable table{"xx", {{"date.before", "to"}, {"date.from", "since|from"}}};
  // The span views the single table in place as a list of one.
  DateQualifierWords words = build_date_qualifier_words(std::span(&table, 1));
  auto count = std::count_if(words.phrases.begin(), words.phrases.end(),
                             [](const auto& p) { return p.first == WordPhrase{"to"}; });
  // Repeats are judged by phrase and kind together. The table gives "to" for Before, and the
  // builder adds its own "to" for To, since the table has no "date.to".
  EXPECT_EQ(count, 2);  // Before and To
  // The built-in "from" and the table's "from" are one pair.
  EXPECT_EQ(phrases_of(words, QualifierKind::From), (Strings{"from", "since"}));
}

TEST(DateQualifierWords, SplitWordAlternativesKeepsEmptyPieces) {
  // Two bars give three pieces, and an empty text gives one. Dropping empty pieces is left to
  // collect_word_alternatives.
  EXPECT_EQ(split_word_alternatives("a||b"), (std::vector<std::string_view>{"a", "", "b"}));
  EXPECT_EQ(split_word_alternatives(""), (std::vector<std::string_view>{""}));
  EXPECT_EQ(split_word_alternatives("|"), (std::vector<std::string_view>{"", ""}));
}

TEST(DateQualifierWords, ConcurrentFirstCallsShareOneRecord) {
  std::vector<const DateQualifierWords*> seen(4);
  std::vector<std::thread> threads;
  // The vector has its full size beforehand and each thread writes its own element, so no lock is
  // needed. The index is captured by value because the loop goes on changing it.
  for (int i = 0; i < 4; ++i) threads.emplace_back([&, i] { seen[i] = &date_qualifier_words(); });
  // The results may be read once the threads have been joined.
  for (auto& t : threads) t.join();
  for (auto* p : seen) EXPECT_EQ(p, seen[0]);
  EXPECT_EQ(qualifier_kind_name(QualifierKind::Calculated), "calculated");
  // The list follows the order of the tables, and English comes first.
  EXPECT_EQ(joined(seen[0]->and_phrases.front()), "and");
}

}  // namespace
}  // namespace corvane::date_words_test
