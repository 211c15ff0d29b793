// Display texts, year labels, life spans, anniversaries and GEDCOM values.
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "dates/custom.hpp"
#include "dates/display.hpp"
#include "dates/gedcom_value.hpp"
#include "dates/imprecise_date.hpp"
#include "dates/stored_form.hpp"
#include "dates_test_support.hpp"

namespace corvane::display_test {
namespace {

// These types are local to the test, so the person and event functions called below have to be
// templates that find their data by member name: text, date, place, birth and death. Renaming a
// member here would stop those calls from compiling.
struct Place {
  std::string text;
};
struct Event {
  std::optional<std::string> date;
  std::optional<Place> place;
};
struct Person {
  std::optional<Event> birth;
  std::optional<Event> death;
};

// Holds what the display tests share: a fixed set of date words, installed before each test, and
// in(), which runs one call in a chosen language. Calls made outside in() run in whatever language
// the thread already has.
class DateDisplay : public ::testing::Test {
 protected:
  void SetUp() override { testing_support::install_fixture_date_words(); }

  // The override is a local object, so it covers the call to f and ends when this function
  // returns. The plain auto return type drops a reference from f's result, so what the test
  // compares is a value that outlives the override.
  template <class F>
  auto in(std::string_view code, F&& f) {
    ThreadLocaleOverride language(testing_support::fixture_locale_table(code));
    return f();
  }
};

// Keywords of the stored form turn into the language's words while the dates stay as stored: in
// Spanish AFT 1850-03 becomes después de 1850-03, with no month name put in. Blanks at the ends
// go, an empty text stays empty, and a text with no keyword, such as dominica in albis 1750, comes
// back unchanged.
TEST_F(DateDisplay, QualifiedDatesInEachLanguage) {
  struct Case {
    const char* code;
    const char* stored;
    const char* shown;
  };
  const Case cases[] = {
      {"en", "BET 1800 AND 1810", "between 1800 and 1810"},
      {"pl", "BET 1800 AND 1810", "między 1800 a 1810"},
      {"de", "FROM 1800 TO 1810", "von 1800 bis 1810"},
      {"fr", "FROM 1800 TO 1810", "de 1800 à 1810"},
      {"es", "BEF 1850", "antes de 1850"},
      {"es", "AFT 1850-03", "después de 1850-03"},
      {"de", "EST 1850", "geschätzt 1850"},
      {"en", "EST 1850", "est. 1850"},
      {"fr", "CAL 1850", "calculé 1850"},
      {"pl", "TO 1850", "do 1850"},
      {"en", "  1850-03-12 ", "1850-03-12"},
      {"en", "", ""},
      {"pl", "dominica in albis 1750", "dominica in albis 1750"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(in(c.code, [&] { return display_imprecise_date(c.stored); }), c.shown) << c.code << " " << c.stored;
  }
}

// A failed lookup gives back the key with its date. prefix, so a missing translation stays
// visible. The second check tells the two outcomes apart: if "about" were missing as well, the
// result would be date.about.
TEST_F(DateDisplay, AMissingKeyShowsTheKeyItself) {
  EXPECT_EQ(in("en", [] { return date_qualifier_word("sometime"); }), "date.sometime");
  EXPECT_EQ(in("en", [] { return date_qualifier_word("about"); }), "about");
}

// A label keeps the qualifier but cuts each date down to its year, so BET 1800 AND 1810-06 reads
// "between 1800 and 1810". When both ends are the same year, the range shrinks to that one year
// without a word. Padding is dropped (0850 gives 850) and a BC year becomes negative.
TEST_F(DateDisplay, YearLabels) {
  struct Case {
    const char* text;
    std::optional<std::string> en;
    std::optional<std::string> pl;
  };
  // A text without a year gives std::nullopt and not an empty string, even when it starts with a
  // keyword, as in ABT the spring.
  const Case cases[] = {
      {"BET 1800 AND 1800", "1800", "1800"},
      {"FROM 1800 TO 1810", "from 1800 to 1810", "od 1800 do 1810"},
      {"BET 1800 AND 1810-06", "between 1800 and 1810", "między 1800 a 1810"},
      {"ABT the spring", std::nullopt, std::nullopt},
      {"1850-03-12", "1850", "1850"},
      {"ABT 1850", "about 1850", "ok. 1850"},
      {"BEF 1850-03-12", "before 1850", "przed 1850"},
      {"the spring of 1850", "1850", "1850"},
      {"850 BC", "-850", "-850"},
      {"0850", "850", "850"},
      {"no date", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(in("en", [&] { return date_year_label(c.text); }), c.en) << c.text;
    EXPECT_EQ(in("pl", [&] { return date_year_label(c.text); }), c.pl) << c.text;
  }
}

// With both years the label joins them by an en dash and needs no word; with one year it puts the
// language's word or sign for birth or death in front. Inputs are trimmed first, and a blank or
// empty string counts as missing, so "   " with "1872" gives "d. 1872".
TEST_F(DateDisplay, LifeSpans) {
  EXPECT_EQ(in("en", [] { return life_span_label("1801", "1872"); }), "1801\u20131872");
  EXPECT_EQ(in("en", [] { return life_span_label("about 1801", "1872"); }), "about 1801\u20131872");
  EXPECT_EQ(in("en", [] { return life_span_label("1801", std::nullopt); }), "b. 1801");
  EXPECT_EQ(in("en", [] { return life_span_label("   ", "1872"); }), "d. 1872");
  EXPECT_EQ(in("pl", [] { return life_span_label(" 1801 ", ""); }), "ur. 1801");
  EXPECT_EQ(in("fr", [] { return life_span_label(std::nullopt, "1872"); }), "\u2020 1872");
  EXPECT_EQ(in("en", [] { return life_span_label(std::nullopt, "  "); }), "");

  Person p;
  // The birth has a place but no date. The span is built from years alone, so the place does not
  // count and the label shows the death only.
  p.birth = Event{std::nullopt, Place{"Kraków"}};
  p.death = Event{"1872-05-01", std::nullopt};
  EXPECT_EQ(in("en", [&] { return person_life_span_label(p); }), "d. 1872");
  // The same person now gets a qualified birth date. The span keeps the qualifier ("um 1801"),
  // while the life lines below use the bare year after the word for birth and add the place: "b.
  // 1801 Kraków". The two functions therefore differ on purpose for the same event.
  p.birth->date = "ABT 1801";
  EXPECT_EQ(in("de", [&] { return person_life_span_label(p); }), "um 1801\u20131872");
  EXPECT_EQ(in("en", [&] { return person_life_lines(p); }),
            (std::vector<std::string>{"b. 1801 Kraków", "d. 1872"}));
  // A person with neither event gives an empty list, not a list of empty lines.
  EXPECT_EQ(in("en", [] { return person_life_lines(Person{}); }), std::vector<std::string>{});
}

// The words of the life spans as the programs ship them.
TEST_F(DateDisplay, LifeSpansInTheBuiltInLanguages) {
  struct Case {
    const char* code;
    const char* born;
    const char* died;
  };
  const Case cases[] = {
      {"en", "b. 1801", "d. 1872"},      {"pl", "ur. 1801", "zm. 1872"},  {"de", "geb. 1801", "gest. 1872"},
      {"fr", "né(e) 1801", "\u2020 1872"}, {"es", "n. 1801", "m. 1872"},
  };
  for (const auto& c : cases) {
    // This uses build_locale_table and not the fixture's table, so a changed word in a built-in
    // language fails here while the tests above still pass. The override is declared inside the
    // loop and so covers the three checks of one language before the next one is set.
    ThreadLocaleOverride language(build_locale_table(c.code));
    EXPECT_EQ(life_span_label("1801", std::nullopt), c.born) << c.code;
    EXPECT_EQ(life_span_label(std::nullopt, "1872"), c.died) << c.code;
    // The form with both years holds no word, so it must come out the same in each of the five
    // languages.
    EXPECT_EQ(life_span_label("1801", "1872"), "1801\u20131872") << c.code;
  }
}

// The text is the year, a space and the place, with whichever part is missing left out along with
// the space. A date text that yields no year, such as "no date", counts the same as no date at
// all. With nothing to show the result is std::nullopt, which a caller can tell from an empty
// text.
TEST_F(DateDisplay, YearAndPlaceOfAnEvent) {
  EXPECT_EQ(event_year_place_text(Event{"1801", Place{"Kraków"}}), "1801 Kraków");
  EXPECT_EQ(event_year_place_text(Event{"1801", std::nullopt}), "1801");
  EXPECT_EQ(event_year_place_text(Event{"no date", Place{"Kraków"}}), "Kraków");
  EXPECT_EQ(event_year_place_text(Event{"no date", std::nullopt}), std::nullopt);
  EXPECT_EQ(event_year_place_text(Event{std::nullopt, Place{"Kraków"}}), "Kraków");
  EXPECT_EQ(event_year_place_text(Event{std::nullopt, std::nullopt}), std::nullopt);
}

// One reading gives what the three readers give, on the texts above and
// more: qualified, ranges, feasts, month-only, ISO and plain years.
TEST_F(DateDisplay, OneMonthReadingAgreesWithTheThreeReaders) {
  // The expected values come from the separate readers, so this loop proves agreement and not
  // correctness; the next test pins the values themselves. Texts that give nothing are in the list
  // too, since the readings must also agree on what is absent.
  for (const char* text : {"ABT 1850-03-12", "ABT 0850-03-12", "0850-03-12", "EST 1850-03", "BEF 1850-03-12",
                           "12 III 1750/51", "marca 1750/51", "niedziela po Wielkanocy 1750", "the spring of 1850",
                           "1850-03-12", "1850-03", "BEF 1850-03", "12 MAY 1850", "MAY 1850", "ABT 12 MAY 1850",
                           "CAL 1850-05-01", "BET 1850 AND 1860", "FROM 3 MAR 1850 TO 1851", "1850", "  1850-05-12  ",
                           "Feast of Lights 1203", "", "no date", "24 DEC 1900", "AFT 1900-12-24"}) {
    const DateMonthReading r = date_month_reading(text);
    EXPECT_EQ(r.month, date_month(text)) << text;
    EXPECT_EQ(r.month_day, date_month_day(text)) << text;
    EXPECT_EQ(r.unqualified_month_day, date_month_day_if_unqualified(text)) << text;
  }
}

// An anniversary needs a day the text really fixes. ABT still gives one, but BEF does not, and
// neither does a month without a day. The Polish text names the Sunday after Easter: Easter 1750
// is 29 March, and seven days later is 5 April.
TEST_F(DateDisplay, MonthAndDayForAnniversaries) {
  using MD = DateMonthDay;
  EXPECT_EQ(date_month_day("ABT 1850-03-12"), (MD{3, 12}));
  // With a keyword, a year below 1000 gives no month and day, though the same date without the
  // keyword does. The month reader is less strict and still finds 3 in this text, as checked
  // further down.
  EXPECT_EQ(date_month_day("ABT 0850-03-12"), std::nullopt);
  EXPECT_EQ(date_month_day("0850-03-12"), (MD{3, 12}));
  EXPECT_EQ(date_month_day("EST 1850-03"), std::nullopt);
  EXPECT_EQ(date_month_day("BEF 1850-03-12"), std::nullopt);
  EXPECT_EQ(date_month_day("12 III 1750/51"), (MD{3, 12}));
  EXPECT_EQ(date_month_day("marca 1750/51"), std::nullopt);
  EXPECT_EQ(date_month_day("niedziela po Wielkanocy 1750"), (MD{4, 5}));
  EXPECT_EQ(date_month_day("the spring of 1850"), std::nullopt);
  // This reader differs from date_month_day in refusing a qualified date, even ABT, which the
  // other accepts.
  EXPECT_EQ(date_month_day_if_unqualified("ABT 1850-03-12"), std::nullopt);
  EXPECT_EQ(date_month_day_if_unqualified("1850-03-12"), (MD{3, 12}));
  EXPECT_EQ(date_month("ABT 0850-03-12"), 3);
  EXPECT_EQ(date_month("1850-03"), 3);
  EXPECT_EQ(date_month("BEF 1850-03"), std::nullopt);
  // A month name before a double-dated year gives no month, while the full date 12 III 1750/51
  // gives 3.
  EXPECT_EQ(date_month("marca 1750/51"), std::nullopt);
  EXPECT_EQ(date_month("12 III 1750/51"), 3);
  EXPECT_EQ(date_month("nothing"), std::nullopt);
}

// A plain full date is shown as it stands without being read: the reading
// must take each such date for one shown as it stands (an exact date or a
// text) in every language and under a calendar of the vault's own, and
// nothing else may pass for one.
TEST_F(DateDisplay, PlainFullDatesAreShownAsTheyStand) {
  auto cal = parse_calendar_toml(testing_support::read_fixture(testing_support::calendar_fixture_dir() / "calendar.toml"));
  // An assertion that ends the test is needed here, because the loop below dereferences cal.
  ASSERT_TRUE(cal);
  std::size_t checked = 0;
  // The first pass runs without a calendar of the vault's own and the second with one. The
  // calendar is process-wide state for these checks, so it stays set through the whole second pass
  // and is removed after the loop.
  for (int with_calendar = 0; with_calendar < 2; ++with_calendar) {
    if (with_calendar) set_custom_calendar(*cal);
    for (const char* code : {"en", "pl", "de"})
      for (int year : {1000, 1066, 1582, 1775, 1900, 2024, 9999})
        for (int month = 1; month <= 12; ++month)
          for (int day = 1; day <= 31; ++day) {
            const std::string text = fmt::format("{:04}-{:02}-{:02}", year, month, day);
            // Days 29 to 31 do not pass as plain, even in months that have them: 1775-07-31 is
            // refused. Such texts go through the full reading, and the checks below require that
            // they are still shown unchanged, including impossible ones such as 1900-02-31.
            EXPECT_EQ(is_plain_full_date(text), day <= 28) << text;
            const ImpreciseDate read = in(code, [&] { return parse_imprecise_date(text); });
            EXPECT_TRUE(read.kind == ImpreciseDate::Kind::Exact || read.kind == ImpreciseDate::Kind::Text)
                << code << " " << text;
            EXPECT_EQ(in(code, [&] { return display_imprecise_date("  " + text + " "); }), text);
            ++checked;
          }
    for (const char* code : {"en", "pl", "de"})
      for (int year = 1000; year <= 9999; year += 7) {
        const std::string text = std::to_string(year);
        ASSERT_TRUE(is_plain_year(text)) << text;
        const ImpreciseDate read = in(code, [&] { return parse_imprecise_date(text); });
        EXPECT_TRUE(read.kind == ImpreciseDate::Kind::Exact || read.kind == ImpreciseDate::Kind::Text)
            << code << " " << text;
        EXPECT_EQ(in(code, [&] { return display_imprecise_date(text + " "); }), text);
        // A bare year must not be given a month or day, or it would turn up among the
        // anniversaries.
        EXPECT_EQ(in(code, [&] { return date_month_day(text); }), std::nullopt) << code << " " << text;
        EXPECT_EQ(in(code, [&] { return date_text_year(text); }), std::optional<std::int32_t>(year)) << text;
        const std::string full = text + "-06-15";
        EXPECT_EQ(in(code, [&] { return date_text_year(full); }), std::optional<std::int32_t>(year)) << full;
      }
    // A year about, before or after: read as the keyword's kind of that
    // year, of no month or day, and shown with the language's word.
    struct Qualified {
      const char* word;
      ImpreciseDate::Kind kind;
      const char* key;
    };
    // The key is the name under which date_qualifier_word finds the word, so the expected text can
    // be put together in the language being tested instead of being spelled out for each one.
    const Qualified qualified[] = {{"ABT", ImpreciseDate::Kind::About, "about"},
                                   {"BEF", ImpreciseDate::Kind::Before, "before"},
                                   {"AFT", ImpreciseDate::Kind::After, "after"}};
    for (const char* code : {"en", "pl", "de"})
      for (const Qualified& q : qualified)
        for (int year = 1000; year <= 9999; year += 13) {
          const std::string text = fmt::format("{} {}", q.word, year);
          ASSERT_TRUE(is_plain_qualified_year(text)) << text;
          const ImpreciseDate read = in(code, [&] { return parse_imprecise_date(text); });
          EXPECT_EQ(read.kind, q.kind) << code << " " << text;
          EXPECT_EQ(read.first, std::to_string(year)) << code << " " << text;
          // The display trims the leading blank, although is_plain_qualified_year refuses a text
          // that has one. In English, ABT 1000 must read "about 1000".
          EXPECT_EQ(in(code, [&] { return display_imprecise_date(" " + text); }),
                    in(code, [&] { return date_qualifier_word(q.key) + " " + read.first; }))
              << code << " " << text;
          EXPECT_EQ(in(code, [&] { return date_month_day(text); }), std::nullopt) << code << " " << text;
          EXPECT_EQ(in(code, [&] { return date_text_year(text); }), std::optional<std::int32_t>(year)) << text;
        }
  }
  // Later tests in the same process read dates through the same setting, so the calendar must not
  // stay behind.
  set_custom_calendar(std::nullopt);
  // Proves that the loops ran in full: 2 passes, 3 languages, 7 years, 12 months and 31 days make
  // 15624 texts.
  EXPECT_EQ(checked, 2u * 3u * 7u * 12u * 31u);
  // The plain form is exact: ABT, BEF or AFT in capitals, one space and a year from 1000 to 9999.
  // An extra space, another keyword or anything after the year has to take the full reading.
  for (const char* other : {"ABT 0999", "ABT 999", "ABT  1850", "abt 1850", "ABT 1850-06-15", "EST 1850", "ABT1850",
                            "BET 1850", "AFT 18500", "ABT 1850s", " ABT 1850", ""})
    EXPECT_FALSE(is_plain_qualified_year(other)) << other;
  for (const char* other : {"0999", "999", "10000", "1a00", " 1850", "-1850", "1850s"})
    EXPECT_FALSE(is_plain_year(other)) << other;
  // The near misses cover a year below 1000, months 00 and 13, days 00, 29 and 31, a missing
  // digit, a wrong separator and a stray character.
  for (const char* other : {"0999-01-01", "1775-13-01", "1775-00-10", "1775-02-29", "1775-07-31", "1775-07-00",
                            "1775-7-07", " 1775-07-07", "1775/07/07", "1775-07-0x", "-1775-07-07", "1775-07", ""})
    EXPECT_FALSE(is_plain_full_date(other)) << other;
}

TEST_F(DateDisplay, CustomCalendarDatesGiveAnniversaries) {
  auto cal = parse_calendar_toml(testing_support::read_fixture(testing_support::calendar_fixture_dir() / "calendar.toml"));
  ASSERT_TRUE(cal);
  // The calendar can be moved from here, since cal is not used again.
  set_custom_calendar(std::move(*cal));
  EXPECT_EQ(date_month_day("Feast of Lights 1203"), (DateMonthDay{1, 3}));
  EXPECT_EQ(date_month("Thaw 1203"), std::nullopt);
  set_custom_calendar(std::nullopt);
}

// Times before 1970 are held at the start of the epoch: 400 days earlier would be 1968-11-27, yet
// the result is 1970-01-01. The year follows the same rule, so -1 gives 1970 and not 1969. The
// value 951782400 is day 11016, which is 29 February 2000, a leap day in a century year.
TEST_F(DateDisplay, TodayAndTheCurrentYear) {
  EXPECT_EQ(iso_date_of_unix_seconds(-86400 * 400), "1970-01-01");
  EXPECT_EQ(iso_date_of_unix_seconds(0), "1970-01-01");
  EXPECT_EQ(iso_date_of_unix_seconds(951782400), "2000-02-29");
  EXPECT_EQ(iso_date_of_unix_seconds(1709596800), "2024-03-05");
  EXPECT_EQ(year_of_unix_seconds(-1), 1970);
  EXPECT_EQ(year_of_unix_seconds(253402300799), 9999);
  const std::string today = today_iso_date();
  // The length is asserted first because the next check takes the first four characters as the
  // year.
  ASSERT_EQ(today.size(), 10u);
  EXPECT_EQ(std::to_string(current_year()), today.substr(0, 4));
}

// Month numbers become GEDCOM's three-letter names and the day loses its leading zero. In a range
// each end is converted separately, so one may keep a month while the other is a bare year.
TEST_F(DateDisplay, GedcomValues) {
  EXPECT_EQ(gedcom_date_value("1850-03-05"), "5 MAR 1850");
  EXPECT_EQ(gedcom_date_value("1850-03"), "MAR 1850");
  EXPECT_EQ(gedcom_date_value("1850"), "1850");
  EXPECT_EQ(gedcom_date_value("ABT 1850-03-05"), "ABT 5 MAR 1850");
  EXPECT_EQ(gedcom_date_value("BET 1800 AND 1810-06"), "BET 1800 AND JUN 1810");
  EXPECT_EQ(gedcom_date_value("FROM 1800-01-01 TO 1810"), "FROM 1 JAN 1800 TO 1810");
  // A year below 1000 is held zero-padded; GEDCOM writes its plain number.
  EXPECT_EQ(gedcom_date_value("0850-03-05"), "5 MAR 850");
  EXPECT_EQ(gedcom_date_value("0005-05-05"), "5 MAY 5");
  EXPECT_EQ(gedcom_date_value("0005"), "5");
  // What does not read as a year from 1 to 9999 passes through as written: 0000, a negative year
  // and a five-digit year keep their digits. Other text, like the Easter date below, is only
  // trimmed.
  EXPECT_EQ(gedcom_date_value("0000"), "0000");
  EXPECT_EQ(gedcom_date_value("-0050"), "-0050");
  EXPECT_EQ(gedcom_date_value("ABT 0850-03-05"), "ABT 5 MAR 850");
  EXPECT_EQ(gedcom_date_value("  Wielkanoc 1750 "), "Wielkanoc 1750");
  EXPECT_EQ(gedcom_date_value("10000-01-01"), "10000-01-01");
  EXPECT_EQ(gedcom_date_of(ImpreciseDate::one(ImpreciseDate::Kind::To, "1850-12-31")), "TO 31 DEC 1850");
  // Month 13 has no name, so the part is returned unchanged.
  EXPECT_EQ(gedcom_date_part("1850-13"), "1850-13");
}

}  // namespace
}  // namespace corvane::display_test
