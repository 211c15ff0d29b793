#include "model/year_span.hpp"

#include <algorithm>

#include "dates/stored_form.hpp"

namespace corvane {

namespace {

std::optional<std::pair<std::int32_t, std::int32_t>> year_span_of(const FamilyTree& tree, bool births_and_deaths) {
  std::optional<std::pair<std::int32_t, std::int32_t>> span;
  auto take = [&](const std::optional<std::string>& date) {
    if (!date) return;
    if (const std::optional<std::int32_t> year = date_year(*date)) widen_year_span(span, *year);
  };
  for (const auto& [id, person] : tree.persons) {
    if (person.research) continue;
    if (births_and_deaths && person.birth) take(person.birth->date);
    if (births_and_deaths && person.death) take(person.death->date);
    for (const Event& e : person.events) take(e.date);
    for (const Attribute& a : person.attributes) take(a.date);
  }
  for (const auto& [id, family] : tree.families)
    for (const Event& e : family.events) take(e.date);
  return span;
}

}  // namespace

std::optional<std::pair<std::int32_t, std::int32_t>> vault_year_span(const FamilyTree& tree) {
  return year_span_of(tree, true);
}

std::optional<std::pair<std::int32_t, std::int32_t>> vault_year_span_besides_births_and_deaths(const FamilyTree& tree) {
  return year_span_of(tree, false);
}

void widen_year_span(std::optional<std::pair<std::int32_t, std::int32_t>>& span, std::int32_t year) {
  if (!span) span.emplace(year, year);
  span->first = std::min(span->first, year);
  span->second = std::max(span->second, year);
}

}  // namespace corvane
