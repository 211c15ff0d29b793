// corvane-vault-tool dashboard <vault>: what the window derives from a vault,
// one line each: the people rows in list order (id, name, sort name, search
// text quoted), the counts, the span of years, the founder, the anniversaries
// day by day and the cited-by list of each source.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "gui/state/derived.hpp"
#include "gui/state/derived_dashboard.hpp"
#include "load/vault_load.hpp"
#include "text.hpp"

namespace corvane::bench {

namespace {

std::string_view kind_word(ui::AnniversaryKind kind) {
  switch (kind) {
    case ui::AnniversaryKind::Birth: return "birth";
    case ui::AnniversaryKind::Death: return "death";
    case ui::AnniversaryKind::Marriage: return "marriage";
  }
  return "";
}

}  // namespace

int dashboard_command(const char* vault_path) {
  const std::filesystem::path vault(vault_path);
  auto tree = read_family_tree(vault);
  if (!tree) {
    fmt::print(stderr, "{}\n", tree.error().display());
    return 1;
  }
  for (const ui::PersonListRow& row : ui::people_list_rows(tree->persons))
    fmt::print("person\t{}\t{}\t{}\t{}\n", row.id, row.display_name, row.sort_name, text::debug_quoted(row.search_text));

  const ui::VaultDashboard dashboard = ui::compute_vault_dashboard(*tree, vault_path);
  fmt::print("persons\t{}\n", dashboard.person_count);
  fmt::print("families\t{}\n", dashboard.family_count);
  fmt::print("only_research\t{}\n", dashboard.only_research_persons ? "yes" : "no");
  if (dashboard.year_span)
    fmt::print("span\t{}\t{}\n", dashboard.year_span->first, dashboard.year_span->second);
  else
    fmt::print("span\tnone\n");
  if (dashboard.founder)
    fmt::print("founder\t{}\t{}\n", dashboard.founder->id, dashboard.founder->name.value_or("-"));
  else
    fmt::print("founder\tnone\n");
  for (const auto& [day, entries] : dashboard.anniversaries.by_day)
    for (const ui::AnniversaryEntry& entry : entries)
      fmt::print("anniversary\t{:02}-{:02}\t{}\t{}\t{}\t{}\n", day.month, day.day, kind_word(entry.kind),
                 entry.person_id, entry.year ? fmt::to_string(*entry.year) : "-", entry.partner_id.value_or("-"));
  std::vector<const std::string*> sources;
  for (const auto& [key, list] : dashboard.cited_by) sources.push_back(&key);
  std::sort(sources.begin(), sources.end(), [](const auto* a, const auto* b) { return *a < *b; });
  for (const std::string* key : sources) {
    std::string line = "cited_by\t" + *key;
    for (const ui::CitedByEntry& entry : dashboard.cited_by.find(*key)->second)
      line += fmt::format("\t{} {}", entry.person_id, entry.name);
    fmt::print("{}\n", line);
  }
  return 0;
}

}  // namespace corvane::bench
