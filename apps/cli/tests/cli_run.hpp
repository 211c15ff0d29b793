#pragma once
// Runs the built corvane-family-cli as a child process with an argument
// vector, in a folder of its own whose home and settings folder are
// temporary, and gives back what it printed and its exit code.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/process.hpp"
#include "test_support.hpp"

namespace corvane::testing {

struct CliRun {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// A temporary place to run in: `dir` is the working folder and HOME,
// `config` the roaming settings folder (XDG_CONFIG_HOME).
struct CliHome {
  fs::path dir = fresh_test_dir("cli");
  fs::path config = dir / "config";
  // CORVANE_HISTORICAL_BASEMAPS_URL of the child; empty for none.
  std::string maps_base;

  fs::path data_folder() const { return config / "corvane-family"; }

  CliRun run(const std::vector<std::string>& args) const { return run_wrapped({}, args); }

  // The program started through `wrapper` (a program and its first
  // arguments; the program's path and `args` follow them), e.g. a shell
  // that redirects its output or a tool that changes its user.
  CliRun run_wrapped(const std::vector<std::string>& wrapper, const std::vector<std::string>& args) const {
    std::string program = CORVANE_CLI_PROGRAM;
    std::vector<std::string> argv = args;
    if (!wrapper.empty()) {
      program = wrapper.front();
      argv.assign(wrapper.begin() + 1, wrapper.end());
      argv.push_back(CORVANE_CLI_PROGRAM);
      argv.insert(argv.end(), args.begin(), args.end());
    }
    platform::ProcessOptions options;
    options.cwd = dir;
    options.env = {{"HOME", dir.string()},
                   {"XDG_CONFIG_HOME", config.string()},
                   {"XDG_DATA_HOME", (dir / "data").string()},
                   {"CORVANE_HISTORICAL_BASEMAPS_URL", maps_base}};
    auto done = platform::run_process(program, argv, options);
    CliRun out;
    if (!done) {
      ADD_FAILURE() << "cannot run the program: " << done.error().message;
      return out;
    }
    out.exit_code = done->exit_code.value_or(-1);
    out.out = std::move(done->stdout_text);
    out.err = std::move(done->stderr_text);
    return out;
  }

  // The fixture vault copied to dir/<name> (loading raises counters.toml,
  // so tests never run on the committed folder).
  fs::path copy_fixture_vault(const std::string& name = "vault") const {
    const fs::path target = dir / name;
    fs::copy(source_dir() / "core/tests/fixtures/cli_vault/vault", target, fs::copy_options::recursive);
    return target;
  }
};

// The usage text as the program prints it after an error line.
inline const std::string kUsage =
    "usage: corvane-family-cli <vault> <command>\n"
    "commands:\n"
    "  validate                    quality audit (exit 1 when errors found)\n"
    "  stats                       vault statistics\n"
    "  export <out-file>           whole-tree export (format by extension)\n"
    "  report <id> <person> <out>  printable PDF; id = family_sheet|ahnentafel|register|pedigree|summary|fan|book;\n"
    "                              person = @xref@ or an exact full name\n"
    "also: corvane-family-cli install-maps   (historical era packs, no vault needed)\n";

}  // namespace corvane::testing
