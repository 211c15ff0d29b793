#pragma once
// The language-neutral stored form of dates, the year of any date text and
// the choice of the more precise of two dates.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// The stored form: "1850-03-12", "ABT 1850", "BET 1769 AND 1770", or the
// trimmed text as typed for what no reader understands.
std::string normalize_date_text(std::string_view text);
// The form a note stores: the stored form, except for a numeric date whose
// day and month may be read either way round ("3/4/1880": 3 April where the
// day comes first, March 4 where the month does), which is kept as written
// (trimmed) rather than decided.
std::string note_date_text(std::string_view text);
// The same stored form, with no shortcut for the common stored forms (for tests).
std::string normalize_date_text_in_full(std::string_view text);
// The plain form of numeric and month-name dates, otherwise a copy.
std::string rewrite_date_with_month_names(std::string_view text);
// "YYYY-MM-DD" (year zero-padded to four digits) when month is 1-12 and day 1-31.
std::optional<std::string> format_ymd(std::int32_t year, std::uint32_t month, std::uint32_t day);
// The more precise of two date texts (the first on a tie); absent only when both are.
std::optional<std::string> pick_more_precise_date(const std::optional<std::string>& first,
                                                  const std::optional<std::string>& second);
// The year of a date text (the start year of a range), or none.
std::optional<std::int32_t> date_text_year(std::string_view text);
// The same year, with no shortcut for the common stored forms (for tests).
std::optional<std::int32_t> date_text_year_read_in_full(std::string_view text);

// The process-wide year reader. Callers that want the year of a date text
// call date_year(); the slot can be filled once, later attempts are ignored.
using DateYearFn = std::optional<std::int32_t> (*)(std::string_view);
// Returns true when this call filled the slot.
bool set_date_year_hook(DateYearFn fn);
// The installed function, or date_text_year while the slot is empty.
DateYearFn date_year_hook();
// Shorthand for date_year_hook()(text).
std::optional<std::int32_t> date_year(std::string_view text);

}  // namespace corvane
