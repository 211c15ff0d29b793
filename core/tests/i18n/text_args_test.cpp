/*
 * Checks the steps that turn a count and named arguments into a finished sentence. Plural choice,
 * digit grouping and placeholder filling are first tested alone, from tables of rows that pass the
 * language or text in directly. The lookup tests then chain them: lookup_plural_text adds _one,
 * _few or _many to the key, fetches that text from the installed table and fills {n} with the
 * grouped count before the caller's arguments. Those tests must install a table first, since it
 * supplies both the language and the texts.
 */
#include "i18n/text_args.hpp"

#include <gtest/gtest.h>

#include <map>

#include "i18n/locale.hpp"

namespace corvane::text_args_test {
namespace {

// The copy_done texts use {count} where the explained ones use {n}, and half has only its _one
// form; both differences are needed by the missing-argument and missing-form checks.
constexpr std::string_view kEnglish = R"(
[quality]
explained_one = "{n} gap explained"
explained_few = "{n} gaps explained"
explained_many = "{n} gaps explained"

[status]
copy_done_one = "{count} copy written to {path}"
copy_done_few = "{count} copies written to {path}"
copy_done_many = "{count} copies written to {path}"
half_one = "{n} only one"
)";

// All three forms are worded differently, so a wrong plural category shows up as a wrong text.
constexpr std::string_view kPolish = R"(
[quality]
explained_one = "{n} luka wyjaśniona"
explained_few = "{n} luki wyjaśnione"
explained_many = "{n} luk wyjaśnionych"
)";

LocaleTable table(std::string_view code) {
  return build_locale_table(code, [](std::string_view c) -> std::optional<std::string_view> {
    if (c == "en") return kEnglish;
    if (c == "pl") return kPolish;
    return std::nullopt;
  });
}

// In Polish, One is for exactly 1, and Few for counts ending in 2 to 4 unless the last two digits
// are 12 to 14. So 22 is Few, 112 is Many because it ends in 12, and 21 is Many although it ends
// in 1. The largest 64-bit value ends in 5, hence Many.
TEST(PluralCategory, PolishHasFewOthersOnlyOneAndMany) {
  struct Row {
    std::uint64_t count;
    PluralCategory polish;
  };
  const Row rows[] = {
      {0, PluralCategory::Many},    {1, PluralCategory::One},     {2, PluralCategory::Few},
      {3, PluralCategory::Few},     {4, PluralCategory::Few},     {5, PluralCategory::Many},
      {11, PluralCategory::Many},   {12, PluralCategory::Many},   {13, PluralCategory::Many},
      {14, PluralCategory::Many},   {21, PluralCategory::Many},   {22, PluralCategory::Few},
      {24, PluralCategory::Few},    {25, PluralCategory::Many},   {101, PluralCategory::Many},
      {102, PluralCategory::Few},   {112, PluralCategory::Many},  {1000, PluralCategory::Many},
      {1002, PluralCategory::Few},  {1012, PluralCategory::Many},
      {UINT64_MAX, PluralCategory::Many},  // ...615
  };
  for (const Row& row : rows) {
    EXPECT_EQ(plural_category("pl", row.count), row.polish) << row.count;
    PluralCategory other = row.count == 1 ? PluralCategory::One : PluralCategory::Many;
    // "PL" and "pl-PL" belong in this list because only the exact code "pl" selects the Polish
    // rule; for all of these, 0 is Many.
    for (std::string_view code : {"en", "de", "fr", "es", "PL", "pl-PL", ""}) {
      EXPECT_EQ(plural_category(code, row.count), other) << code << " " << row.count;
    }
  }
}

