#pragma once
// Stored dates shown in the current language: display texts, year labels,
// life-span labels, report lines and the month and day of anniversaries.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvane {

// The first alternative of the locale text `date.<name>`, trimmed.
std::string date_qualifier_word(std::string_view name);
std::string display_imprecise_date(std::string_view text);
// Whether display_imprecise_date shows a trimmed date text as it stands,
// without reading it: a plain year or a plain numeric date.
bool date_shown_as_stored(std::string_view trimmed);

// Whether `text` is a stored date in the plain full form "YYYY-MM-DD" with
// a year from 1000 and a day that every month has: an exact date, which
// every reading shows as it stands.
bool is_plain_full_date(std::string_view text);
// Whether `text` is a plain year of four digits from 1000: an exact date of
// no month, shown as it stands.
bool is_plain_year(std::string_view text);
// Whether `text` is "ABT", "BEF" or "AFT", one space and a plain year: a
// year about, before or after, of no month, which every reading reads alike.
bool is_plain_qualified_year(std::string_view text);
std::optional<std::string> date_year_label(std::string_view text);
std::string life_span_label(const std::optional<std::string>& birth,
                            const std::optional<std::string>& death);
// The year of a date text and the place text, for report lines.
std::optional<std::string> year_place_text(const std::optional<std::string>& date,
                                           const std::optional<std::string>& place);
// "b. {y}" / "d. {y}" in the current language.
std::string life_born_text(std::string_view y);
std::string life_died_text(std::string_view y);

struct DateMonthDay {
  std::uint8_t month = 0;
  std::uint8_t day = 0;
  bool operator==(const DateMonthDay&) const = default;
};
std::optional<DateMonthDay> date_month_day(std::string_view text);
std::optional<DateMonthDay> date_month_day_if_unqualified(std::string_view text);
std::optional<std::uint8_t> date_month(std::string_view text);
// What the three above give, from one reading of the text.
struct DateMonthReading {
  std::optional<std::uint8_t> month;
  std::optional<DateMonthDay> month_day;
  std::optional<DateMonthDay> unqualified_month_day;
};
DateMonthReading date_month_reading(std::string_view text);
// Year of today's date (UTC); a clock before 1970 counts as 1970-01-01.
std::int32_t current_year();
// The same for a given count of seconds since 1970 (clock injected).
std::int32_t year_of_unix_seconds(std::int64_t seconds);

// The person and event helpers work on any record with `birth`/`death`
// (optional events) and events with an optional `date` and an optional
// `place` holding `text`, so that this module stays below the family graph.

template <class Event>
std::optional<std::string> event_year_place_text(const Event& event) {
  std::optional<std::string> place;
  if (event.place) place = event.place->text;
  return year_place_text(event.date, place);
}

template <class Person>
std::string person_life_span_label(const Person& person) {
  std::optional<std::string> birth;
  std::optional<std::string> death;
  if (person.birth && person.birth->date) birth = date_year_label(*person.birth->date);
  if (person.death && person.death->date) death = date_year_label(*person.death->date);
  return life_span_label(birth, death);
}

template <class Person>
std::vector<std::string> person_life_lines(const Person& person) {
  std::vector<std::string> out;
  if (person.birth) {
    if (auto t = event_year_place_text(*person.birth)) out.push_back(life_born_text(*t));
  }
  if (person.death) {
    if (auto t = event_year_place_text(*person.death)) out.push_back(life_died_text(*t));
  }
  return out;
}

}  // namespace corvane
