// validate and stats: the two read-only commands.
#include <algorithm>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "cli.hpp"
#include "places/gazetteer.hpp"
#include "quality/audit.hpp"
#include "stats/vault_stats.hpp"

namespace corvane::cli {

// The result is the program's exit status: one finding of severity Error makes it 1, while
// warnings alone, or no findings, give 0.
int cli_validate(const FamilyTree& tree, const std::filesystem::path& vault) {
  const Gazetteer places = load_place_index(vault);
  const std::vector<Issue> issues = run_quality_audit(tree, places);
  for (const Issue& issue : issues) fmt::print("{}\n", format_issue_line(issue));
  // Printed even when there are no findings, so an empty vault still gives "0 issues (0 errors, 0
  // warnings)".
  fmt::print("{}\n", format_issue_total_line(issues));
  const bool any_error =
      std::any_of(issues.begin(), issues.end(), [](const Issue& i) { return i.severity == Severity::Error; });
  return any_error ? 1 : 0;
}

void cli_stats(const FamilyTree& tree) {
  const Stats stats = compute_vault_stats(tree);
  fmt::print("persons:      {}\n", stats.persons);
  fmt::print("families:     {}\n", stats.families);
  fmt::print("with birth:   {}\n", stats.with_birth);
  fmt::print("with death:   {}\n", stats.with_death);
  // The mean and the year range are optional: without a value the line is left out, not printed as
  // 0, so a vault without persons shows just the four counts above.
  if (stats.mean_lifespan) fmt::print("mean lifespan: {:.1f} years\n", *stats.mean_lifespan);
  if (stats.year_range) fmt::print("year range:   {}–{}\n", stats.year_range->first, stats.year_range->second);
  // Nothing is sorted or cut here; order and number of lines are those of top_surnames.
  for (const auto& [key, count] : stats.top_surnames) fmt::print("surname:      {} ×{}\n", key, count);
}

}  // namespace corvane::cli
