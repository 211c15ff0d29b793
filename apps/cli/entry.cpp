// The entry of corvane-family-cli: the process-wide values the windowed
// program takes from its product profile, the argument check, the vault
// load with its calendar, and the one command of the run.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "app_identity.hpp"
#include "cli.hpp"
#include "dates/custom.hpp"
#include "dates/stored_form.hpp"
#include "files.hpp"
#include "i18n/date_words.hpp"
#include "load/vault_load.hpp"
#include "model/quality_thresholds.hpp"
#include "platform/file_ops.hpp"
#include "reports/report_entry.hpp"
#include "vault/journal.hpp"

namespace corvane::cli {

namespace {

// The windowed program's identity, so that both programs share one data
// folder (config.toml, maps).
void install_process_values() {
  AppIdentity identity;
  identity.short_name = "corvane-family";
  identity.display_name = "Corvane Family";
  identity.version = "0.21.0";
  install_app_identity(identity);
  set_date_year_hook(&date_text_year);
  set_quality_thresholds(QualityThresholds{});
}

int fail_with_usage(std::string_view message) {
  fmt::print(stderr, "error: {}\n{}\n", message, usage_text());
  return 1;
}

// The command and its arguments, once the process-wide values are in place.
int run_command(const std::vector<std::string>& args);

// What a run printed on standard output must have arrived: a full disk or a
// closed stream behind it makes the run fail, loudly, whatever it did.
// `lost` is the reason of a print that failed on the way (fmt throws then).
int finish_standard_output(int code, bool output_was_closed, std::optional<std::string> lost) {
  errno = 0;
  const bool flushed = std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
  const int err = errno;
  if (output_was_closed)
    lost = "it is closed";
  else if (!flushed && !lost)
    lost = err != 0 ? std::strerror(err) : "the write failed";
  if (!lost) return code;
  try {
    fmt::print(stderr, "error: cannot write to standard output: {}\n", *lost);
  } catch (const std::system_error&) {
    // Standard error is gone too: the exit code is all there is.
  }
  return 1;
}

}  // namespace

std::string usage_text() {
  std::string ids;
  for (const ReportKindEntry& row : report_kind_entries()) {
    if (!ids.empty()) ids += '|';
    ids += row.id;
  }
  std::string out = "usage: corvane-family-cli <vault> <command>\ncommands:\n";
  auto command = [&](std::string_view synopsis, std::string_view description) {
    fmt::format_to(std::back_inserter(out), "  {:<28}{}\n", synopsis, description);
  };
  command("validate", "quality audit (exit 1 when errors found)");
  command("stats", "vault statistics");
  command("export <out-file>", "whole-tree export (format by extension)");
  command("report <id> <person> <out>", fmt::format("printable PDF; id = {};", ids));
  out += std::string(30, ' ') + "person = @xref@ or an exact full name\n";
  out += "also: corvane-family-cli install-maps   (historical era packs, no vault needed)";
  return out;
}

void keep_until_exit(SharedTree tree) {
  // Reachable from a static to the end, so leak checkers see it as in use.
  static auto* const kept = new std::vector<SharedTree>();
  kept->push_back(std::move(tree));
}

void print_outcome(std::string_view out, std::string_view line) {
  std::FILE* stream = out_file_is_standard_output(std::filesystem::path(out)) ? stderr : stdout;
  fmt::print(stream, "{}\n", line);
}

int cli_main(int argc, char** argv) {
  // A file opened while standard output is closed would take its number
  // and receive what is printed.
  const bool output_was_closed = platform::occupy_closed_standard_streams();
  install_process_values();
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  int code = 1;
  std::optional<std::string> lost;
  try {
    // The date words take tens of milliseconds to make: they are made
    // beside the start of the command (the vault's walk keeps one core
    // busy), and a date read before they are done waits for them.
    std::jthread date_words([] { (void)date_qualifier_words(); });
    code = run_command(args);
  } catch (const std::system_error& e) {
    // fmt's print to a stream that could not be written; anything else is
    // not ours to explain.
    if (!std::string_view(e.what()).starts_with("cannot write to file")) throw;
    lost = e.code().message();
  }
  return finish_standard_output(code, output_was_closed, std::move(lost));
}

namespace {

// An argument that reads as an option: the program has none but --help.
// "-" alone names standard output.
bool looks_like_option(std::string_view arg) { return arg.size() > 1 && arg[0] == '-'; }

int run_command(const std::vector<std::string>& args) {
  if (args.empty()) return fail_with_usage("missing <vault> <command>");
  if (args[0] == "--help" || args[0] == "-h") {
    fmt::print("{}\n", usage_text());
    return 0;
  }
  // Before the vault is looked at: "--bogus" is not a vault that was not found.
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (looks_like_option(args[i]) && (i < 2 || args[i].starts_with("--")))
      return fail_with_usage("unknown option: " + args[i]);
  }
  if (args[0] == "install-maps") {
    if (auto error = cli_install_maps()) return fail_with_usage(*error);
    return 0;
  }
  if (args.size() < 2) return fail_with_usage("missing <vault> <command>");

  const std::string& vault_arg = args[0];
  const std::filesystem::path vault(vault_arg);
  std::error_code ec;
  if (!std::filesystem::is_directory(vault, ec) || ec) return fail_with_usage("vault not found: " + vault_arg);

  load_custom_calendar(vault);
  // Every command only reads the vault: the load changes nothing on disk,
  // unless a pass cut off half way must first be completed or undone. That
  // is done here, before the load, which then finds no journal left: a load
  // asked for its answers would also look at every note for the migration
  // question, which no command here asks.
  if (auto recovered = recover_unfinished_pass(vault))
    fmt::print(stderr, "warning: {}\n", pass_recovery_text(*recovered));
  auto loaded = read_family_tree_read_only(vault);
  if (!loaded) return fail_with_usage(loaded.error().display());
  const SharedTree tree = std::make_shared<const FamilyTree>(std::move(*loaded));
  // A run reads one vault and ends: taking its tree apart at exit would be
  // a few percent of the run, for memory the system takes back anyway.
  keep_until_exit(tree);
  fmt::print(stderr, "vault: {} ({} persons, {} families, {} sources)\n", vault_arg, tree->persons.size(),
             tree->families.size(), tree->sources.size());

  const std::string& command = args[1];
  const std::size_t extra = args.size() - 2;
  if (command == "validate" && extra == 0) return cli_validate(*tree, vault);
  if (command == "stats" && extra == 0) {
    cli_stats(*tree);
    return 0;
  }
  std::optional<std::string> error;
  bool incomplete = false;
  if (command == "export" && extra == 1)
    error = cli_export(tree, vault, args[2], incomplete);
  else if (command == "export" && extra == 0)
    error = "export: the <out-file> is missing";
  else if (command == "report" && extra == 3)
    error = cli_report(tree, args[2], args[3], args[4]);
  else if (command == "report" && extra < 3)
    error = "report: needs <id> <person> <out>";
  else if (command == "validate" || command == "stats" || command == "export" || command == "report")
    error = command + ": too many arguments";
  else
    error = "unknown or malformed command: " + command;
  if (error) return fail_with_usage(*error);
  return incomplete ? 1 : 0;
}

}  // namespace

}  // namespace corvane::cli
