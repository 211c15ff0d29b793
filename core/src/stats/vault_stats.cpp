/*
 * Computes the summary figures of a family tree in one pass over its persons, followed by a short
 * closing step. During the pass it counts into local maps keyed by views of the tree's own text,
 * which avoids a copy per person. The closing step turns them into sorted lists with strings of
 * their own, so the returned Stats does not depend on the tree. Optional figures stay empty when
 * nothing contributed to them.
 */
#include "stats/vault_stats.hpp"

#include <algorithm>
#include <limits>
#include <string_view>
#include <unordered_map>

#include "text.hpp"

namespace corvane {
namespace {

using TextCounts = std::unordered_map<std::string_view, std::uint64_t>;

// Count descending, then text in byte order; the first kStatsTopCount.
std::vector<std::pair<std::string, std::uint64_t>> top_of(const TextCounts& counts) {
  // The map's keys are distinct, so the comparison never ties and the result does not depend on
  // the order of the hash map.
  std::vector<std::pair<std::string_view, std::uint64_t>> rows(counts.begin(), counts.end());
  auto before = [](const auto& a, const auto& b) {
    if (a.second != b.second) return a.second > b.second;
    return a.first < b.first;
  };
  const std::size_t keep = std::min(rows.size(), kStatsTopCount);
  // Only the leading rows need sorting; keep is capped by the number of rows, so short or empty
  // input is fine.
  std::partial_sort(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(keep), rows.end(), before);
  std::vector<std::pair<std::string, std::uint64_t>> out;
  out.reserve(keep);
  for (std::size_t i = 0; i < keep; ++i) out.emplace_back(std::string(rows[i].first), rows[i].second);
  return out;
}

// The trimmed text when it is not empty after trimming.
std::optional<std::string_view> non_blank(OptionalTextRef s) {
  // The returned view still points into the caller's text.
  if (!s) return std::nullopt;
  std::string_view t = text::trim(*s);
  if (t.empty()) return std::nullopt;
  return t;
}

}  // namespace

std::int32_t decade_of(std::int32_t year) {
  // Floor division in 64 bits: -5 -> -10, and the smallest year's decade
  // (-2147483650) saturates to the lowest 32-bit value.
  const std::int64_t y = year;
  // Adding 9 before dividing rounds the magnitude up: -5 gives (5 + 9) / 10 = 1 and so -10, while
  // -10 gives 19 / 10 = 1 and stays -10. For 1899 the plain division gives 189, then 1890.
  const std::int64_t floor_tenth = y >= 0 ? y / 10 : -((-y + 9) / 10);
  return static_cast<std::int32_t>(std::max<std::int64_t>(floor_tenth * 10, std::numeric_limits<std::int32_t>::min()));
}

Stats compute_vault_stats(const FamilyTree& tree) {
  Stats stats;
  stats.families = tree.families.size();

  // Lifespans are d - b with d >= b, below 2^32 each; a 64-bit sum of them
  // cannot overflow for any vault that fits in memory.
  std::uint64_t lifespan_sum = 0;
  std::uint64_t lifespan_count = 0;
  std::unordered_map<std::int32_t, std::uint64_t> decades;
  TextCounts surnames;
  TextCounts birthplaces;
  // The bounds start crossed over, so the first year seen sets both, and bounds still crossed at
  // the end mean that no year was seen.
  std::int32_t min_year = std::numeric_limits<std::int32_t>::max();
  std::int32_t max_year = std::numeric_limits<std::int32_t>::min();
  auto see_year = [&](std::int32_t y) {
    min_year = std::min(min_year, y);
    max_year = std::max(max_year, y);
  };

  for (const auto& [id, person] : tree.persons) {
    // Persons flagged research stay out of every figure below, not just out of the head count.
    if (person.research) continue;
    ++stats.persons;
    const auto sex = static_cast<std::size_t>(person.sex);
    // A sex value beyond the array is counted as unknown, in slot 2.
    ++stats.sex[sex < stats.sex.size() ? sex : 2];

    const std::optional<std::int32_t> born = person.birth_year();
    const std::optional<std::int32_t> died = person.death_year();
    if (born) ++stats.with_birth;
    if (died) ++stats.with_death;

    if (born) {
      // A death before the birth, say 1850 against 1900, is left out of the mean only; both years
      // still count as dated and widen the year range.
      if (died && *died >= *born) {
        lifespan_sum += static_cast<std::uint64_t>(std::int64_t{*died} - std::int64_t{*born});
        ++lifespan_count;
      }
      ++decades[decade_of(*born)];
      see_year(*born);
      if (died) see_year(*died);
    } else if (died) {
      see_year(*died);
    }

    std::optional<std::string_view> surname = non_blank(person.name.surname);
    // The maiden name stands in only when the surname is missing or blank, so a person adds to one
    // surname at most.
    if (!surname) surname = non_blank(person.name.maiden);
    if (surname) ++surnames[*surname];

    if (person.birth && person.birth->place) {
      std::string_view place = text::trim(person.birth->place->text);
      if (!place.empty()) ++birthplaces[place];
    }
  }

  if (lifespan_count > 0)
    stats.mean_lifespan = static_cast<double>(lifespan_sum) / static_cast<double>(lifespan_count);

  stats.births_per_decade.assign(decades.begin(), decades.end());
  // Decades are unique keys, so the pairs sort by decade and the counts never decide.
  std::sort(stats.births_per_decade.begin(), stats.births_per_decade.end());

  stats.top_surnames = top_of(surnames);
  stats.top_birthplaces = top_of(birthplaces);

  if (max_year >= min_year) stats.year_range = std::pair{min_year, max_year};
  return stats;
}

}  // namespace corvane
