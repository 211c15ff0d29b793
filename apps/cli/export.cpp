// export <out-file>: the privacy view of the vault as GEDCOM or a .gedz
// bundle, and the settings read that decides that view.
#include <string>
#include <vector>

#include <fmt/format.h>

#include "cli.hpp"
#include "config/app_config.hpp"
#include "config/settings_file.hpp"
#include "exporter/exporters.hpp"
#include "files.hpp"
#include "model/privacy.hpp"
#include "places/gazetteer.hpp"
#include "quality/audit_steps.hpp"
#include "quality/issue.hpp"

namespace corvane::cli {

SharedTree cli_load_config_privacy(SharedTree tree, std::size_t* placeholders) {
  // The windowed program's settings file; a broken one gives the defaults
  // and is copied to config.toml.bad once per run by the loader.
  const AppConfig config = load_app_config();
  const std::optional<std::int32_t> year = privacy_reference_year(effective_anonymize_living_on_export(config));
  if (placeholders) *placeholders = tree ? exported_placeholder_count(*tree, year) : 0;
  SharedTree view = build_privacy_view(std::move(tree), year);
  keep_until_exit(view);
  return view;
}

std::optional<std::string> cli_export(const SharedTree& tree, const std::filesystem::path& vault,
                                      std::string_view out, bool& incomplete) {
  const std::filesystem::path out_path(out);
  const ExporterEntry& row = exporter_for_output_file(out_path);
  std::size_t placeholders = 0;
  const SharedTree view = cli_load_config_privacy(tree, &placeholders);
  const Gazetteer places = load_place_index(vault);
  const ExportContext context = vault_export_context(*view, vault, &places);
  // The writers follow the out-file rule: a file is replaced in one rename
  // (a failure leaves an older file whole), a FIFO or device written into.
  if (auto written = row.write(*view, context, out_path); !written) return written.error().message;
  // A note that could not be read has no record to export: the file is
  // written without it, and the run says which ones and does not end as a
  // whole success.
  std::vector<Issue> left_out;
  quality_steps::check_unreadable_notes(*tree, left_out);
  for (const Issue& issue : left_out) fmt::print(stderr, "{}\n", format_issue_line(issue));
  std::string line = fmt::format("exported {} ({})", out, row.id);
  if (!left_out.empty()) line += fmt::format(" without {} note(s) that cannot be read", left_out.size());
  // After the count of unread notes a colon would read as if it listed them.
  const char* const lead = left_out.empty() ? ": " : "; ";
  if (placeholders == 1) line += fmt::format("{}1 living person written as a placeholder", lead);
  if (placeholders > 1) line += fmt::format("{}{} living persons written as placeholders", lead, placeholders);
  print_outcome(out, line);
  incomplete = !left_out.empty();
  return std::nullopt;
}

}  // namespace corvane::cli
