// report <id> <person> <out>: one printable PDF report of one person.
#include <string>
#include <vector>

#include <fmt/format.h>

#include "cli.hpp"
#include "files.hpp"
#include "model/labels.hpp"
#include "reports/report_entry.hpp"

namespace corvane::cli {

namespace {

const ReportKindEntry* report_row(std::string_view id) {
  for (const ReportKindEntry& row : report_kind_entries())
    if (row.id == id) return &row;
  return nullptr;
}

// The person's id: the argument itself when it is one, "@I1@" for "I1" as
// the vault tool takes it, else the one person whose display name equals it
// exactly.
std::expected<std::string, std::string> choose_person(const FamilyTree& tree, std::string_view person) {
  if (tree.persons.contains(std::string(person))) return std::string(person);
  if (std::string xref = fmt::format("@{}@", person); !person.empty() && tree.persons.contains(xref)) return xref;
  std::vector<const std::string*> matches;
  // A nameless person's display name is empty: an empty argument names no one.
  if (!person.empty())
    for (const auto& [id, p] : tree.persons)
      if (format_person_name_global(p) == person) matches.push_back(&id);
  if (matches.empty()) return std::unexpected(fmt::format("no such person: {}", person));
  if (matches.size() > 1) return std::unexpected(fmt::format("\"{}\" is ambiguous — use the @xref@", person));
  return *matches.front();
}

}  // namespace

std::optional<std::string> cli_report(const SharedTree& tree, std::string_view id, std::string_view person,
                                      std::string_view out) {
  const ReportKindEntry* row = report_row(id);
  if (!row) return fmt::format("unknown report id: {} (see usage)", id);
  // Chosen in the whole tree, so a person the view hides can still be named.
  auto chosen = choose_person(*tree, person);
  if (!chosen) return chosen.error();
  const SharedTree view = cli_load_config_privacy(tree);
  auto document = row->render(*view, *chosen);
  if (!document) return document.error().message;
  if (document->empty()) return fmt::format("nothing to render for {}", *chosen);
  if (auto written = write_out_file(std::filesystem::path(out), *document); !written)
    return written.error().message;
  print_outcome(out, fmt::format("wrote {} ({} for {})", out, id, *chosen));
  return std::nullopt;
}

}  // namespace corvane::cli
