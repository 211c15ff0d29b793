// Bad command lines: each ends with the error line, the usage and exit 1;
// the vault summary comes first once the vault was loaded.
#include <gtest/gtest.h>

#include "cli_run.hpp"

namespace corvane::testing {
namespace {

constexpr std::string_view kEntrySummary = "vault: vault/ (14 persons, 2 families, 1 sources)\n";

TEST(CliEntry, BadCommandLinesEndWithTheErrorLineAndTheUsage) {
  CliHome home;
  home.copy_fixture_vault();
  spit(home.dir / "plain.txt", "not a folder");
  struct Case {
    std::vector<std::string> args;
    std::string_view summary;  // printed before the error, when the vault was loaded
    std::string error;
  };
  const std::vector<Case> cases = {
      {{}, "", "missing <vault> <command>"},
      // A lone folder is not even looked at.
      {{"vault/"}, "", "missing <vault> <command>"},
      {{"missing-vault/", "validate"}, "", "vault not found: missing-vault/"},
      {{"plain.txt", "stats"}, "", "vault not found: plain.txt"},
      {{"vault/", "VALIDATE"}, kEntrySummary, "unknown or malformed command: VALIDATE"},
      {{"vault/", "stats", "x"}, kEntrySummary, "stats: too many arguments"},
      {{"vault/", "export"}, kEntrySummary, "export: the <out-file> is missing"},
      {{"vault/", "export", "a.ged", "b.ged"}, kEntrySummary, "export: too many arguments"},
      {{"vault/", "report", "pedigree", "@I1@"}, kEntrySummary, "report: needs <id> <person> <out>"},
      // Options are refused by name, before any vault is read.
      {{"--bogus"}, "", "unknown option: --bogus"},
      {{"--bogus", "vault/"}, "", "unknown option: --bogus"},
      {{"vault/", "--bogus"}, "", "unknown option: --bogus"},
      {{"vault/", "-x"}, "", "unknown option: -x"},
      {{"vault/", "export", "out.ged", "--bogus"}, "", "unknown option: --bogus"},
      {{"vault/", "install-maps"}, kEntrySummary, "unknown or malformed command: install-maps"},
      {{"vault/", "report", "Pedigree", "@I1@", "out.pdf"}, kEntrySummary, "unknown report id: Pedigree (see usage)"},
      {{"vault/", "report", "pedigree", "Nobody Here", "out.pdf"}, kEntrySummary, "no such person: Nobody Here"},
      // Nameless persons have an empty display name; an empty argument still names no one.
      {{"vault/", "report", "pedigree", "", "out.pdf"}, kEntrySummary, "no such person: "},
      {{"vault/", "report", "pedigree", "william carter", "out.pdf"}, kEntrySummary, "no such person: william carter"},
      {{"vault/", "report", "pedigree", "William Carter", "out.pdf"},
       kEntrySummary,
       "\"William Carter\" is ambiguous — use the @xref@"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const CliRun run = home.run(c.args);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, std::string(c.summary) + "error: " + c.error + "\n" + kUsage);
  }
  EXPECT_FALSE(fs::exists(home.dir / "out.pdf"));
  // No command line of these reads or writes the settings folder.
  EXPECT_FALSE(fs::exists(home.config));
}

}  // namespace
}  // namespace corvane::testing
