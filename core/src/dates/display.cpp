/*
 * Turns date texts into what the user reads, and into the year, month and day that other features
 * need. The plainest forms are recognised by their characters alone and skip the parser; the rest
 * go through parse_imprecise_date, whose kind selects the qualifier words from the locale texts.
 * Year labels cut each date down to its year and can then be joined into life spans. The month and
 * day functions share one reader, so their answers agree for the same text.
 */
#include "dates/display.hpp"

#include <algorithm>

#include <chrono>
#include <charconv>

#include <fmt/format.h>

#include "dates/historical.hpp"
#include "dates/gedcom_value.hpp"
#include "dates/imprecise_date.hpp"
#include "dates/stored_form.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "text.hpp"

namespace corvane {
namespace {

using Kind = ImpreciseDate::Kind;

// Covers the kinds that put one word before one date. The rest give an empty key, so callers deal
// with exact, free-text and two-date kinds before asking.
std::string_view one_date_key(Kind k) {
  switch (k) {
    case Kind::About: return "about";
    case Kind::Estimated: return "estimated";
    case Kind::Calculated: return "calculated";
    case Kind::Before: return "before";
    case Kind::After: return "after";
    case Kind::From: return "from";
    case Kind::To: return "to";
    default: return {};
  }
}

std::string year_text(std::int32_t y) { return fmt::format("{}", y); }

std::optional<DateMonthDay> resolved_month_day(std::string_view trimmed) {
  if (auto c = resolve_calendar_date(trimmed)) {
    // A month or day of 0, as in a date that names only a year, is dropped here, so a returned
    // pair has both parts in range.
    if (c->month >= 1 && c->month <= 12 && c->day >= 1 && c->day <= 31) return DateMonthDay{c->month, c->day};
  }
  return std::nullopt;
}

bool is_one_of_exact_like(Kind k) {
  return k == Kind::Exact || k == Kind::About || k == Kind::Estimated || k == Kind::Calculated;
}

}  // namespace

std::string date_qualifier_word(std::string_view name) {
  const std::string value = lookup_text(fmt::format("date.{}", name));
  // The view points into value, which therefore has to stay a named local until the result is
  // copied. Without a "|" find gives npos and the whole text is taken: "about|circa" and "about"
  // both give "about".
  const std::string_view v = value;
  return std::string(text::trim(v.substr(0, v.find('|'))));
}

bool is_plain_full_date(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
    if (text[i] < '0' || text[i] > '9') return false;
  const int month = (text[5] - '0') * 10 + (text[6] - '0');
  const int day = (text[8] - '0') * 10 + (text[9] - '0');
  // The limit of 28 spares a check of month lengths and leap years. It turns away real dates too:
  // "1850-01-31" is false here, though plain_numeric_date accepts it.
  return text[0] != '0' && month >= 1 && month <= 12 && day >= 1 && day <= 28;
}

bool is_plain_year(std::string_view text) {
  return text.size() == 4 && text[0] >= '1' && text[0] <= '9' &&
         std::all_of(text.begin() + 1, text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

namespace {

// "YYYY-MM-DD" with a year from 1000, a month and a day of the month's
// numbers at most: whether the day is the month's or not, the reading
// shows it as it stands.
bool plain_numeric_date(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-' || !is_plain_year(text.substr(0, 4))) return false;
  for (std::size_t i : {5u, 6u, 8u, 9u})
    if (text[i] < '0' || text[i] > '9') return false;
  const int month = (text[5] - '0') * 10 + (text[6] - '0');
  const int day = (text[8] - '0') * 10 + (text[9] - '0');
  return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

// The qualifier key of a stored "ABT 1850", "BEF 1850" or "AFT 1850" (the
// keyword in capitals, one space, a plain year), or none for anything else.
std::string_view plain_qualified_year_key(std::string_view text) {
  // Eight characters are the keyword, the space and four digits, so the length test must come
  // first to make the indexing valid. "abt 1850" and "ABT  1850" both give no key.
  if (text.size() != 8 || text[3] != ' ' || !is_plain_year(text.substr(4))) return {};
  const std::string_view word = text.substr(0, 3);
  if (word == "ABT") return "about";
  if (word == "BEF") return "before";
  if (word == "AFT") return "after";
  return {};
}

}  // namespace

bool is_plain_qualified_year(std::string_view text) { return !plain_qualified_year_key(text).empty(); }

bool date_shown_as_stored(std::string_view trimmed) { return is_plain_year(trimmed) || plain_numeric_date(trimmed); }

std::string display_imprecise_date(std::string_view input) {
  const std::string_view trimmed = text::trim(input);
  // Most stored dates: shown as they stand, without the reading below.
  if (date_shown_as_stored(trimmed)) return std::string(trimmed);
  // Most of the others: a year about, before or after, shown as the reading
  // below shows it.
  if (const std::string_view key = plain_qualified_year_key(trimmed); !key.empty())
    return fmt::format("{} {}", date_qualifier_word(key), trimmed.substr(4));
  const ImpreciseDate d = parse_imprecise_date(trimmed);
  // Exact and free text return the trimmed input and not d.first, so the user's own spelling
  // survives. The other kinds are rebuilt from a translated word and the date parts as parsed.
  switch (d.kind) {
    case Kind::Exact:
    case Kind::Text: return std::string(trimmed);
    case Kind::Between:
      return fmt::format("{} {} {} {}", date_qualifier_word("between"), d.first, date_qualifier_word("and"),
                         d.second);
    case Kind::FromTo:
      return fmt::format("{} {} {} {}", date_qualifier_word("from"), d.first, date_qualifier_word("to"), d.second);
    default: return fmt::format("{} {}", date_qualifier_word(one_date_key(d.kind)), d.first);
  }
}

std::optional<std::string> date_year_label(std::string_view input) {
  const std::string_view trimmed = text::trim(input);
  const ImpreciseDate d = parse_imprecise_date(trimmed);
  if (d.kind == Kind::Text) {
    // A text that fits no date form may still hold a year, and that year is then shown without a
    // qualifier.
    if (auto y = date_year(trimmed)) return year_text(*y);
    return std::nullopt;
  }
  const auto first = date_year(d.first);
  if (!first) return std::nullopt;
  if (d.has_two_dates()) {
    const auto second = date_year(d.second);
    // One missing year drops the whole label, since half a range would mislead. Two equal years
    // collapse to one, so a range within 1850 reads "1850" with no words around it.
    if (!second) return std::nullopt;
    if (*first == *second) return year_text(*first);
    const bool between = d.kind == Kind::Between;
    return fmt::format("{} {} {} {}", date_qualifier_word(between ? "between" : "from"), *first,
                       date_qualifier_word(between ? "and" : "to"), *second);
  }
  if (d.kind == Kind::Exact) return year_text(*first);
  return fmt::format("{} {}", date_qualifier_word(one_date_key(d.kind)), *first);
}

std::string life_born_text(std::string_view y) { return lookup_text_with_args("life.born", {{"y", std::string(y)}}); }

std::string life_died_text(std::string_view y) { return lookup_text_with_args("life.died", {{"y", std::string(y)}}); }

// Blank text counts as missing. Two values give "1850–1901", a single one gets the born or died
// wording of the current language, and with neither the result is an empty string, not a missing
// value.
std::string life_span_label(const std::optional<std::string>& birth, const std::optional<std::string>& death) {
  const std::string_view b = birth ? text::trim(*birth) : std::string_view{};
  const std::string_view d = death ? text::trim(*death) : std::string_view{};
  if (!b.empty() && !d.empty()) return fmt::format("{}\u2013{}", b, d);
  if (!b.empty()) return life_born_text(b);
  if (!d.empty()) return life_died_text(d);
  return {};
}

std::optional<std::string> year_place_text(const std::optional<std::string>& date,
                                           const std::optional<std::string>& place) {
  std::optional<std::int32_t> year;
  // A date without a readable year leaves year empty, so the result falls back to the place alone,
  // or to nothing when there is no place either.
  if (date) year = date_year(*date);
  if (year && place) return fmt::format("{} {}", *year, *place);
  if (year) return year_text(*year);
  if (place) return *place;
  return std::nullopt;
}

namespace {

// One reading of a trimmed text for the month and, when asked, the month
// and day.
DateMonthReading read_month_and_day(std::string_view trimmed, bool want_day) {
  DateMonthReading out;
  const ImpreciseDate d = parse_imprecise_date(trimmed);
  std::optional<PartialDate> p;
  // Only kinds that hold a single date near the stated one are split into parts. Before, After and
  // the ranges leave p empty, because their dates do not say when the event took place.
  if (d.kind == Kind::Exact || is_one_of_exact_like(d.kind)) p = parse_partial_date(d.first);
  const bool exact = d.kind == Kind::Exact;
  if (exact && p && p->month) out.month = *p->month;
  if (exact && p && p->month && p->day) out.month_day = DateMonthDay{*p->month, *p->day};
  // An exact date is finished here once it has what was asked for. A caller wanting just the month
  // thus avoids the calendar resolution below, which still runs for an exact date that has a month
  // but no day.
  if (out.month && (out.month_day || !want_day)) return out;
  const std::optional<DateMonthDay> resolved = resolved_month_day(trimmed);
  // For about, estimated and calculated dates the resolved calendar date goes before the parts as
  // written, which serve only when nothing resolves.
  if (!out.month) {
    if (resolved) out.month = resolved->month;
    else if (is_one_of_exact_like(d.kind) && p && p->month) out.month = *p->month;
  }
  // The written parts give a day only for years 1000 to 9999, while the month above has no such
  // limit. An unresolved "about" date in the year 950 can so yield a month and no month_day.
  if (want_day && !out.month_day) {
    if (resolved) out.month_day = resolved;
    else if (is_one_of_exact_like(d.kind) && p && p->month && p->day && p->year >= 1000 &&
             p->year <= 9999)
      out.month_day = DateMonthDay{*p->month, *p->day};
  }
  return out;
}

}  // namespace

DateMonthReading date_month_reading(std::string_view input) {
  const std::string_view trimmed = text::trim(input);
  DateMonthReading out = read_month_and_day(trimmed, true);
  // The same qualifier test as in date_month_day_if_unqualified, applied to the pair already
  // found, so both functions give the same answer without a second reading.
  if (!leading_qualifier_word(tokenize_date_text(trimmed)).qualifier) out.unqualified_month_day = out.month_day;
  return out;
}

std::optional<DateMonthDay> date_month_day(std::string_view input) {
  return read_month_and_day(text::trim(input), true).month_day;
}

std::optional<DateMonthDay> date_month_day_if_unqualified(std::string_view input) {
  // Tested before the reading, so a qualified date costs no parsing of its parts.
  if (leading_qualifier_word(tokenize_date_text(text::trim(input))).qualifier) return std::nullopt;
  return date_month_day(input);
}

std::optional<std::uint8_t> date_month(std::string_view input) { return read_month_and_day(text::trim(input), false).month; }

std::int32_t year_of_unix_seconds(std::int64_t seconds) {
  const std::string iso = iso_date_of_unix_seconds(seconds);
  // from_chars leaves y alone when it finds no number, which makes 1970 the fallback. Otherwise
  // the digits before the first dash count: "2024-05-01" gives 2024.
  std::int32_t y = 1970;
  std::from_chars(iso.data(), iso.data() + iso.find('-'), y);
  return y;
}

std::int32_t current_year() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return year_of_unix_seconds(std::chrono::duration_cast<std::chrono::seconds>(now).count());
}

}  // namespace corvane
