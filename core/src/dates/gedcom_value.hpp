#pragma once
// GEDCOM 5.5.1 DATE values of stored dates, and today's date.
#include <cstdint>
#include <string>
#include <string_view>

#include "dates/imprecise_date.hpp"

namespace corvane {

std::string gedcom_date_value(std::string_view text);
// A Text date is never handed to it; it then gives the date's own text.
std::string gedcom_date_of(const ImpreciseDate& date);
std::string gedcom_date_part(std::string_view text);
// A GEDCOM DATE value with each year of one to three digits written with
// four ("5 MAR 850" -> "5 MAR 0850", "ABT 5" -> "ABT 0005"), so that the
// stored-form reader takes it as the date it is. A value outside the plain
// GEDCOM grammar (other calendars, dual years, free text) comes back as is.
std::string gedcom_date_with_full_years(std::string_view value);
// Today's date in UTC, "YYYY-MM-DD".
std::string today_iso_date();
// The same for a given count of seconds since 1970 (clock injected).
std::string iso_date_of_unix_seconds(std::int64_t seconds);

}  // namespace corvane
