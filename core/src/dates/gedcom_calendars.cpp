/*
 * Finds the first date behind a "@#D...@" escape and reckons the Gregorian year it falls in.
 * calendar_escape_year cuts out the calendar's name and the words of the first date, and
 * gregorian_year_of reads those words. Hebrew and French republican dates go through a Julian Day
 * Number, which from_julian_day turns into a Gregorian date; Gregorian and Julian years are passed
 * on as written. No state is kept between calls.
 */
#include "dates/gedcom_calendars.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <string>
#include <vector>

#include "dates/historical.hpp"
#include "dates/floor_division.hpp"
#include "text.hpp"

namespace corvane {

// A namespace of its own: the file shares a unity unit with other readers
// of dates that have helpers of the same names.
namespace gedcom_calendars {
namespace {

using dates::fdiv;
using dates::fmod;

// --- Hebrew calendar (the arithmetic of the fixed calendar: molad of
// Tishri and the four postponements) ---

// The Julian Day Number of 1 Tishri AM 1.
constexpr std::int64_t kHebrewEpochJdn = 347998;

// Seven years in each cycle of 19 have a thirteenth month: 5757 gives 40300 mod 19 = 1 and is
// leap, 5758 gives 8 and is not.
bool hebrew_leap_year(std::int64_t year) { return fmod(7 * year + 1, 19) < 7; }

// `months` counts the lunar months before the year, each of 29 days and 13753 parts, with 25920
// parts to the day. The parts are summed apart and only their whole days carried over, so no
// fraction is lost.
std::int64_t hebrew_elapsed_days(std::int64_t year) {
  const std::int64_t months = fdiv(235 * year - 234, 19);
  const std::int64_t parts = 12084 + 13753 * months;
  std::int64_t day = 29 * months + fdiv(parts, 25920);
  // The epoch is a Monday, so `day` mod 7 is 0 for Monday. The test holds for Sunday, Wednesday
  // and Friday, on which the year may not begin, and moves it on one day.
  if (fmod(3 * (day + 1), 7) < 3) ++day;
  return day;
}

// The two postponements that depend on the neighbouring years. A year that would last 356 days
// begins two days later, and a year after one of 382 days begins one day later. Common years then
// last 353 to 355 days and leap years 383 to 385, which hebrew_month_days relies on.
std::int64_t hebrew_year_delay(std::int64_t year) {
  const std::int64_t before = hebrew_elapsed_days(year - 1), now = hebrew_elapsed_days(year),
                     after = hebrew_elapsed_days(year + 1);
  if (after - now == 356) return 2;
  if (now - before == 382) return 1;
  return 0;
}

// For 5758 this is 347998 + 2102726 + 0 = 2450724, which is 2 October 1997.
std::int64_t hebrew_new_year(std::int64_t year) {
  return kHebrewEpochJdn + hebrew_elapsed_days(year) + hebrew_year_delay(year);
}

std::int64_t hebrew_month_days(std::int64_t year, std::int64_t month) {
  // The last digit of the length is 3, 4 or 5 in common and leap years alike, and it settles
  // months 8 and 9. The 354 days of 5758 give Heshvan 29 days and Kislev 30.
  const std::int64_t year_days = hebrew_new_year(year + 1) - hebrew_new_year(year);
  switch (month) {
    case 2:
    case 4:
    case 6:
    case 10:
    case 13: return 29;
    case 8: return year_days % 10 == 5 ? 30 : 29;  // a long Heshvan
    case 9: return year_days % 10 == 3 ? 29 : 30;  // a short Kislev
    case 12: return hebrew_leap_year(year) ? 30 : 29;
    default: return 30;
  }
}

struct MonthCode {
  std::string_view code;
  std::int64_t month;
};

// GEDCOM's month codes, in the order of the year.
constexpr std::array<MonthCode, 13> kHebrewMonths = {{{"TSH", 7},
                                                      {"CSH", 8},
                                                      {"KSL", 9},
                                                      {"TVT", 10},
                                                      {"SHV", 11},
                                                      {"ADR", 12},
                                                      {"ADS", 13},
                                                      {"NSN", 1},
                                                      {"IYR", 2},
                                                      {"SVN", 3},
                                                      {"TMZ", 4},
                                                      {"AAV", 5},
                                                      {"ELL", 6}}};
// Has the same length, and so the same type, as kHebrewMonths: gregorian_year_of binds one
// reference to either table.
constexpr std::array<MonthCode, 13> kFrenchMonths = {{{"VEND", 1},
                                                      {"BRUM", 2},
                                                      {"FRIM", 3},
                                                      {"NIVO", 4},
                                                      {"PLUV", 5},
                                                      {"VENT", 6},
                                                      {"GERM", 7},
                                                      {"FLOR", 8},
                                                      {"PRAI", 9},
                                                      {"MESS", 10},
                                                      {"THER", 11},
                                                      {"FRUC", 12},
                                                      {"COMP", 13}}};

// Plain takes the year as written; Unread is a calendar whose name is known but whose dates give
// no year.
enum class Calendar : std::uint8_t { Hebrew, French, Plain, Unread };

std::optional<Calendar> calendar_named(std::string_view name) {
  const std::string upper = text::to_upper(text::trim(name));
  if (upper == "HEBREW") return Calendar::Hebrew;
  if (upper == "FRENCH R") return Calendar::French;
  if (upper == "GREGORIAN" || upper == "JULIAN") return Calendar::Plain;
  if (upper == "ROMAN" || upper == "UNKNOWN") return Calendar::Unread;
  return std::nullopt;
}

std::optional<std::int64_t> number_of(std::string_view word) {
  // A dual year ("1750/51") is read by its first year.
  word = word.substr(0, word.find('/'));
  // Nine digits at most fit in 32 bits, so the Plain branch below can narrow the year without a
  // range check.
  if (word.empty() || word.size() > 9 || !text::all_ascii_digits(word)) return std::nullopt;
  std::int64_t value = 0;
  for (char c : word) value = value * 10 + (c - '0');
  return value;
}

// The Gregorian year of "[day] [month] year" in the calendar.
std::optional<std::int32_t> gregorian_year_of(Calendar calendar, const std::vector<std::string_view>& words) {
  if (words.empty() || calendar == Calendar::Unread) return std::nullopt;
  bool before_era = false;
  std::vector<std::string_view> date = words;
  // The era mark is dropped before the words are counted, so a date may have three words besides
  // it. A mark standing alone leaves no words and gives no year.
  if (const std::string last = text::to_upper(date.back()); last == "B.C." || last == "BC") {
    before_era = true;
    date.pop_back();
  }
  if (date.empty() || date.size() > 3) return std::nullopt;
  const auto year = number_of(date.back());
  if (!year) return std::nullopt;
  if (calendar == Calendar::Plain) {
    const std::int64_t signed_year = before_era ? -*year : *year;
    return static_cast<std::int32_t>(signed_year);
  }
  if (before_era) return std::nullopt;
  // Missing parts default to the first day of the calendar's year, which is month 7 (Tishri) in
  // the Hebrew one. A bare 5758 therefore gives 1997, though most of that year lies in 1998.
  std::int64_t month = calendar == Calendar::Hebrew ? 7 : 1, day = 1;
  if (date.size() >= 2) {
    const std::string code = text::to_upper(date[date.size() - 2]);
    const auto& months = calendar == Calendar::Hebrew ? kHebrewMonths : kFrenchMonths;
    auto found = std::find_if(months.begin(), months.end(), [&](const MonthCode& m) { return m.code == code; });
    if (found == months.end()) return std::nullopt;
    month = found->month;
  }
  if (date.size() == 3) {
    const auto number = number_of(date.front());
    if (!number || *number < 1 || *number > 30) return std::nullopt;
    day = *number;
  }
  const std::int64_t jdn = calendar == Calendar::Hebrew ? hebrew_to_julian_day(*year, month, day)
                                                        : french_republican_to_julian_day(*year, month, day);
  const CivilDate civil = from_julian_day(jdn, false);
  if (civil.year < std::numeric_limits<std::int32_t>::min() || civil.year > std::numeric_limits<std::int32_t>::max())
    return std::nullopt;
  return static_cast<std::int32_t>(civil.year);
}

bool is_qualifier_word(std::string_view word) {
  static constexpr std::array<std::string_view, 9> kWords = {"ABT", "CAL", "EST", "BEF", "AFT",
                                                             "BET", "FROM", "TO", "INT"};
  const std::string upper = text::to_upper(word);
  return std::find(kWords.begin(), kWords.end(), upper) != kWords.end();
}

}  // namespace
}  // namespace gedcom_calendars


// The Hebrew year begins with month 7 although months are numbered from Nisan. Months 1 to 6 thus
// come after month 12 or 13, and their days are added in a second loop.
std::int64_t hebrew_to_julian_day(std::int64_t year, std::int64_t month, std::int64_t day) {
  std::int64_t jdn = gedcom_calendars::hebrew_new_year(year) + day - 1;
  const std::int64_t last_month = gedcom_calendars::hebrew_leap_year(year) ? 13 : 12;
  if (month < 7) {
    for (std::int64_t m = 7; m <= last_month; ++m) jdn += gedcom_calendars::hebrew_month_days(year, m);
    for (std::int64_t m = 1; m < month; ++m) jdn += gedcom_calendars::hebrew_month_days(year, m);
  } else {
    // The bound ends the sum at the year's last month, so a larger month number adds no months
    // that the year lacks.
    for (std::int64_t m = 7; m < std::min(month, last_month + 1); ++m) jdn += gedcom_calendars::hebrew_month_days(year, m);
  }
  return jdn;
}

std::int64_t french_republican_to_julian_day(std::int64_t year, std::int64_t month, std::int64_t day) {
  // 1 Vendémiaire an I is 22 September 1792; the leap years III, VII and XI
  // as the calendar kept them, the rule continued every fourth year.
  constexpr std::int64_t kEpochJdn = 2375840;
  const std::int64_t leap_days_before = gedcom_calendars::fdiv(year, 4);  // years 3, 7, 11 ... before `year`
  // 1 VEND 4 gives 2375840 + 1095 + 1 = 2376936, which is 23 September 1795; the 1 is the leap day
  // of year III.
  return kEpochJdn + 365 * (year - 1) + leap_days_before + 30 * (month - 1) + day - 1;
}

std::optional<EscapedDateYear> calendar_escape_year(std::string_view text) {
  const std::size_t escape = text.find("@#D");
  if (escape == std::string_view::npos) return std::nullopt;
  // Only qualifiers may stand before the escape. After any other word the escape does not belong
  // to the first date, and the text counts as having none.
  for (std::string_view word : text::split_white_space(text.substr(0, escape)))
    if (!gedcom_calendars::is_qualifier_word(word)) return std::nullopt;
  const std::size_t close = text.find('@', escape + 3);
  if (close == std::string_view::npos) return std::nullopt;
  const auto calendar = gedcom_calendars::calendar_named(text.substr(escape + 3, close - escape - 3));
  if (!calendar) return std::nullopt;
  // The first date runs to the word that starts the second ("AND", "TO").
  std::vector<std::string_view> words;
  for (std::string_view word : text::split_white_space(text.substr(close + 1))) {
    const std::string upper = text::to_upper(word);
    if (upper == "AND" || upper == "TO" || word.starts_with("@#D") || word.starts_with('(')) break;
    words.push_back(word);
  }
  // An outer value with an empty year means that the escape was recognised but its date was not
  // read; callers can tell this from a text without an escape.
  return EscapedDateYear{gedcom_calendars::gregorian_year_of(*calendar, words)};
}

}  // namespace corvane
