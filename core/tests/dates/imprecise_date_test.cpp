// The reader's building blocks: partial dates, tokens, qualifiers, dash
// ranges, separators; the stored form helpers and the year hook; the
// overlap helpers over event lists; long texts full of dashes.
#include <climits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "dates/comparison.hpp"
#include "dates/display.hpp"
#include "dates/gedcom_value.hpp"
#include "dates/imprecise_date.hpp"
#include "dates/stored_form.hpp"
#include "dates_test_support.hpp"
#include "text.hpp"

namespace corvane::imprecise_date_test {
namespace {

// Every test here reads texts through the shared date vocabulary, so the words must be in place
// before a test body runs. Google Test calls SetUp before each test, but the call_once in the
// helper builds the tables the first time only. Nothing takes the words out again afterwards.
class DateReader : public ::testing::Test {
 protected:
  void SetUp() override { testing_support::install_fixture_date_words(); }
};

// A note keeps a numeric date as written when its day and month could be
// either way round; every other date is stored in its stored form.
TEST_F(DateReader, NotesKeepDatesOfUnsureDayAndMonthAsWritten) {
  // The stored forms are owned: one of them is made by a call.
  const std::pair<std::string_view, std::string> cases[] = {
      {"3/4/1880", "3/4/1880"},     {" 03/04/1880 ", "03/04/1880"}, {"12/1/850", "12/1/850"},
      {"13/4/1880", "1880-04-13"},  {"4/4/1880", "1880-04-04"},     {"3.4.1880", "1880-04-03"},
      {"3 Apr 1880", "1880-04-03"}, {"1880", "1880"},               {"3/1850", "1850-03"},
      {"3/4/80", "3/4/80"},         {"ABT 3/4/1880", normalize_date_text("ABT 3/4/1880")},
      {"", ""},
  };
  // 3/4/1880 may be 3 April or 4 March and stays as typed, losing only outer white space. 13/4 has
  // one reading, since there is no month 13, and 4/4 gives the same day both ways. With dots the
  // day comes first, so 3.4.1880 becomes 1880-04-03. A qualifier such as ABT sends the text to
  // normalize_date_text.
  for (const auto& [text, stored] : cases) EXPECT_EQ(note_date_text(text), stored) << text;
}

TEST_F(DateReader, PartialDates) {
  using P = PartialDate;
  struct Case {
    const char* text;
    std::optional<PartialDate> expected;
  };
  // Month and day need exactly two digits, and the day is checked against 31 whatever the month:
  // 1850-02-31 passes, 1850-01-32 does not. The digits of the year may reach 2147483647 under
  // either sign, so -2147483648 is refused although an int32 could hold it.
  const Case cases[] = {
      {"1850", P{1850, {}, {}}},
      {"1850-03", P{1850, 3, {}}},
      {"1850-02-31", P{1850, 2, 31}},
      {"-500", P{-500, {}, {}}},
      {"-0", P{0, {}, {}}},
      {"0850-03-01", P{850, 3, 1}},
      {"2147483647", P{2147483647, {}, {}}},
      {"2147483648", std::nullopt},
      {"-2147483648", std::nullopt},
      {"1850-3", std::nullopt},
      {"1850-00", std::nullopt},
      {"1850-13", std::nullopt},
      {"1850-01-32", std::nullopt},
      {"1850-01-01-01", std::nullopt},
      {"+1850", std::nullopt},
      {" 1850", std::nullopt},
      {"1850-", std::nullopt},
      {"", std::nullopt},
      {"--5", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_partial_date(c.text), c.expected) << c.text;
  // The year is written without padding, so reading 0850-03-01 and writing it again gives
  // 850-03-01. format_ymd, tested below, pads the year to four digits instead.
  EXPECT_EQ(partial_date_text(P{850, 3, 1}), "850-03-01");
  EXPECT_EQ(partial_date_text(P{-5, {}, {}}), "-5");
}

TEST_F(DateReader, TokensAndLeadingQualifiers) {
  // A tilde at the front becomes a token of its own, but only one is split off: a second one stays
  // glued to the year.
  EXPECT_EQ(tokenize_date_text(" ~1850 "), (DateTokens{"~", "1850"}));
  EXPECT_EQ(tokenize_date_text("~~1850"), (DateTokens{"~", "~1850"}));
  EXPECT_EQ(tokenize_date_text("~"), (DateTokens{"~"}));
  // The no-break space and the em space separate tokens just as a plain space does, although each
  // takes several bytes in UTF-8.
  EXPECT_EQ(tokenize_date_text("\u00a0ca.\u20031850"), (DateTokens{"ca.", "1850"}));

  auto lq = [](std::string_view text) { return leading_qualifier_word(tokenize_date_text(text)); };
  EXPECT_EQ(lq("antes de 1850").qualifier, Qualifier::Before);
  // The token count tells how many words the qualifier takes up. "antes de" must count as two,
  // because "de" alone means From and would otherwise be left standing before the year.
  EXPECT_EQ(lq("antes de 1850").tokens, 2u);
  EXPECT_EQ(lq("ABT. 1850").qualifier, Qualifier::About);
  EXPECT_EQ(lq("c. 1850").qualifier, Qualifier::About);
  EXPECT_EQ(lq("de 1850").qualifier, Qualifier::From);
  EXPECT_EQ(lq("PO 1850").qualifier, Qualifier::After);
  EXPECT_EQ(lq("miedzy 1769 a 1770").qualifier, std::nullopt);  // diacritics count
  // Without a qualifier the count is zero, so the date starts at the first token.
  EXPECT_EQ(lq("1850").tokens, 0u);
  EXPECT_EQ(lq("").qualifier, std::nullopt);
}

TEST_F(DateReader, SeparatorPhrases) {
  // "bis" is both a phrase and the start of "bis zum". For "bis zum 1850" the match has to cover
  // two words, or "zum" would be left at the head of the second date.
  const std::vector<std::vector<std::string>> phrases{{"to"}, {"jusqu'à"}, {"bis", "zum"}, {"bis"}};
  using W = std::vector<std::string>;
  EXPECT_EQ(match_separator_phrase(phrases, W{"bis", "zum", "1850"}), 2u);
  EXPECT_EQ(match_separator_phrase(phrases, W{"bis", "1850"}), 1u);
  EXPECT_EQ(match_separator_phrase(phrases, W{"and"}), std::nullopt);
  EXPECT_EQ(match_separator_phrase(phrases, W{}), std::nullopt);
}

TEST_F(DateReader, RomanMonthsInsideDates) {
  // The tokens are 5, I, 1850, i, 7, I, 1850, at indexes 0 to 6. An upper-case numeral counts as a
  // month when a possible day stands before it and a year after it. So "5 I" fails for want of a
  // year, and "40 I 1850" because 40 is no day.
  const DateTokens t = tokenize_date_text("5 I 1850 i 7 I 1850");
  EXPECT_TRUE(is_roman_month_in_date(t, 1));
  EXPECT_FALSE(is_roman_month_in_date(t, 3));  // lower-case "i" is the separator
  EXPECT_FALSE(is_roman_month_in_date(t, 0));
  EXPECT_FALSE(is_roman_month_in_date(tokenize_date_text("5 I"), 1));
  EXPECT_FALSE(is_roman_month_in_date(tokenize_date_text("40 I 1850"), 1));
}

TEST_F(DateReader, DashRanges) {
  auto range = [](std::string_view text) { return parse_dash_range(text); };
  // The three strings are the stored form of the first side, the first side as typed, and the
  // stored form of the second side.
  EXPECT_EQ(range("1800–1810"), (DashRange{"1800", "1800", "1810"}));
  EXPECT_EQ(range("1800 - 1810"), (DashRange{"1800", "1800", "1810"}));
  EXPECT_EQ(range("maja 1850 — 7 czerwca 1850"), (DashRange{"1850-05", "maja 1850", "1850-06-07"}));
  // Hyphens inside a stored date are not range dashes; otherwise any full date would be cut apart.
  EXPECT_EQ(range("1850-03-12"), std::nullopt);
  // The sides must run forward in time, and a second dash makes the whole text no range.
  EXPECT_EQ(range("1810–1800"), std::nullopt);
  EXPECT_EQ(range("1800–1810–1820"), std::nullopt);
  // The day span must not turn into a range from the year 5 to 10 May 1850.
  EXPECT_EQ(range("5–10 May 1850"), std::nullopt);
  // Equal sides are allowed, while a second side one day earlier is refused. A month followed by
  // its own first day passes too, so the coarser side does not count as later than a day within
  // it.
  EXPECT_EQ(range("1850-03-05 - 1850-03-05"), (DashRange{"1850-03-05", "1850-03-05", "1850-03-05"}));
  EXPECT_EQ(range("1850-03-05 - 1850-03-04"), std::nullopt);
  EXPECT_EQ(range("1850-03 - 1850-03-01"), (DashRange{"1850-03", "1850-03", "1850-03-01"}));
  EXPECT_EQ(range("-"), std::nullopt);
  EXPECT_EQ(range("the spring - 1850"), std::nullopt);
  // The longest forms of a date still make a range: five tokens, and day,
  // month and year among any number of connector words.
  EXPECT_EQ(range("12 . 3 . 1850 - 13 . 3 . 1850"), (DashRange{"1850-03-12", "12 . 3 . 1850", "1850-03-13"}));
  EXPECT_EQ(range("5 de mayo de 1850 \u2013 7 de junio de 1850"),
            (DashRange{"1850-05-05", "5 de mayo de 1850", "1850-06-07"}));
  EXPECT_EQ(range("5 de de mayo de 1850 \u2013 1851"), (DashRange{"1850-05-05", "5 de de mayo de 1850", "1851"}));
}

TEST_F(DateReader, LongAndOddTextsAreHarmless) {
  const std::string long_text(5000, '9');
  EXPECT_TRUE(parse_imprecise_date(long_text).is_text());
  EXPECT_EQ(date_text_year(long_text), std::nullopt);
  // Both results are dropped: the point is that the readers return at all for a qualifier, a huge
  // word and a run of connectors.
  const std::string words = "between " + std::string(2000, 'a') + " and and and to to 1850";
  (void)parse_imprecise_date(words);
  (void)date_text_year(words);
  // The first two bytes are not valid UTF-8. Either an exact date or free text will do, so the
  // check does not fix how broken bytes are read.
  EXPECT_TRUE(parse_imprecise_date("\xff\xfe 1850").kind == ImpreciseDate::Kind::Exact ||
              parse_imprecise_date("\xff\xfe 1850").is_text());
}

// Texts as long as a date text is read, made of one short piece repeated,
// with a hundred dashes and more: no dash makes a range, and every reader
// takes the text as typed with the year of its first piece.
TEST_F(DateReader, LongTextsFullOfDashes) {
  // Stops before the piece that would cross the limit, so the text is as long as whole pieces
  // allow and still gets parsed.
  auto repeated = [](std::string_view piece) {
    std::string out;
    while (out.size() + piece.size() <= kMaxDateTextBytes) out.append(piece);
    return out;
  };
  struct Case {
    std::string text;
    std::int32_t year;
  };
  const Case cases[] = {
      {repeated("1800 \u2013 "), 1800},
      {repeated("5 - "), 5},
      {repeated("1800\u2013"), 1800},
  };
  for (const auto& c : cases) {
    // A view into c.text, needed because two of the pieces end in a space that the readers drop
    // from their results.
    const std::string_view trimmed = text::trim(c.text);
    const std::string_view head = trimmed.substr(0, 12);
    EXPECT_EQ(parse_dash_range(c.text), std::nullopt) << head;
    // The kind is Exact and not free text, which is why the year checks below find a year at all.
    EXPECT_EQ(parse_imprecise_date(c.text), ImpreciseDate::one(ImpreciseDate::Kind::Exact, std::string(trimmed)))
        << head;
    EXPECT_EQ(date_text_year(c.text), c.year) << head;
    EXPECT_EQ(normalize_date_text(c.text), trimmed) << head;
    EXPECT_EQ(display_imprecise_date(c.text), trimmed) << head;
    EXPECT_EQ(gedcom_date_value(c.text), trimmed) << head;
    EXPECT_EQ(date_year_label(c.text), std::to_string(c.year)) << head;
    EXPECT_EQ(date_earliest_year(c.text), c.year) << head;
    EXPECT_EQ(date_latest_year(c.text), c.year) << head;
    // Earliest and latest year are both the first piece's year, 1800 or 5, so 1900 lies outside. A
    // text without any year would overlap everything, as OverlapHelpers shows.
    EXPECT_FALSE(imprecise_dates_may_overlap(c.text, "1900")) << head;
    EXPECT_EQ(date_month_day(c.text), std::nullopt) << head;
    EXPECT_EQ(date_month(c.text), std::nullopt) << head;
  }
}

// A text longer than any date is free text, whatever it is made of: no
// reader parses it (which for ranges repeated thousands of times took time
// and memory growing with the square of the length), and each gives what it
// gives for a text that is no date.
TEST_F(DateReader, TextsLongerThanAnyDateAreFreeText) {
  auto repeated = [](std::string_view piece, std::size_t length) {
    std::string out;
    while (out.size() + piece.size() <= length) out.append(piece);
    return out;
  };
  const char* pieces[] = {"BET 1800 AND ", "FROM 1800 TO ", "between 1800 and ", "ABT 1800 ", "1800 \u2013 ",
                          "5 May 1850 "};
  for (const char* piece : pieces) {
    for (std::size_t length : {kMaxDateTextBytes + 1, std::size_t{16} << 10, std::size_t{104} << 10}) {
      // The loop in repeated stops less than one piece short of its bound, so a bound of length
      // plus one piece gives more than length bytes. Trimming then removes the single space at the
      // end, which leaves at least kMaxDateTextBytes + 1 bytes even for the shortest length.
      const std::string text = repeated(piece, length + std::string_view(piece).size());
      const std::string_view trimmed = text::trim(text);
      // Guards the checks below: at or under the limit the text would be parsed and the test would
      // no longer cover the long case.
      ASSERT_GT(trimmed.size(), kMaxDateTextBytes);
      SCOPED_TRACE(fmt::format("{} x {}", piece, trimmed.size()));
      EXPECT_TRUE(parse_imprecise_date(text).is_text());
      EXPECT_EQ(date_text_year(text), std::nullopt);
      EXPECT_EQ(normalize_date_text(text), trimmed);
      EXPECT_EQ(display_imprecise_date(text), trimmed);
      EXPECT_EQ(date_year_label(text), std::nullopt);
      EXPECT_EQ(date_earliest_year(text), std::nullopt);
      EXPECT_EQ(date_month_day(text), std::nullopt);
    }
  }
  // Up to the limit a date is read as before.
  std::string padded = "BET 1800 AND 1810";
  EXPECT_EQ(parse_imprecise_date(padded), ImpreciseDate::two(ImpreciseDate::Kind::Between, "1800", "1810"));
  // The date has 17 bytes, and leading spaces fill it up to exactly the limit; the next step goes
  // 100 bytes past it. The subtraction is unsigned, so the limit must be at least 17.
  padded.insert(0, kMaxDateTextBytes - padded.size(), ' ');
  padded += std::string(100, ' ');  // white space at the ends does not count
  EXPECT_EQ(parse_imprecise_date(padded), ImpreciseDate::two(ImpreciseDate::Kind::Between, "1800", "1810"));
}

TEST_F(DateReader, RewriteAndFormat) {
  // A text that cannot be rewritten comes back unchanged, so callers get no sign of failure. That
  // covers month 13, two or four numbers where three are needed, and the German "Mai", which
  // parse_month_name does not know either.
  EXPECT_EQ(rewrite_date_with_month_names("1850-13"), "1850-13");
  EXPECT_EQ(rewrite_date_with_month_names("5. Mai 1850"), "5. Mai 1850");
  EXPECT_EQ(rewrite_date_with_month_names("5 maja 1850"), "1850-05-05");
  EXPECT_EQ(rewrite_date_with_month_names("5 V 1850"), "1850-05-05");
  EXPECT_EQ(rewrite_date_with_month_names("maja 1850"), "1850-05");
  EXPECT_EQ(rewrite_date_with_month_names("12 . 3 . 1850"), "1850-03-12");
  // One-digit months and days are padded here, while parse_partial_date refuses a text such as
  // 1850-3.
  EXPECT_EQ(rewrite_date_with_month_names("1850-3-5"), "1850-03-05");
  EXPECT_EQ(rewrite_date_with_month_names("12.3"), "12.3");
  EXPECT_EQ(rewrite_date_with_month_names("1.2.3.4"), "1.2.3.4");
  EXPECT_EQ(rewrite_date_with_month_names("31.02.1850"), "1850-02-31");
  EXPECT_EQ(format_ymd(850, 3, 1), "0850-03-01");
  EXPECT_EQ(format_ymd(1850, 2, 31), "1850-02-31");
  // Only the ranges 1 to 12 and 1 to 31 are checked, so 31 February is formatted but month 13 and
  // day 0 give nothing.
  EXPECT_EQ(format_ymd(1850, 13, 1), std::nullopt);
  EXPECT_EQ(format_ymd(1850, 1, 0), std::nullopt);
}

TEST_F(DateReader, StoredFormBasics) {
  EXPECT_EQ(normalize_date_text(""), "");
  EXPECT_EQ(normalize_date_text(" \t "), "");
  EXPECT_EQ(normalize_date_text("  ca. 1850  "), normalize_date_text("ca. 1850"));
}

TEST_F(DateReader, PickTheMorePreciseDate) {
  using O = std::optional<std::string>;
  EXPECT_EQ(pick_more_precise_date(O("1850"), O("1850-03")), O("1850-03"));
  EXPECT_EQ(pick_more_precise_date(O("1850-03-12"), O("1850")), O("1850-03-12"));
  // Neither date refines the other, as the years differ and both stop at the month, so the first
  // argument is kept.
  EXPECT_EQ(pick_more_precise_date(O("1850-03"), O("1851-04")), O("1850-03"));
  // A plain year beats the same year with a qualifier. The winner is returned as typed, so
  // 12.03.1850 below is not turned into its stored form.
  EXPECT_EQ(pick_more_precise_date(O("ABT 1850"), O("1850")), O("1850"));
  EXPECT_EQ(pick_more_precise_date(O("12.03.1850"), O("1850")), O("12.03.1850"));
  EXPECT_EQ(pick_more_precise_date(O("1850"), O("12.03.1850")), O("12.03.1850"));
  EXPECT_EQ(pick_more_precise_date(std::nullopt, O("1850")), O("1850"));
  EXPECT_EQ(pick_more_precise_date(O("1850"), std::nullopt), O("1850"));
  EXPECT_EQ(pick_more_precise_date(std::nullopt, std::nullopt), std::nullopt);
}

// Gives a year that no text in the test contains, so it would show up if the refused call below
// had replaced the hook after all.
std::optional<std::int32_t> fixed_year(std::string_view) { return 42; }

TEST_F(DateReader, TheYearHookIsFilledOnce) {
  // Reading through the empty slot gives the built-in reader.
  EXPECT_EQ(date_year("ABT 1850"), 1850);
  // The slot belongs to the whole process and is not emptied afterwards. Filling it with the
  // built-in reader leaves date_year giving the same answers to later tests.
  EXPECT_TRUE(set_date_year_hook(&date_text_year));
  EXPECT_FALSE(set_date_year_hook(&fixed_year));
  EXPECT_EQ(date_year_hook(), &date_text_year);
  EXPECT_EQ(date_year("BET 1769 AND 1770"), 1769);
}

// The overlap helpers accept these local types, so they depend on the member names kind, date and
// events and on the names of the enumerators, not on the tree's own classes.
struct Ev {
  enum class Kind { Birth, Marriage, Divorce, Annulment };
  Kind kind;
  std::optional<std::string> date;
};
struct Fam {
  std::vector<Ev> events;
};

TEST_F(DateReader, OverlapHelpers) {
  // A blank text says nothing about the time, so it overlaps any date; a text without a year does
  // the same.
  EXPECT_TRUE(imprecise_dates_may_overlap("", "1850"));
  EXPECT_TRUE(imprecise_dates_may_overlap("  ", "BEF 1700"));
  // Bounds are inclusive: BEF 1850 and AFT 1850 meet in 1850, while BEF 1849 ends a year too
  // early.
  EXPECT_TRUE(imprecise_dates_may_overlap("BEF 1850", "AFT 1850"));
  EXPECT_FALSE(imprecise_dates_may_overlap("BEF 1849", "1850"));
  EXPECT_TRUE(imprecise_dates_may_overlap("between no date and never", "1900"));
  EXPECT_TRUE(imprecise_dates_may_overlap("no date", "1900"));
  // An open side is given as the end of the int32 range, which keeps it apart from nullopt for a
  // text without a year.
  EXPECT_EQ(date_earliest_year("BEF 1850"), INT32_MIN);
  EXPECT_EQ(date_earliest_year("BEF no date"), std::nullopt);
  EXPECT_EQ(date_latest_year("AFT 1850"), INT32_MAX);
  // Sides in the wrong order are sorted for the bounds, so the earliest year is 1800 and not the
  // first one typed.
  EXPECT_EQ(date_earliest_year("BET 1810 AND 1800"), 1800);
  EXPECT_EQ(date_latest_year("BET 1810 AND 1800"), 1810);
  EXPECT_EQ(date_latest_year("winter 1850"), 1850);

  using K = Ev::Kind;
  const std::vector<Ev> events{{K::Marriage, "   "}, {K::Marriage, " BEF 1850"}, {K::Birth, "1700"},
                               {K::Marriage, std::nullopt}, {K::Marriage, "1860"}};
  // Blank and missing dates are left out, and so is the birth. The texts kept are not trimmed,
  // hence the space before BEF.
  EXPECT_EQ(dated_event_texts(events, K::Marriage), (std::vector<std::string>{" BEF 1850", "1860"}));
  // BEF 1850 has no lower bound, so it is earlier than 1860 and the answer is INT32_MIN.
  EXPECT_EQ(earliest_marriage_year(events), INT32_MIN);
  EXPECT_EQ(earliest_marriage_year(std::vector<Ev>{{K::Marriage, "no date"}}), std::nullopt);
  const Fam fam{{{K::Divorce, "1850"}, {K::Annulment, "BEF 1860"}, {K::Marriage, "1900"}}};
  // Divorce gives 1850 and BEF 1860 reaches 1860 at the latest, so 1860 wins. The marriage of 1900
  // does not end a union and is passed over.
  EXPECT_EQ(latest_union_end_year(fam), 1860);
  EXPECT_EQ(latest_union_end_year(Fam{{{K::Divorce, "AFT 1850"}}}), INT32_MAX);
  EXPECT_EQ(latest_union_end_year(Fam{}), std::nullopt);
}

}  // namespace
}  // namespace corvane::imprecise_date_test
