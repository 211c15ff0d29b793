// validate and stats on the fixture vault, compared with expected output.
#include <gtest/gtest.h>

#include "cli_run.hpp"

namespace corvane::testing {
namespace {

constexpr std::string_view kSummary = "vault: vault (14 persons, 2 families, 1 sources)\n";

std::string expected(std::string_view name) {
  return slurp(source_dir() / "core/tests/fixtures/cli_vault" / name);
}

TEST(CliValidate, PrintsEveryFindingAndTheTotalAndFailsOnAnError) {
  CliHome home;
  const fs::path vault = home.copy_fixture_vault();
  CliRun run = home.run({"vault", "validate"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, kSummary);
  EXPECT_EQ(run.out, expected("validate.stdout"));

  // The one error is Hugh Dunn's death before his birth; with it gone only
  // warnings are left, and they do not fail the run.
  std::string dunn = slurp(vault / "Persons/I7.md");
  dunn.replace(dunn.find("died: '1850'"), 12, "died: '1950'");
  spit(vault / "Persons/I7.md", dunn);
  run = home.run({"vault", "validate"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out.find("ERROR"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("warn "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(" issues (0 errors, "), std::string::npos) << run.out;
}

TEST(CliValidate, EmptyVaultPrintsOnlyTheTotal) {
  CliHome home;
  fs::create_directories(home.dir / "empty");
  const CliRun run = home.run({"empty", "validate"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.err, "vault: empty (0 persons, 0 families, 0 sources)\n");
  EXPECT_EQ(run.out, "0 issues (0 errors, 0 warnings)\n");
}

// Research persons, a death before birth, years before the common era, a
// lifespan of 0, a surname of blanks beside a padded maiden name and nine
// surnames for the eight lines.
TEST(CliStats, PrintsCountsMeanRangeAndTopSurnames) {
  CliHome home;
  home.copy_fixture_vault();
  const CliRun run = home.run({"vault", "stats"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.err, kSummary);
  EXPECT_EQ(run.out, expected("stats.stdout"));
}

TEST(CliStats, VaultWithoutPersonsPrintsTheFourCounts) {
  CliHome home;
  fs::create_directories(home.dir / "empty");
  const CliRun run = home.run({"empty", "stats"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out,
            "persons:      0\n"
            "families:     0\n"
            "with birth:   0\n"
            "with death:   0\n");
}

}  // namespace
}  // namespace corvane::testing
