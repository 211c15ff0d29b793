// corvane-vault-tool audit <vault>: the quality audit of a vault with its
// place index, one line per finding and a total line; exit 1 when a finding
// is an error, and, as every command, when the vault cannot be read.
#include <algorithm>
#include <filesystem>

#include <fmt/format.h>

#include "load/vault_load.hpp"
#include "places/gazetteer.hpp"
#include "quality/audit.hpp"

int run_audit_command(const char* vault_path) {
  using namespace corvane;
  const std::filesystem::path vault(vault_path);
  auto tree = read_family_tree(vault);
  if (!tree) {
    fmt::print(stderr, "{}\n", tree.error().display());
    return 1;
  }
  const Gazetteer places = load_place_index(vault);
  const std::vector<Issue> issues = run_quality_audit(*tree, places);
  for (const Issue& issue : issues) fmt::print("{}\n", format_issue_line(issue));
  fmt::print("{}\n", format_issue_total_line(issues));
  const bool any_error =
      std::any_of(issues.begin(), issues.end(), [](const Issue& i) { return i.severity == Severity::Error; });
  return any_error ? 1 : 0;
}
