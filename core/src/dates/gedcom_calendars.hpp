#pragma once
// Dates that a GEDCOM file writes in another calendar behind an escape
// ("@#DHEBREW@ 13 TSH 5758", "@#DFRENCH R@ 1 VEND 4"), which an import keeps
// as written. Their years are not years of the common era: every comparison
// of dates (the audit's, the ages, the sorting) reckons them in the Gregorian
// calendar through the year given here.
#include <cstdint>
#include <optional>
#include <string_view>

namespace corvane {

// Julian Day Number of a day of the Hebrew calendar (month 1 = Nisan ...
// 7 = Tishri ... 12 = Adar or Adar I, 13 = Adar II); a day or month out of
// range is counted on from the month's start.
std::int64_t hebrew_to_julian_day(std::int64_t year, std::int64_t month, std::int64_t day);
// The same for the French republican calendar (month 13 = the
// complementary days; years III, VII, XI and every fourth after are leap).
std::int64_t french_republican_to_julian_day(std::int64_t year, std::int64_t month, std::int64_t day);

// What a text with a calendar escape gives: none when it holds no escape.
struct EscapedDateYear {
  // The Gregorian year of the first date (the start of a range); none when
  // the calendar or the date is not read (@#DROMAN@, @#DUNKNOWN@, no year).
  std::optional<std::int32_t> year;
};
// A text whose first date has an escape of the Hebrew, French republican,
// Julian or Gregorian calendar, after an optional GEDCOM qualifier (ABT,
// BEF, BET, FROM, INT ...). A Julian year is taken as it is.
std::optional<EscapedDateYear> calendar_escape_year(std::string_view text);

}  // namespace corvane
