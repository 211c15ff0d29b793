/*
 * Checks dates of the Hebrew and French Republican calendars in two stages: first the conversion
 * of a year, month and day to a Julian Day Number, then the Gregorian year read from a GEDCOM text
 * with a calendar escape. Both stages run through tables whose failures name the row.
 */
#include "dates/gedcom_calendars.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "dates/stored_form.hpp"

namespace corvane {
namespace {

// Days known from the calendars' own tables.
TEST(GedcomCalendars, DaysOfTheHebrewAndFrenchRepublicanCalendars) {
  struct Case {
    const char* name;
    std::int64_t got;
    std::int64_t jdn;
  };
  // Hebrew months count from Nisan as 1, but the year number changes at Tishri, month 7. So 1
  // Nisan 5758 comes 177 days after 1 Tishri 5758, not before it.
  const std::vector<Case> cases = {
      {"1 Tishri 5758 = 2 Oct 1997", hebrew_to_julian_day(5758, 7, 1), 2450724},
      {"1 Nisan 5758 = 28 Mar 1998", hebrew_to_julian_day(5758, 1, 1), 2450901},
      {"1 Tishri 5785 = 3 Oct 2024", hebrew_to_julian_day(5785, 7, 1), 2460587},
      {"1 Vendemiaire I = 22 Sep 1792", french_republican_to_julian_day(1, 1, 1), 2375840},
      {"1 Vendemiaire IV = 23 Sep 1795", french_republican_to_julian_day(4, 1, 1), 2376936},
      {"18 Brumaire VIII = 9 Nov 1799", french_republican_to_julian_day(8, 2, 18), 2378444},
      {"1 Vendemiaire XII = 24 Sep 1803", french_republican_to_julian_day(12, 1, 1), 2379858},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.jdn) << c.name;
}

// The year every comparison of dates reads: Gregorian, whatever calendar
// the text was written in.
TEST(GedcomCalendars, YearsOfEscapedDatesAreGregorian) {
  struct Case {
    std::string text;
    std::optional<std::int32_t> year;
  };
  // A date without a month takes the year its calendar year begins in: 5758 gives 1997, while its
  // month SHV already lies in 1998. A range gives the year of its first date. An unknown calendar
  // or month gives no year at all.
  const std::vector<Case> cases = {
      {"@#DHEBREW@ 5758", 1997},
      {"@#DHEBREW@ 13 TSH 5758", 1997},
      {"@#DHEBREW@ SHV 5758", 1998},
      {"ABT @#DHEBREW@ NSN 5758", 1998},
      {"BET @#DHEBREW@ 5700 AND @#DHEBREW@ 5710", 1939},
      {"@#DFRENCH R@ 1 VEND 12", 1803},
      {"@#DFRENCH R@ 4", 1795},
      {"FROM @#DFRENCH R@ 5 COMP 11 TO @#DFRENCH R@ 14", 1803},
      {"@#DJULIAN@ 12 MAR 1700", 1700},
      {"@#DGREGORIAN@ 1750/51", 1750},
      {"@#DJULIAN@ 44 B.C.", -44},
      {"@#DROMAN@ 2500", std::nullopt},
      {"@#DUNKNOWN@ 12", std::nullopt},
      {"@#DHEBREW@ 5 XYZ 5758", std::nullopt},
      // Texts without an escape read as before.
      {"1850", 1850},
      {"ABT 1850", 1850},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(date_text_year(c.text), c.year) << c.text;
    EXPECT_EQ(date_text_year_read_in_full(c.text), c.year) << c.text;
  }
}

}  // namespace
}  // namespace corvane
