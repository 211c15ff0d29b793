#include "model/year_span.hpp"

#include <algorithm>

#include "dates/custom.hpp"
#include "dates/display.hpp"
#include "dates/stored_form.hpp"

namespace corvane {

std::optional<std::pair<std::int32_t, std::int32_t>> vault_year_span(const FamilyTree& tree) {
  std::optional<std::pair<std::int32_t, std::int32_t>> span;
  // Plain years, plain full dates and years about, before or after, most of
  // a vault's, are read here as the built-in reader reads them, when it is
  // the one installed and the vault has no calendar of its own.
  const bool plain = date_year_hook() == &date_text_year && !current_custom_calendar();
  auto year_of = [&](const std::string& date) -> std::optional<std::int32_t> {
    if (plain && (is_plain_year(date) || is_plain_full_date(date)))
      return (date[0] - '0') * 1000 + (date[1] - '0') * 100 + (date[2] - '0') * 10 + (date[3] - '0');
    if (plain && is_plain_qualified_year(date))
      return (date[4] - '0') * 1000 + (date[5] - '0') * 100 + (date[6] - '0') * 10 + (date[7] - '0');
    return date_year(date);
  };
  auto take = [&](const std::optional<std::string>& date) {
    if (!date) return;
    const std::optional<std::int32_t> year = year_of(*date);
    if (!year) return;
    if (!span) span.emplace(*year, *year);
    span->first = std::min(span->first, *year);
    span->second = std::max(span->second, *year);
  };
  for (const auto& [id, person] : tree.persons) {
    if (person.research) continue;
    if (person.birth) take(person.birth->date);
    if (person.death) take(person.death->date);
    for (const Event& e : person.events) take(e.date);
    for (const Attribute& a : person.attributes) take(a.date);
  }
  for (const auto& [id, family] : tree.families)
    for (const Event& e : family.events) take(e.date);
  return span;
}

}  // namespace corvane
