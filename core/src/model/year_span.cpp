#include "model/year_span.hpp"

#include <algorithm>

#include "dates/stored_form.hpp"

namespace corvane {

std::optional<std::pair<std::int32_t, std::int32_t>> vault_year_span(const FamilyTree& tree) {
  std::optional<std::pair<std::int32_t, std::int32_t>> span;
  auto take = [&](const std::optional<std::string>& date) {
    if (!date) return;
    const std::optional<std::int32_t> year = date_year(*date);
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
