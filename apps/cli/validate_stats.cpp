// validate and stats: the two read-only commands.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "cli.hpp"
#include "places/gazetteer.hpp"
#include "quality/audit.hpp"

namespace corvane::cli {

int cli_validate(const FamilyTree& tree, const std::filesystem::path& vault) {
  const Gazetteer places = load_place_index(vault);
  const std::vector<Issue> issues = run_quality_audit(tree, places);
  for (const Issue& issue : issues) fmt::print("{}\n", format_issue_line(issue));
  fmt::print("{}\n", format_issue_total_line(issues));
  const bool any_error =
      std::any_of(issues.begin(), issues.end(), [](const Issue& i) { return i.severity == Severity::Error; });
  return any_error ? 1 : 0;
}

void cli_stats(const FamilyTree& tree) {
  std::uint64_t persons = 0, with_birth = 0, with_death = 0;
  // 64-bit: a few lifespans of hostile years would overflow a 32-bit sum.
  std::int64_t lifespan_sum = 0;
  std::uint64_t lifespans = 0;
  std::int64_t min_year = std::numeric_limits<std::int64_t>::max();
  std::int64_t max_year = std::numeric_limits<std::int64_t>::min();
  std::map<std::string, std::uint64_t> surnames;

  for (const auto& [id, person] : tree.persons) {
    if (person.research) continue;
    ++persons;
    // Both go through the process-wide year reader.
    const auto born = person.birth_year();
    const auto died = person.death_year();
    if (born) ++with_birth;
    if (died) ++with_death;
    if (born && died && *died >= *born) {
      lifespan_sum += std::int64_t{*died} - *born;
      ++lifespans;
    }
    for (const auto& year : {born, died}) {
      if (!year) continue;
      min_year = std::min<std::int64_t>(min_year, *year);
      max_year = std::max<std::int64_t>(max_year, *year);
    }
    if (auto key = person.name.surname_or_maiden()) ++surnames[std::move(*key)];
  }

  std::vector<std::pair<std::string, std::uint64_t>> top(surnames.begin(), surnames.end());
  // The map walks keys in byte order, so a stable sort by count keeps that
  // order among equal counts.
  std::stable_sort(top.begin(), top.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  if (top.size() > 8) top.resize(8);

  fmt::print("persons:      {}\n", persons);
  fmt::print("families:     {}\n", tree.families.size());
  fmt::print("with birth:   {}\n", with_birth);
  fmt::print("with death:   {}\n", with_death);
  if (lifespans > 0)
    fmt::print("mean lifespan: {:.1f} years\n", static_cast<double>(lifespan_sum) / static_cast<double>(lifespans));
  if (min_year <= max_year) fmt::print("year range:   {}–{}\n", min_year, max_year);
  for (const auto& [key, count] : top) fmt::print("surname:      {} ×{}\n", key, count);
}

}  // namespace corvane::cli
