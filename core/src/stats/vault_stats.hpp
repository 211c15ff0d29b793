#pragma once
// Summary figures of a loaded vault: counts, the split by sex, dated persons,
// the mean lifespan, births per decade, the most frequent surnames and
// birthplaces and the span of years. One pass over the persons; read-only.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/records.hpp"

namespace corvane {

struct Stats {
  std::uint64_t persons = 0;                 // persons not flagged research
  std::uint64_t families = 0;                // every family
  std::array<std::uint64_t, 3> sex{};        // by Sex value: male, female, unknown
  std::uint64_t with_birth = 0;              // with a readable birth year
  std::uint64_t with_death = 0;              // with a readable death year
  // Mean of death - birth over persons with both and death not earlier.
  // Summed in 64 bits and kept as a double: a 32-bit float loses whole
  // years once the sum passes 2^24.
  std::optional<double> mean_lifespan;
  std::vector<std::pair<std::int32_t, std::uint64_t>> births_per_decade;  // ascending decade
  std::vector<std::pair<std::string, std::uint64_t>> top_surnames;        // at most 8
  std::vector<std::pair<std::string, std::uint64_t>> top_birthplaces;     // at most 8
  std::optional<std::pair<std::int32_t, std::int32_t>> year_range;        // (min, max)
  bool operator==(const Stats&) const = default;
};

inline constexpr std::size_t kStatsTopCount = 8;

Stats compute_vault_stats(const FamilyTree& tree);

// The decade of a year, rounded towards minus infinity: 1899 -> 1890,
// -5 -> -10. Saturates at the lowest decade for the smallest years.
std::int32_t decade_of(std::int32_t year);

}  // namespace corvane
