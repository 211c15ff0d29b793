/*
 * Finds the first and last year of a lineage in two stages. The focus person alone fixes the first
 * year, and without one there is no span. Then the entries within the chosen generations can only
 * push the last year later.
 */
#include "gui/views/map/tempo/lineage.hpp"

#include <algorithm>
#include <vector>

#include "dates/stored_form.hpp"

namespace corvane::ui {

namespace {

// The years of a person's dated facts, in no order.
std::vector<std::int32_t> lineage_fact_years(const Person& person) {
  std::vector<std::int32_t> years;
  auto take = [&](const std::optional<std::string>& date) {
    if (!date) return;
    // A date that yields no year is skipped, just like a missing one.
    if (const std::optional<std::int32_t> y = date_year(*date)) years.push_back(*y);
  };
  if (person.birth) take(person.birth->date);
  if (person.death) take(person.death->date);
  for (const Event& e : person.events) take(e.date);
  for (const Attribute& a : person.attributes) take(a.date);
  return years;
}

std::optional<std::int32_t> lineage_death_year(const Person& person) {
  // No year here means no cut: all of the person's facts then count.
  if (!person.death || !person.death->date) return std::nullopt;
  return date_year(*person.death->date);
}

}  // namespace

std::optional<std::pair<std::int32_t, std::int32_t>> lineage_year_span(const FamilyTree& tree,
                                                                        std::span<const RelativeEntry> lineage,
                                                                        bool afterlife, bool without_legacy,
                                                                        std::uint8_t generations) {
  if (lineage.empty()) return std::nullopt;
  const auto focus = tree.persons.find(lineage.front().id);
  if (focus == tree.persons.end()) return std::nullopt;
  // The focus person's year: the birth year, else the earliest dated fact.
  std::optional<std::int32_t> first;
  if (focus->second.birth && focus->second.birth->date) first = date_year(*focus->second.birth->date);
  if (!first) {
    const std::vector<std::int32_t> years = lineage_fact_years(focus->second);
    if (!years.empty()) first = *std::min_element(years.begin(), years.end());
  }
  if (!first) return std::nullopt;
  // Starting at the first year keeps the span from running backwards when no later fact is found.
  std::int32_t last = *first;
  for (const RelativeEntry& entry : lineage) {
    // The generation limit applies only below 3: a limit of 2 skips generation 3, while a limit of
    // 3 skips nobody. Without the legacy part the limit is ignored and generation 0 alone stays.
    if (without_legacy ? entry.generation != 0 : generations < 3 && entry.generation > generations) continue;
    const auto it = tree.persons.find(entry.id);
    if (it == tree.persons.end()) continue;
    const std::optional<std::int32_t> death = afterlife ? std::nullopt : lineage_death_year(it->second);
    // With a death in 1900, a fact of 1890 counts and one of 1910 does not.
    for (std::int32_t y : lineage_fact_years(it->second))
      if (!death || y <= *death) last = std::max(last, y);
  }
  return std::pair{*first, last};
}

}  // namespace corvane::ui
