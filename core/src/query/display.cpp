/*
 * Derives what views show and search about a person: the name, the search text and the age at
 * death. The functions only read the person; years come through the caller's date function, while
 * month and day are read here with date_month_day.
 */
#include "query/display.hpp"

#include <limits>

#include "dates/display.hpp"
#include "dates/person_search_text.hpp"
#include "i18n/locale.hpp"
#include "model/labels.hpp"
#include "text.hpp"

namespace corvane {

std::string person_display_name(const Person& person) {
  std::string name = format_person_name_global(person);
  if (!name.empty()) return name;
  return lookup_text("names.unnamed");
}

std::string person_search_text(const Person& person, std::string_view name) {
  // Taken by reference because the returned view points into the event's own date text.
  auto date_of = [](const OptionalEvent& event) -> std::string_view {
    return event && event->date ? std::string_view(*event->date) : std::string_view();
  };
  auto text_of = [](OptionalTextRef value) -> std::string_view {
    return value ? std::string_view(*value) : std::string_view();
  };
  const std::string_view birth_date = date_of(person.birth);
  const std::string_view birth_place =
      person.birth && person.birth->place ? std::string_view(person.birth->place->text) : std::string_view();
  const std::string_view used[] = {name, birth_date, birth_place};
  const std::string_view dates[] = {birth_date, date_of(person.death)};
  const PersonName& n = person.name;
  const std::string_view trimmed[] = {text_of(n.given),    text_of(n.surname),  text_of(n.maiden),
                                      text_of(n.full),     text_of(n.nickname), text_of(n.surname_prefix)};
  // The four arguments select the function from dates/person_search_text.hpp, not this one.
  // Missing texts arrive there as empty views.
  return person_search_text(used, dates, trimmed, birth_date);
}

std::optional<std::int32_t> lifespan_years(const Person& person, const DateYearFunction& date_year) {
  if (!person.birth || !person.birth->date || !person.death || !person.death->date) return std::nullopt;
  const std::string& born = *person.birth->date;
  const std::string& died = *person.death->date;
  auto birth_year = date_year(born);
  if (!birth_year) return std::nullopt;
  auto death_year = date_year(died);
  if (!death_year) return std::nullopt;
  // In 64 bits the difference of two 32-bit years cannot overflow; a result
  // outside 32 bits is no lifespan.
  std::int64_t years = std::int64_t{*death_year} - std::int64_t{*birth_year};
  auto b = date_month_day(text::trim(born));
  auto d = date_month_day(text::trim(died));
  // Born on 10 June 1850 and died on 1 March 1920, the count is 70 less 1, so 69. If either date
  // lacks a month and day, the plain difference stands.
  if (b && d && (d->month < b->month || (d->month == b->month && d->day < b->day))) --years;
  // The check follows the decrement, so a death earlier in the birth year gives -1 and thus no
  // lifespan.
  if (years < 0 || years > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  return static_cast<std::int32_t>(years);
}

}  // namespace corvane