TEST(FormatCount, DigitGroupingPerLanguage) {
  struct Row {
    std::string_view code;
    std::uint64_t count;
    std::string_view text;
  };
  const Row rows[] = {
      {"en", 0, "0"},
      {"en", 999, "999"},
      {"en", 1000, "1,000"},
      {"en", 1234567, "1,234,567"},
      {"en", UINT64_MAX, "18,446,744,073,709,551,615"},
      {"pl", 1000, "1000"},
      {"pl", 9999, "9999"},
      {"pl", 10000, "10\u00A0000"},
      {"pl", 1234567, "1\u00A0234\u00A0567"},
      {"fr", 1234, "1\u202F234"},
      {"fr", 12345, "12\u202F345"},
      {"de", 1000, "1.000"},
      {"de", 12345, "12.345"},
      {"es", 1000, "1000"},
      {"es", 10000, "10.000"},
      {"es", 123456789, "123.456.789"},
      {"PL", 1234, "1,234"},
      {"de-DE", 1234, "1,234"},
      {"it", 1234, "1,234"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(format_count(row.code, row.count), row.text) << row.code << " " << row.count;
  }
}

TEST(FillPlaceholders, ArgumentsApplyInListOrder) {
  struct Row {
    std::string_view text;
    // Order matters and a name may occur twice, so the rows below depend on the arguments being
    // kept as a list.
    TextArgs args;
    std::string_view result;
  };
  // Each argument makes one pass over the text as the earlier ones left it. A name without an
  // argument keeps its braces. Braces have no escape either: in "{{a}}" only the inner {a} is
  // replaced, which leaves "{x}".
  const Row rows[] = {
      {"{name} and {name}", {{"name", "Ann"}}, "Ann and Ann"},
      {"{name} is {age}", {{"age", "7"}}, "{name} is 7"},
      {"plain", {{"name", "Ann"}}, "plain"},
      // A later argument fills placeholders that an earlier value brought in...
      {"{a}", {{"a", "{b}"}, {"b", "x"}}, "x"},
      // ...but not the other way round.
      {"{a}", {{"b", "x"}, {"a", "{b}"}}, "{b}"},
      // The inserted value is not scanned again for the same name.
      {"{a}!", {{"a", "{a}{a}"}}, "{a}{a}!"},
      // The same name twice: the first fills everything.
      {"{a} {a}", {{"a", "1"}, {"a", "2"}}, "1 1"},
      {"{a}", {{"a", "{a}"}, {"a", "2"}}, "2"},
      {"{{a}}", {{"a", "x"}}, "{x}"},
      {"", {{"a", "x"}}, ""},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(fill_placeholders(std::string(row.text), row.args), row.result) << row.text;
  }
}

struct PluralLookupTest : ::testing::Test {
  void TearDown() override { set_locale("en"); }
};

TEST_F(PluralLookupTest, EnglishUsesOneAndMany) {
  install_locale_table(table("en"));
  EXPECT_EQ(lookup_plural_text("quality.explained", 1), "1 gap explained");
  EXPECT_EQ(lookup_plural_text("quality.explained", 0), "0 gaps explained");
  EXPECT_EQ(lookup_plural_text("quality.explained", 2), "2 gaps explained");
  // The form is chosen from the number 1234, not from its grouped text, and "1,234" is what fills
  // {n}.
  EXPECT_EQ(lookup_plural_text("quality.explained", 1234), "1,234 gaps explained");
}

TEST_F(PluralLookupTest, PolishUsesOneFewMany) {
  install_locale_table(table("pl"));
  EXPECT_EQ(lookup_plural_text("quality.explained", 1), "1 luka wyjaśniona");
  EXPECT_EQ(lookup_plural_text("quality.explained", 3), "3 luki wyjaśnione");
  EXPECT_EQ(lookup_plural_text("quality.explained", 22), "22 luki wyjaśnione");
  EXPECT_EQ(lookup_plural_text("quality.explained", 5), "5 luk wyjaśnionych");
  EXPECT_EQ(lookup_plural_text("quality.explained", 12), "12 luk wyjaśnionych");
  EXPECT_EQ(lookup_plural_text("quality.explained", 101), "101 luk wyjaśnionych");
  // Four digits stay ungrouped in Polish, unlike the English "1,234" above.
  EXPECT_EQ(lookup_plural_text("quality.explained", 1000), "1000 luk wyjaśnionych");
  // 10002 ends in 02, so it takes the Few form, and with five digits it is also grouped.
  EXPECT_EQ(lookup_plural_text("quality.explained", 10002), "10\u00A0002 luki wyjaśnione");
}

TEST_F(PluralLookupTest, CountNamedCountAndMissingForms) {
  install_locale_table(table("en"));
  // Texts that take {count} get it only from the caller.
  EXPECT_EQ(lookup_plural_text("status.copy_done", 3, {{"count", "3"}, {"path", "/tmp/c"}}),
            "3 copies written to /tmp/c");
  // The lookup supplies only {n} on its own, so without a "count" argument the braces stay in the
  // text even though the count 3 was passed.
  EXPECT_EQ(lookup_plural_text("status.copy_done", 3, {{"path", "/tmp/c"}}),
            "{count} copies written to /tmp/c");
  // A missing form is the suffixed key, with nothing filled and no other form tried.
  EXPECT_EQ(lookup_plural_text("status.half", 2), "status.half_many");
  // The count 1 picks the suffix _one. The returned key has no placeholder, so the "n" argument
  // has no effect.
  EXPECT_EQ(lookup_plural_text("no.such", 1, {{"n", "x"}}), "no.such_one");
  // The grouped count fills {n} before a caller's own "n".
  EXPECT_EQ(lookup_plural_text("quality.explained", 2, {{"n", "two"}}), "2 gaps explained");
}

TEST_F(PluralLookupTest, LookupWithArgsOfAMissingKeyIsTheKey) {
  install_locale_table(table("en"));
  EXPECT_EQ(lookup_text_with_args("no.such", {{"n", "5"}}), "no.such");
  // This lookup chooses no plural form: the caller must pass the full key with its suffix.
  EXPECT_EQ(lookup_text_with_args("quality.explained_one", {{"n", "1"}}), "1 gap explained");
}

}  // namespace
}  // namespace corvane::text_args_test
