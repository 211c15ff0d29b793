// corvane-vault-tool query <vault> <preset-id | saved name>: the CSV text of
// the query's result on stdout, byte for byte as the program exports it.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "dates/stored_form.hpp"
#include "gap_rules/gap_rules.hpp"
#include "load/vault_load.hpp"
#include "places/gazetteer.hpp"
#include "query/csv.hpp"
#include "query/eval_run.hpp"
#include "query/presets.hpp"
#include "query/store.hpp"

namespace corvane::bench {

int run_query_command(const std::filesystem::path& vault, std::string_view name) {
  // A preset id first, then a name of the vault's saved queries (the first
  // entry of that name, as the file lists them).
  std::optional<SavedQuery> query;
  if (const QueryPresetEntry* preset = find_query_preset(name)) {
    query = preset->build();
  } else {
    for (NamedQuery& entry : load_saved_queries(vault))
      if (entry.name == name) {
        query = std::move(entry.query);
        break;
      }
  }
  if (!query) {
    fmt::print(stderr, "no preset or saved query named \"{}\"\n", name);
    return 1;
  }
  auto tree = read_family_tree(vault);
  if (!tree) {
    fmt::print(stderr, "{}\n", tree.error().display());
    return 1;
  }
  const Gazetteer places = load_place_index(vault);
  const GapRules rules = load_gap_rules(vault);
  const DateYearFunction year = [](std::string_view t) { return date_year(t); };
  const std::string csv = query_result_csv(run_saved_query(*tree, places, rules.rules, *query, year));
  if (std::fwrite(csv.data(), 1, csv.size(), stdout) != csv.size() || std::fflush(stdout) != 0) return 1;
  return 0;
}

}  // namespace corvane::bench
