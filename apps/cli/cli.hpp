#pragma once
// The commands of corvane-family-cli. Each writes its results on standard
// output; an error is a text handed back to the entry, which prints it with
// the usage and exits with 1.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "model/records.hpp"

namespace corvane::cli {

// The usage text, without a final line end.
std::string usage_text();

// The whole run: process-wide values, arguments, vault, one command.
int cli_main(int argc, char** argv);

// Holds `tree` until the process ends: its memory goes back to the system
// with the process, instead of the exit taking every record apart one by
// one. Nothing a tree holds is written at its end (no file, no buffer).
void keep_until_exit(SharedTree tree);

// A command's closing line: on standard output, unless the out-file went
// there ("-" or the file standard output writes to), then on standard
// error, so that the line never ends up inside the file.
void print_outcome(std::string_view out, std::string_view line);

// Prints every finding of the quality audit and their total; 1 when one
// of them is an error, else 0.
int cli_validate(const FamilyTree& tree, const std::filesystem::path& vault);
// Counts, mean lifespan, year range and top surnames.
void cli_stats(const FamilyTree& tree);

// The tree as it may leave the program: living persons become placeholders
// unless the settings say `anonymize_living_on_export = false`; when given,
// `placeholders` receives how many persons of the export they are.
SharedTree cli_load_config_privacy(SharedTree tree, std::size_t* placeholders = nullptr);
// Writes the privacy view in the format the out-file's extension names.
// Notes the vault could not read are named on standard error and set
// `incomplete`: the file is written without their records.
std::optional<std::string> cli_export(const SharedTree& tree, const std::filesystem::path& vault,
                                      std::string_view out, bool& incomplete);
// Renders one report for a person named by id or exact full name.
std::optional<std::string> cli_report(const SharedTree& tree, std::string_view id, std::string_view person,
                                      std::string_view out);
// Installs the historical border packs into the data folder's maps folder
// and prints their count; an error text on failure.
std::optional<std::string> cli_install_maps();

}  // namespace corvane::cli
