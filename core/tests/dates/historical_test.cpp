// Easter, Julian Day Numbers and double-dated years.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "dates/custom.hpp"
#include "dates/historical.hpp"
#include "dates_test_support.hpp"

namespace corvane::historical_test {
namespace {

// Gauss's Easter formula with Lichtenberg's corrections: a different
// reckoning from the one under test. Returns (month, day).
MonthDay gauss_easter(std::int64_t y, bool julian) {
  // Traced for 2024: k = 20, m = 15 + 15 - 6 = 24, s = 2 - 15 = -13, a = 10, d = 214 % 30 = 4, r =
  // 0, og = 25, sz = 3, oe = 6, so os = 31, which is 31 March. The divisions truncate, so the
  // formula is meant for years from 1 on, as the tests use it.
  const std::int64_t k = y / 100;
  const std::int64_t m = julian ? 15 : 15 + (3 * k + 3) / 4 - (8 * k + 13) / 25;
  const std::int64_t s = julian ? 0 : 2 - (3 * k + 3) / 4;
  const std::int64_t a = y % 19;
  const std::int64_t d = (19 * a + m) % 30;
  // The correction is 1 when d is 29, or when d is 28 and a is at least 11; otherwise it is 0. The
  // Julian reckoning has no such exception.
  const std::int64_t r = julian ? 0 : (d + a / 11) / 29;
  const std::int64_t og = 21 + d - r;
  // The first Sunday of March, from 1 to 7.
  const std::int64_t sz = 7 - (y + y / 4 + s) % 7;
  // Days from the full moon og to the Sunday after it, from 1 to 7. When og is itself a Sunday
  // this gives 7, since Easter must come later than the full moon.
  const std::int64_t oe = 7 - (og - sz) % 7;
  const std::int64_t os = og + oe;  // a day of March; above 31 runs into April
  if (os > 31) return MonthDay{4, static_cast<std::uint8_t>(os - 31)};
  return MonthDay{3, static_cast<std::uint8_t>(os)};
}

// 1583 is the first year that easter_sunday reckons in the Gregorian calendar; the next test ends
// at 1582, so the two together pin the switch.
TEST(Easter, GregorianYearsAgreeWithGaussFrom1583To2100) {
  for (std::int64_t y = 1583; y <= 2100; ++y) {
    EXPECT_EQ(easter_sunday(y), gauss_easter(y, false)) << "year " << y;
  }
}

TEST(Easter, JulianYearsAgreeWithGaussBefore1583) {
  for (std::int64_t y = 1; y <= 1582; ++y) {
    EXPECT_EQ(easter_sunday(y), gauss_easter(y, true)) << "year " << y;
  }
}

// The day number has to be computed in the calendar the year's Easter is given in, or the weekday
// would be wrong. Weekdays count from Monday as 0, so Sunday is 6.
TEST(Easter, IsASundayBetween22MarchAnd25AprilInItsCalendar) {
  for (std::int64_t y = -3000; y <= 4000; ++y) {
    const bool julian = y < 1583;
    const MonthDay e = easter_sunday(y);
    const auto jdn = to_julian_day(y, e.month, e.day, julian);
    ASSERT_EQ(weekday_of_julian_day(jdn), 6) << "year " << y;
    ASSERT_GE(jdn, to_julian_day(y, 3, 22, julian)) << "year " << y;
    ASSERT_LE(jdn, to_julian_day(y, 4, 25, julian)) << "year " << y;
  }
}

TEST(Easter, NegativeYearsFollowTheCyclesOfTheirCalendar) {
  // The Julian dates repeat every 532 years; floor arithmetic keeps that
  // true across year 0.
  for (std::int64_t y = -1200; y < 0; ++y) {
    // 532 is the 19-year moon cycle times the 28-year cycle of weekdays. Stepping by it ties
    // negative years to ones checked against Gauss: -1200, -668, -136, 396.
    EXPECT_EQ(easter_sunday(y), easter_sunday(y + 532)) << "year " << y;
  }
}

// 1818 and 1943 are the earliest and latest dates Easter can have, 22 March and 25 April. 1582 and
// 1583 stand on either side of the change of calendar.
TEST(Easter, KnownDates) {
  EXPECT_EQ(easter_sunday(1750), (MonthDay{3, 29}));
  EXPECT_EQ(easter_sunday(1500), (MonthDay{4, 19}));
  EXPECT_EQ(easter_sunday(2000), (MonthDay{4, 23}));
  EXPECT_EQ(easter_sunday(2024), (MonthDay{3, 31}));
  EXPECT_EQ(easter_sunday(1818), (MonthDay{3, 22}));
  EXPECT_EQ(easter_sunday(1943), (MonthDay{4, 25}));
  EXPECT_EQ(easter_sunday(1582), (MonthDay{4, 15}));
  EXPECT_EQ(easter_sunday(1583), (MonthDay{4, 10}));
}

TEST(JulianDay, RoundTripsInBothCalendarsAcrossYearZero) {
  for (bool julian : {false, true}) {
    // The range starts before day 0 of both calendars, so negative day numbers are converted as
    // well.
    for (std::int64_t y = -4800; y <= 3000; y += 7) {
      for (std::int64_t m = 1; m <= 12; ++m) {
        const std::int64_t jdn = to_julian_day(y, m, 1, julian);
        ASSERT_EQ(from_julian_day(jdn, julian), (CivilDate{y, m, 1})) << y << "-" << m << " julian " << julian;
        // The day before the first of a month is the last of the month before, so a day below 28
        // would show a wrong month length.
        ASSERT_GE(from_julian_day(jdn - 1, julian).day, 28) << y << "-" << m;
      }
    }
  }
}

// Years are counted with a year 0, so day 0 falls in -4712 by the Julian calendar and in -4713 by
// the Gregorian.
TEST(JulianDay, KnownNumbersAndWeekdays) {
  EXPECT_EQ(to_julian_day(2000, 1, 1, false), 2451545);
  EXPECT_EQ(weekday_of_julian_day(2451545), 5);  // a Saturday
  EXPECT_EQ(to_julian_day(-4713, 11, 24, false), 0);
  EXPECT_EQ(to_julian_day(-4712, 1, 1, true), 0);
  // The Gregorian reform: Thursday 4 October 1582 (Julian) was followed by
  // Friday 15 October 1582 (Gregorian).
  EXPECT_EQ(to_julian_day(1582, 10, 4, true) + 1, to_julian_day(1582, 10, 15, false));
  EXPECT_EQ(weekday_of_julian_day(to_julian_day(1582, 10, 15, false)), 4);
  // The day before day 0, a Monday, is a Sunday. A plain remainder would give -1 here, so the
  // weekday must be taken with floor arithmetic.
  EXPECT_EQ(weekday_of_julian_day(-1), 6);
}

TEST(MovableFeasts, DatesOfAYear) {
  // A key that is not in the list gives an empty entry, so the comparison fails with a readable
  // message.
  auto find = [](const std::vector<MovableFeastDate>& list, std::string_view key) {
    for (const auto& f : list) {
      if (f.key == key) return f;
    }
    return MovableFeastDate{};
  };
  // The second argument chooses the Julian calendar. Ash Wednesday is 46 days before Easter and
  // Pentecost 49 days after: from 31 March 2024 that gives 14 February, across the leap day, and
  // 19 May.
  const auto y2024 = movable_feast_dates(2024, false);
  ASSERT_EQ(y2024.size(), 14u);
  EXPECT_EQ(y2024.front().key, "septuagesima");
  EXPECT_EQ(y2024.back().key, "corpus_christi");
  EXPECT_EQ(find(y2024, "easter"), (MovableFeastDate{"easter", 3, 31}));
  EXPECT_EQ(find(y2024, "ash_wednesday"), (MovableFeastDate{"ash_wednesday", 2, 14}));
  EXPECT_EQ(find(y2024, "pentecost"), (MovableFeastDate{"pentecost", 5, 19}));
  const auto y1500 = movable_feast_dates(1500, true);
  EXPECT_EQ(find(y1500, "easter"), (MovableFeastDate{"easter", 4, 19}));
  EXPECT_EQ(find(y1500, "ash_wednesday"), (MovableFeastDate{"ash_wednesday", 3, 4}));
  EXPECT_EQ(find(movable_feast_dates(1582, true), "easter"), (MovableFeastDate{"easter", 4, 15}));
  EXPECT_EQ(find(movable_feast_dates(1583, false), "easter"), (MovableFeastDate{"easter", 4, 10}));
}

TEST(DoubleDatedYear, ReadsTheNewStyleYearWithMonthAndDay) {
  struct Case {
    const char* text;
    std::optional<DoubleDatedYear> expected;
  };
  // The part after the slash must name the year that follows, in one, two or four digits, so
  // 1799/00 is 1800 and 1750/52 is refused. A refused pair is passed over and the first good one
  // wins. A day needs a month beside it, and it is not checked against the month's length: 31 II
  // stays 31.
  const Case cases[] = {
      {"12 III 1750/51", DoubleDatedYear{1751, 3, 12}},
      {"marca 1750/51", DoubleDatedYear{1751, 3, std::nullopt}},
      {"1750/51", DoubleDatedYear{1751, std::nullopt, std::nullopt}},
      {"1750/1751", DoubleDatedYear{1751, std::nullopt, std::nullopt}},
      {"1750/1", DoubleDatedYear{1751, std::nullopt, std::nullopt}},
      {"1799/00", DoubleDatedYear{1800, std::nullopt, std::nullopt}},
      {"13 1750/51", DoubleDatedYear{1751, std::nullopt, std::nullopt}},
      {"31 II 1750/51", DoubleDatedYear{1751, 2, 31}},
      {"5 3 1750/51", DoubleDatedYear{1751, 3, 5}},
      {"12 iii. 1750/51", DoubleDatedYear{1751, 3, 12}},
      {"1750/52 1760/61", DoubleDatedYear{1761, std::nullopt, std::nullopt}},
      {"1750/51 1760/61", DoubleDatedYear{1751, std::nullopt, std::nullopt}},
      {"1750/52", std::nullopt},
      {"1750/751", std::nullopt},
      {"750/51", std::nullopt},
      {"17a0/51", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(double_dated_year(c.text), c.expected) << c.text;
}

// Without an era, a number of three digits counts as a year only after a month, and a two-digit
// one is taken for a day. The sign is applied to the year found, so x1850y with -1 gives -1850.
TEST(YearFromWords, SmallNumbersAfterAMonthAreDaysUnlessAnEraIsNamed) {
  testing_support::install_fixture_date_words();
  auto year = [](std::vector<std::string_view> words, int sign, bool era) {
    return year_from_words(words, sign, era, words);
  };
  EXPECT_EQ(year({"15", "March", "850"}, 1, false), 850);
  EXPECT_EQ(year({"March", "15"}, 1, false), std::nullopt);
  EXPECT_EQ(year({"15", "March"}, 1, false), std::nullopt);
  EXPECT_EQ(year({"March", "15", "AD"}, 1, true), 15);
  EXPECT_EQ(year({"x1850y"}, -1, true), -1850);
  EXPECT_EQ(year({"the", "850"}, 1, false), std::nullopt);
  EXPECT_EQ(year({"12345"}, 1, false), std::nullopt);
}

class CalendarResolution : public ::testing::Test {
 protected:
  // Runs even when an assertion ends a test early, so a custom calendar cannot reach the tests
  // that follow.
  void TearDown() override { set_custom_calendar(std::nullopt); }
};

TEST_F(CalendarResolution, WithoutACustomCalendarAnUnknownTextResolvesToNothing) {
  set_custom_calendar(std::nullopt);
  EXPECT_EQ(resolve_calendar_date("12 Thaw AE 3"), std::nullopt);
  EXPECT_EQ(resolve_calendar_date("1850-03-12"), std::nullopt);
  EXPECT_EQ(resolve_calendar_date(""), std::nullopt);
}

TEST_F(CalendarResolution, AShiftAcrossTheYearEndKeepsTheCalendarOfTheTextsYear) {
  // 1 January 1583 is Gregorian; the Sunday before it is reckoned in the
  // Gregorian calendar too, although it falls in 1582.
  const auto d = resolve_calendar_date("niedziela przed nowym roku 1583");
  ASSERT_TRUE(d);
  EXPECT_EQ(*d, (CalendarDate{1582, 12, 26, CalendarDate::Kind::FixedFeast}));
  const auto j = resolve_calendar_date("niedziela po Bożym Narodzeniu 1582");
  ASSERT_TRUE(j);
  EXPECT_EQ(*j, (CalendarDate{1582, 12, 30, CalendarDate::Kind::JulianFeast}));
}

}  // namespace
}  // namespace corvane::historical_test
