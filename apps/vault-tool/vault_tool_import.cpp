// corvane-vault-tool import <file> <vault> [--replace [--force]|--merge]: a
// GEDCOM file, a .gedz bundle or a CSV table written into the vault folder
// (a new one by default; --replace sets the vault's records aside first,
// --merge merges the imported persons into them). A replacement that would
// leave fewer persons than the vault holds is refused (exit 1) unless
// --force follows. Prints the counts, then the importer's warnings and the
// media that were not found, one a line.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "vault_tool_history.hpp"

#include "duplicates/import_merge.hpp"

#include "app_identity.hpp"
#include "files.hpp"
#include "importer/import_file.hpp"

#ifdef CORVANE_VAULT_TOOL_MIMALLOC
#include <mimalloc.h>
#endif

namespace {

// The command converts the whole file, then renders and writes every note
// while it holds the converted graph: what the conversion let go (the
// file's text, its records) is given back at once, so that the writing's
// pages are not taken on top of it. Large OS pages are not asked for:
// a 2 MiB page stays as long as any of it is in use, which kept about a
// tenth more resident at 200,000 persons. mimalloc's own variable, when
// set, wins (it is read before this runs).
void give_freed_pages_back() {
#ifdef CORVANE_VAULT_TOOL_MIMALLOC
  if (!std::getenv("MIMALLOC_DECOMMIT_DELAY")) mi_option_set(mi_option_decommit_delay, 0);
#endif
}

}  // namespace

namespace {

int run_import(int argc, char** argv);

}  // namespace

// The command's files are all written and flushed when it returns: the
// process then ends without running the destructors of the tables and
// caches it filled, which took longer than some small imports' writing.
int import_command(int argc, char** argv) {
  const int code = run_import(argc, argv);
  std::fflush(nullptr);
  corvane::wait_for_folder_flushes_as_exit_does();
  std::_Exit(code);
}

namespace {

int run_import(int argc, char** argv) {
  using namespace corvane;
  const std::string_view flag = argc >= 5 ? std::string_view(argv[4]) : std::string_view();
  const bool forced = argc == 6 && flag == "--replace" && std::string_view(argv[5]) == "--force";
  if (argc < 4 || argc > 6 || (argc == 5 && flag != "--replace" && flag != "--merge") || (argc == 6 && !forced)) {
    fmt::print(stderr, "usage: corvane-vault-tool import <file> <vault> [--replace [--force]|--merge]\n");
    return 2;
  }
  give_freed_pages_back();
  AppIdentity identity;
  identity.short_name = "corvane-family";
  identity.display_name = "Corvane Family";
  identity.version = "0.21.0";
  install_app_identity(std::move(identity));
  const ImportMode mode = flag == "--replace" ? ImportMode::Replace
                          : flag == "--merge"  ? ImportMode::Merge
                                               : ImportMode::Fresh;
  // The command ends with the import: its graphs are left to the exit. A
  // pass another process runs in the vault is waited for, as a person at
  // the command line would wait before trying again.
  auto report = replace_import(argv[2], argv[3], mode, {}, forced, true, std::chrono::minutes(10));
  if (!report) {
    fmt::print(stderr, "error: {}\n", report.error().message);
    return 1;
  }
  if (report->refused) {
    fmt::print(stderr, "error: {}\n(--replace --force replaces it all the same)\n", replace_loss_text(*report->refused));
    return 1;
  }
  const MediaReport& media = report->rewrite.media;
  // What the file held and the vault has no place for is said on the same
  // line: "0 skipped" alone would read as if everything was kept.
  // Rows of a table that gave no person are said the same way.
  std::string kept;
  if (media.skipped > 0 || (report->not_kept == 0 && report->rows_not_read == 0))
    kept = fmt::format(", {} skipped", media.skipped);
  if (report->not_kept > 0) kept += fmt::format("; not kept: {} ({})", report->not_kept, report->not_kept_tags);
  if (report->rows_not_read > 0) kept += fmt::format("; rows not read: {}", report->rows_not_read);
  fmt::print("imported {}: {} persons, {} families, {} sources, {} place coordinates, media: {} copied, {} "
             "deduplicated, {} external, {} missing{}\n",
             argv[2], report->persons, report->families, report->sources, report->place_coordinates, media.copied,
             media.deduplicated, media.external, media.missing.size(), kept);
  if (mode == ImportMode::Merge) {
    const ImportMergeReport& merge = report->rewrite.import_merge;
    fmt::print("merged: {} persons added, {} merged, {} families added\n", merge.added, merge.merged,
               merge.families_added);
    for (const auto& line : merge_report_lines(merge)) fmt::print("{}\n", line);
  }
  if (report->rewrite.place_mirror_error)
    fmt::print("place notes not written: {}\n", *report->rewrite.place_mirror_error);
  for (const auto& warning : report->warnings) fmt::print("warning: {}\n", warning);
  for (const auto& [record, link] : media.missing) fmt::print("missing media: {}: {}\n", record, link);
  if (report->rewrite.history_error) {
    bench::print_history_warning(*report->rewrite.history_error);
    return 3;
  }
  return 0;
}

}  // namespace
