/*
 * Writes stored dates as GEDCOM DATE values, prepares GEDCOM values for the stored-form reader,
 * and formats Unix time as an ISO date. On the way out gedcom_date_value parses the text,
 * gedcom_date_of puts the keywords in place and gedcom_date_part writes each single date. On the
 * way in gedcom_date_with_full_years only pads short years. Text that does not fit is handed back
 * rather than refused.
 */
#include "dates/gedcom_value.hpp"

#include <array>
#include <chrono>
#include <vector>

#include <fmt/format.h>

#include "text.hpp"

namespace corvane {
namespace {

constexpr std::array<std::string_view, 12> kMonths{"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                   "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

struct Civil {
  std::int64_t year;
  unsigned month;
  unsigned day;
};

// Days since 1970-01-01 to a proleptic Gregorian date.
Civil civil_from_days(std::int64_t z) {
  // The shift makes day 0 the first of March of year 0. With years starting in March the leap day
  // comes last, so month lengths follow one formula; an era is 400 years or 146097 days.
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t y = yoe + era * 400;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const auto d = static_cast<unsigned>(doy - (153 * mp + 2) / 5 + 1);
  // `mp` counts months from March, so 10 and 11 are January and February of the next civil year.
  // Day 0 of 1970 gives year 1969, doy 306 and mp 10, hence 1 January 1970.
  const auto m = static_cast<unsigned>(mp < 10 ? mp + 3 : mp - 9);
  return Civil{y + (m <= 2 ? 1 : 0), m, d};
}

bool is_gedcom_month(std::string_view word) {
  for (std::string_view m : kMonths)
    if (text::to_lower(word) == text::to_lower(m)) return true;
  return false;
}

bool is_gedcom_date_keyword(std::string_view word) {
  for (std::string_view k : {"ABT", "BEF", "AFT", "EST", "CAL", "FROM", "TO", "BET", "AND"})
    if (text::to_lower(word) == text::to_lower(k)) return true;
  return false;
}

}  // namespace

// Goes word by word and gives up, returning the input unchanged, at the first word that does not
// fit. In "5 MAR 850" the 5 stands before a month and stays, while 850 ends the date and becomes
// 0850.
std::string gedcom_date_with_full_years(std::string_view value) {
  const std::vector<std::string_view> words = text::split_white_space(value);
  if (words.empty()) return std::string(value);
  std::string out;
  bool padded = false;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string_view w = words[i];
    if (!out.empty()) out.push_back(' ');
    if (is_gedcom_date_keyword(w) || is_gedcom_month(w)) {
      out.append(w);
      continue;
    }
    if (w.size() > 4 || !text::all_ascii_digits(w) || w.find_first_not_of('0') == std::string_view::npos)
      return std::string(value);
    // A number before a month is its day; any other is a year, which ends
    // its date: a year beside a number ("31 4 1850", "BEF 31 484") is no
    // date, and the text is kept as it was written.
    const bool day = i + 1 < words.size() && is_gedcom_month(words[i + 1]);
    if (!day) {
      const bool ends = i + 1 == words.size() || is_gedcom_date_keyword(words[i + 1]);
      const bool opens = i == 0 || is_gedcom_date_keyword(words[i - 1]) || is_gedcom_month(words[i - 1]);
      if (!ends || !opens) return std::string(value);
    }
    if (day || w.size() == 4) {
      out.append(w);
      continue;
    }
    out.append(4 - w.size(), '0');
    out.append(w);
    padded = true;
  }
  // Only a padded value has its white space reduced to single spaces; otherwise the input comes
  // back exactly.
  return padded ? out : std::string(value);
}

std::string gedcom_date_part(std::string_view s) {
  const auto p = parse_partial_date(s);
  // Years below 1000 are held zero-padded ("0850-03-05"), which is no
  // GEDCOM date: they go out with their plain number ("5 MAR 850").
  if (!p || p->year < 1 || p->year > 9999) return std::string(s);
  if (!p->month) return fmt::format("{}", p->year);
  // The index requires a month from 1 to 12.
  const auto month = kMonths[*p->month - 1];
  if (!p->day) return fmt::format("{} {}", month, p->year);
  return fmt::format("{} {} {}", *p->day, month, p->year);
}

std::string gedcom_date_of(const ImpreciseDate& d) {
  using Kind = ImpreciseDate::Kind;
  const std::string a = gedcom_date_part(d.first);
  // There is no default label, so a compiler that checks switches can report a newly added kind.
  switch (d.kind) {
    case Kind::Exact: return a;
    case Kind::About: return "ABT " + a;
    case Kind::Estimated: return "EST " + a;
    case Kind::Calculated: return "CAL " + a;
    case Kind::Before: return "BEF " + a;
    case Kind::After: return "AFT " + a;
    case Kind::Between: return fmt::format("BET {} AND {}", a, gedcom_date_part(d.second));
    case Kind::FromTo: return fmt::format("FROM {} TO {}", a, gedcom_date_part(d.second));
    case Kind::From: return "FROM " + a;
    case Kind::To: return "TO " + a;
    case Kind::Text: return d.first;
  }
  return d.first;
}

std::string gedcom_date_value(std::string_view input) {
  const std::string_view trimmed = text::trim(input);
  const ImpreciseDate d = parse_imprecise_date(trimmed);
  if (d.is_text()) return std::string(trimmed);
  return gedcom_date_of(d);
}

std::string iso_date_of_unix_seconds(std::int64_t seconds) {
  // Times before 1970 are held at 1970-01-01, and the part of a day left over is dropped: 86399 is
  // still 1970-01-01, 86400 is 1970-01-02.
  const std::int64_t days = seconds < 0 ? 0 : seconds / 86400;
  const Civil c = civil_from_days(days);
  return fmt::format("{:04}-{:02}-{:02}", c.year, c.month, c.day);
}

std::string today_iso_date() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return iso_date_of_unix_seconds(std::chrono::duration_cast<std::chrono::seconds>(now).count());
}

}  // namespace corvane
