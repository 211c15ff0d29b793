// The out-files of export and report on the real program, target by target:
// a link is followed, a FIFO or a device is written into, a folder or a
// missing folder is named in the error; and what goes to standard output
// must arrive there.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <functional>

#include <fmt/format.h>

#include "cli_run.hpp"
#include "fifo_reader.hpp"

namespace corvane::testing {
namespace {

constexpr std::string_view kOutFilesSummary = "vault: vault (14 persons, 2 families, 1 sources)\n";

bool is_a_fifo(const fs::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

std::vector<std::string> temporary_files(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    if (entry.path().filename().string().ends_with(".tmp")) names.push_back(entry.path().string());
  return names;
}

// The wrapper that runs the program as the user nobody, when this test runs
// as root (root may create files anywhere, which hides faults a user meets);
// none when it runs as another user already. Nothing when no such tool works.
std::optional<std::vector<std::string>> as_a_user() {
  if (::geteuid() != 0) return std::vector<std::string>{};
  const std::vector<std::string> wrapper = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  std::vector<std::string> probe(wrapper.begin() + 1, wrapper.end());
  probe.push_back("true");
  auto done = platform::run_process(wrapper.front(), probe);
  if (!done || !done->succeeded()) return std::nullopt;
  return wrapper;
}

struct Target {
  const char* name;
  std::vector<std::string> command;  // the out-file argument comes last
  // Prepares the home and gives the out-file argument.
  std::function<std::string(const CliHome& home)> make;
  int exit_code;
  // The program's own lines: on standard output (or the error's text, when
  // it fails), and a check of what was written.
  std::string line;
  std::function<void(const CliHome& home, const CliRun& run)> check;
  // Written to a device: run as the user nobody where that can be arranged,
  // so that a fault cannot replace the system's /dev/full; as root without
  // it, on a /dev/full of the test's own (see the loop).
  bool device = false;
};

const std::vector<std::string> kExport = {"vault", "export"};
const std::vector<std::string> kReport = {"vault", "report", "summary", "@I1@"};

bool is_gedcom(std::string_view bytes) { return bytes.starts_with("0 HEAD\n") && bytes.ends_with("0 TRLR\n"); }
bool is_pdf(std::string_view bytes) { return bytes.starts_with("%PDF-") && bytes.find("%%EOF") != std::string::npos; }

TEST(CliOutFiles, EachKindOfTargetIsWrittenByItsRule) {
  const auto wrapper = as_a_user();
  // The device the device rows write to: /dev/full, or its twin made by
  // mknod in the case's own folder.
  std::string full = "/dev/full";
  // Kept across the cases: each FIFO's reader, by the FIFO's name.
  std::map<std::string, std::unique_ptr<FifoReader>> readers;
  auto fifo = [&](const CliHome& home, const std::string& name) {
    readers[name] = std::make_unique<FifoReader>(home.dir / name);
    EXPECT_TRUE(readers[name]->ready());
    return name;
  };
  const std::vector<Target> targets = {
      {"export to a link", kExport,
       [](const CliHome& home) {
         spit(home.dir / "real/old.ged", "old bytes");
         fs::create_symlink("real/old.ged", home.dir / "link.ged");
         return std::string("link.ged");
       },
       0, "exported link.ged (gedcom): 1 living person written as a placeholder\n",
       [](const CliHome& home, const CliRun&) {
         EXPECT_TRUE(fs::is_symlink(home.dir / "link.ged"));
         EXPECT_TRUE(is_gedcom(slurp(home.dir / "real/old.ged")));
       }},
      {"export to a link to a new name", kExport,
       [](const CliHome& home) {
         fs::create_directories(home.dir / "real");
         fs::create_symlink("real/new.ged", home.dir / "dangling.ged");
         return std::string("dangling.ged");
       },
       0, "exported dangling.ged (gedcom): 1 living person written as a placeholder\n",
       [](const CliHome& home, const CliRun&) {
         EXPECT_TRUE(fs::is_symlink(home.dir / "dangling.ged"));
         EXPECT_TRUE(is_gedcom(slurp(home.dir / "real/new.ged")));
       }},
      {"export to a FIFO", kExport, [&](const CliHome& home) { return fifo(home, "pipe.ged"); }, 0,
       "exported pipe.ged (gedcom): 1 living person written as a placeholder\n",
       [&](const CliHome& home, const CliRun&) {
         EXPECT_TRUE(is_gedcom(readers["pipe.ged"]->finish()));
         EXPECT_TRUE(is_a_fifo(home.dir / "pipe.ged"));
       }},
      {"export a bundle to a FIFO", kExport, [&](const CliHome& home) { return fifo(home, "pipe.gedz"); }, 0,
       "exported pipe.gedz (gedz): 1 living person written as a placeholder\n",
       [&](const CliHome& home, const CliRun&) {
         EXPECT_TRUE(readers["pipe.gedz"]->finish().starts_with("PK\x03\x04"));
         EXPECT_TRUE(is_a_fifo(home.dir / "pipe.gedz"));
       }},
      {"export to -", kExport, [](const CliHome&) { return std::string("-"); }, 0, "",
       [](const CliHome&, const CliRun& run) {
         EXPECT_TRUE(is_gedcom(run.out));
         // The closing line goes where it cannot end up inside the file.
         EXPECT_EQ(run.err, std::string(kOutFilesSummary) + "exported - (gedcom): 1 living person written as a placeholder\n");
       }},
      {"export to a folder", kExport,
       [](const CliHome& home) {
         spit(home.dir / "taken.ged/keep.txt", "kept");
         return std::string("taken.ged");
       },
       1, "cannot write taken.ged: it is a folder",
       [](const CliHome& home, const CliRun&) { EXPECT_EQ(slurp(home.dir / "taken.ged/keep.txt"), "kept"); }},
      {"export into a missing folder", kExport, [](const CliHome&) { return std::string("missing/out.ged"); }, 1,
       "cannot create missing/out.ged: No such file or directory",
       [](const CliHome& home, const CliRun&) { EXPECT_FALSE(fs::exists(home.dir / "missing")); }},
      {"export to /dev/full", kExport, [&](const CliHome&) { return full; }, 1,
       "cannot write /dev/full: No space left on device",
       [&](const CliHome&, const CliRun&) { EXPECT_TRUE(fs::is_character_file(full)); }, true},
      // The extension chooses the format; the link leads to the device.
      {"export a bundle to a link to /dev/full", kExport,
       [&](const CliHome& home) {
         fs::create_symlink(full, home.dir / "full.gedz");
         return std::string("full.gedz");
       },
       1, "cannot write full.gedz: No space left on device",
       [&](const CliHome& home, const CliRun&) {
         EXPECT_TRUE(fs::is_symlink(home.dir / "full.gedz"));
         EXPECT_TRUE(fs::is_character_file(full));
       },
       true},
      {"export to an empty name", kExport, [](const CliHome&) { return std::string(); }, 1,
       "no out-file: the name is empty", [](const CliHome&, const CliRun&) {}},
      {"report to a link", kReport,
       [](const CliHome& home) {
         spit(home.dir / "real/old.pdf", "old bytes");
         fs::create_symlink(home.dir / "real/old.pdf", home.dir / "link.pdf");
         return std::string("link.pdf");
       },
       0, "wrote link.pdf (summary for @I1@)\n",
       [](const CliHome& home, const CliRun&) {
         EXPECT_TRUE(fs::is_symlink(home.dir / "link.pdf"));
         EXPECT_TRUE(is_pdf(slurp(home.dir / "real/old.pdf")));
       }},
      {"report to a FIFO", kReport, [&](const CliHome& home) { return fifo(home, "pipe.pdf"); }, 0,
       "wrote pipe.pdf (summary for @I1@)\n",
       [&](const CliHome& home, const CliRun&) {
         EXPECT_TRUE(is_pdf(readers["pipe.pdf"]->finish()));
         EXPECT_TRUE(is_a_fifo(home.dir / "pipe.pdf"));
       }},
      {"report to a folder", kReport,
       [](const CliHome& home) {
         fs::create_directories(home.dir / "out.pdf");
         return std::string("out.pdf");
       },
       1, "cannot write out.pdf: it is a folder", [](const CliHome&, const CliRun&) {}},
      {"report into a missing folder", kReport, [](const CliHome&) { return std::string("missing/out.pdf"); }, 1,
       "cannot create missing/out.pdf: No such file or directory", [](const CliHome&, const CliRun&) {}},
      {"report to /dev/full", kReport, [&](const CliHome&) { return full; }, 1,
       "cannot write /dev/full: No space left on device",
       [&](const CliHome&, const CliRun&) { EXPECT_TRUE(fs::is_character_file(full)); }, true},
  };
  for (const Target& t : targets) {
    SCOPED_TRACE(t.name);
    CliHome home;
    home.copy_fixture_vault();
    full = "/dev/full";
    std::vector<std::string> run_as;
    if (t.device && wrapper) {
      run_as = *wrapper;
    } else if (t.device && ::geteuid() == 0) {
      full = (home.dir / "full").string();
      ASSERT_EQ(::mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)), 0) << "cannot make a /dev/full of our own";
    }
    std::string line = t.line;
    if (auto at = line.find("/dev/full"); at != std::string::npos) line.replace(at, 9, full);
    std::vector<std::string> args = t.command;
    args.push_back(t.make(home));
    const CliRun run = home.run_wrapped(run_as, args);
    EXPECT_EQ(run.exit_code, t.exit_code) << run.err;
    if (t.exit_code == 0) {
      if (!t.line.empty()) {
        EXPECT_EQ(run.out, line);
        EXPECT_EQ(run.err, kOutFilesSummary);
      }
    } else {
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(run.err, std::string(kOutFilesSummary) + "error: " + line + "\n" + kUsage);
    }
    t.check(home, run);
    EXPECT_EQ(temporary_files(home.dir), std::vector<std::string>{});
  }
}

// /dev/stdout is a link to the process's own output; a user who is not root
// cannot create files beside it, so a temporary file there never works.
TEST(CliOutFiles, DevStdoutAsAUserGetsTheFileOnStandardOutput) {
  const auto wrapper = as_a_user();
  if (!wrapper) GTEST_SKIP() << "running as root, and setpriv cannot change to the user nobody here";
  CliHome home;
  home.copy_fixture_vault();
  for (const auto& [command, closing, valid] :
       std::vector<std::tuple<std::vector<std::string>, std::string, std::function<bool(std::string_view)>>>{
           {{"vault", "export", "/dev/stdout"}, "exported /dev/stdout (gedcom): 1 living person written as a placeholder\n", is_gedcom},
           {{"vault", "report", "summary", "I1", "/dev/stdout"}, "wrote /dev/stdout (summary for @I1@)\n", is_pdf},
       }) {
    SCOPED_TRACE(command[1]);
    const CliRun run = home.run_wrapped(*wrapper, command);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_TRUE(valid(run.out)) << run.out.substr(0, 200);
    EXPECT_TRUE(run.err.ends_with(closing)) << run.err;
  }
}

// Shells that start the program with its standard output on /dev/full or
// closed.
std::vector<std::string> shell_with_output(std::string_view redirection) {
  return {"sh", "-c", "exec \"$0\" \"$@\" " + std::string(redirection)};
}

TEST(CliOutFiles, StandardOutputThatCannotBeWrittenFailsTheRun) {
  CliHome home;
  home.copy_fixture_vault();
  // Findings enough to fill the output buffer, so that a print fails while
  // the run goes on rather than at its end.
  for (int n = 1; n <= 200; ++n)
    spit(home.dir / "many/Persons" / fmt::format("I{}.md", n),
         fmt::format("---\ntype: person\nborn: '1900'\ndied: '1850'\ngiven: Name{}\nsex: male\n"
                     "gedcom_id: '@I{}@'\n---\n",
                     n, n));
  struct Case {
    std::vector<std::string> args;
    const char* redirection;
    std::string error;
  };
  const std::vector<Case> cases = {
      {{"vault", "stats"}, ">/dev/full", "No space left on device"},
      {{"vault", "validate"}, ">/dev/full", "No space left on device"},
      {{"many", "validate"}, ">/dev/full", "No space left on device"},
      {{"--help"}, ">/dev/full", "No space left on device"},
      {{"vault", "stats"}, ">&-", "it is closed"},
      {{"vault", "export", "out.ged"}, ">&-", "it is closed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args) + " " + c.redirection);
    const CliRun run = home.run_wrapped(shell_with_output(c.redirection), c.args);
    EXPECT_EQ(run.exit_code, 1) << run.err;
    EXPECT_TRUE(run.err.ends_with("error: cannot write to standard output: " + c.error + "\n")) << run.err;
  }
  // The same runs with a working output succeed.
  EXPECT_EQ(home.run({"vault", "stats"}).exit_code, 0);
}

TEST(CliOutFiles, HelpPrintsTheUsageOnStandardOutput) {
  CliHome home;
  for (const char* flag : {"--help", "-h"}) {
    SCOPED_TRACE(flag);
    const CliRun run = home.run({flag});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.out, kUsage);
    EXPECT_EQ(run.err, "");
  }
}

TEST(CliOutFiles, AReportPersonMayBeNamedWithoutItsAtSigns) {
  CliHome home;
  home.copy_fixture_vault();
  const CliRun run = home.run({"vault", "report", "summary", "I1", "s.pdf"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "wrote s.pdf (summary for @I1@)\n");
  EXPECT_TRUE(is_pdf(slurp(home.dir / "s.pdf")));
  // An id that is not there is still no person.
  EXPECT_TRUE(home.run({"vault", "report", "summary", "I999", "s.pdf"}).err.find("error: no such person: I999\n") !=
              std::string::npos);
}

}  // namespace
}  // namespace corvane::testing
