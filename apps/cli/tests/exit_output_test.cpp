// A run ends without taking its loaded tree apart: what it printed and the
// files it wrote must still arrive whole, whether standard output is a pipe
// (line by line) or a file (buffered to the end), with the same exit code.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "cli_run.hpp"

namespace corvane::testing {
namespace {

// Persons enough that validate's findings and the export run well past one
// output buffer; each dies before its birth, so validate fails.
void write_exit_output_vault(const fs::path& vault) {
  for (int n = 1; n <= 300; ++n)
    spit(vault / "Persons" / fmt::format("I{}.md", n),
         fmt::format("---\ntype: person\nborn: '1900'\ndied: '1850'\ngiven: Name{}\nsurname: Line{}\nsex: male\n"
                     "gedcom_id: '@I{}@'\n---\n",
                     n, n % 7, n));
}

bool whole_gedcom(std::string_view bytes) { return bytes.starts_with("0 HEAD\n") && bytes.ends_with("0 TRLR\n"); }

TEST(CliExitOutput, PipeAndFileGetTheSameWholeOutputAndExitCode) {
  CliHome home;
  write_exit_output_vault(home.dir / "big");
  // The export to a file, as the reference of the export's bytes.
  const CliRun to_file = home.run({"big", "export", "ref.ged"});
  ASSERT_EQ(to_file.exit_code, 0) << to_file.err;
  EXPECT_EQ(to_file.out, "exported ref.ged (gedcom)\n");
  const std::string gedcom = slurp(home.dir / "ref.ged");
  ASSERT_TRUE(whole_gedcom(gedcom)) << gedcom.size();
  ASSERT_GT(gedcom.size(), 16u * 1024u);  // several buffers' worth

  struct Case {
    std::vector<std::string> args;
    int exit_code;
    // Checks the standard output of one run.
    std::function<void(const std::string& out)> check;
  };
  const std::vector<Case> cases = {
      {{"big", "validate"}, 1,
       [](const std::string& out) {
         EXPECT_GT(out.size(), 16u * 1024u);
         EXPECT_TRUE(out.ends_with("300 issues (300 errors, 0 warnings)\n"))
             << out.substr(out.size() > 200 ? out.size() - 200 : 0);
       }},
      {{"big", "stats"}, 0, [](const std::string& out) { EXPECT_TRUE(out.starts_with("persons:      300\n")) << out; }},
      {{"big", "export", "-"}, 0, [&](const std::string& out) { EXPECT_EQ(out, gedcom); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const CliRun piped = home.run(c.args);
    EXPECT_EQ(piped.exit_code, c.exit_code) << piped.err;
    c.check(piped.out);
    // Standard output on a file: fully buffered, so a run that left without
    // flushing would lose its tail here.
    const CliRun filed = home.run_wrapped({"sh", "-c", "exec \"$0\" \"$@\" >stdout.txt"}, c.args);
    EXPECT_EQ(filed.exit_code, c.exit_code) << filed.err;
    EXPECT_EQ(filed.err, piped.err);
    EXPECT_EQ(filed.out, "");
    const std::string written = slurp(home.dir / "stdout.txt");
    EXPECT_EQ(written.size(), piped.out.size());
    EXPECT_EQ(written, piped.out);
  }

  // An export into a file while standard output is a file too: both whole.
  const CliRun both = home.run_wrapped({"sh", "-c", "exec \"$0\" \"$@\" >stdout.txt"}, {"big", "export", "again.ged"});
  EXPECT_EQ(both.exit_code, 0) << both.err;
  EXPECT_EQ(slurp(home.dir / "stdout.txt"), "exported again.ged (gedcom)\n");
  EXPECT_EQ(slurp(home.dir / "again.ged"), gedcom);
}

}  // namespace
}  // namespace corvane::testing
