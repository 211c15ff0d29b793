// validate and stats on the fixture vault, compared with expected output.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <map>
#include <string>
#include <vector>

#include "cli_run.hpp"
#include "vault/journal.hpp"
#include "vault/validation.hpp"

namespace corvane::testing {
namespace {

constexpr std::string_view kValidateSummary = "vault: vault (14 persons, 2 families, 1 sources)\n";

std::string expected(std::string_view name) {
  return slurp(source_dir() / "core/tests/fixtures/cli_vault" / name);
}

TEST(CliValidate, PrintsEveryFindingAndTheTotalAndFailsOnAnError) {
  CliHome home;
  const fs::path vault = home.copy_fixture_vault();
  CliRun run = home.run({"vault", "validate"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, kValidateSummary);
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

// An editor's comments beside the keys that name a note (kept by a save)
// change nothing: the same findings, no note taken for misnamed or
// id-less, and no format migration asked for.
TEST(CliValidate, CommentsBesideTheIdKeysChangeNothing) {
  CliHome home;
  const fs::path vault = home.copy_fixture_vault();
  const auto edit = [&](const std::string& rel, std::string_view from, std::string_view to) {
    std::string note = slurp(vault / rel);
    const std::size_t at = note.find(from);
    ASSERT_NE(at, std::string::npos) << rel;
    note.replace(at, from.size(), to);
    spit(vault / rel, note);
  };
  edit("Persons/I7.md", "gedcom_id: '@I7@'", "gedcom_id: '@I7@'  # from the parish register");
  edit("Persons/I7.md", "type: person", "type: person # checked");
  edit("Persons/I3.md", "gedcom_id: '@I3@'", "gedcom_id: \"@I3@\"\t# asked #2");
  const CliRun run = home.run({"vault", "validate"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, kValidateSummary);
  EXPECT_EQ(run.out, expected("validate.stdout"));
  std::string listed;
  for (const VaultIssue& issue : validate_vault_notes(vault)) listed += vault_issue_text(issue) + "\n";
  EXPECT_EQ(listed, "");
  EXPECT_FALSE(vault_needs_migration(vault));
  for (const char* rel : {"Persons/I7.md", "Persons/I3.md"})
    EXPECT_FALSE(note_awaits_migration(vault, vault / rel, slurp(vault / rel))) << rel;
}

// Dates a GEDCOM file wrote in the Hebrew or the French republican calendar
// are compared with the others in the Gregorian calendar: 13 Tishri 5758 is
// in 1997, 1 Vendémiaire an XII in 1803.
TEST(CliValidate, DatesOfOtherCalendarsAreComparedInTheGregorianOne) {
  CliHome home;
  const fs::path vault = home.copy_fixture_vault();
  struct Case {
    const char* id;
    const char* born;
    const char* died;
    const char* event;
    const char* date;
  };
  const std::vector<Case> cases = {
      {"I31", "1920", "1999", "census", "@#DHEBREW@ 13 TSH 5758"},
      {"I32", "1920", "1998", "residence", "ABT @#DHEBREW@ SVN 5758"},
      {"I33", "1750", "1800", "census", "@#DFRENCH R@ 1 VEND 12"},
      {"I34", "1750", "1800", "residence", "@#DFRENCH R@ 4"},
  };
  for (const Case& c : cases)
    spit(vault / "Persons" / fmt::format("{}.md", c.id),
         fmt::format("---\ntype: person\ngiven: Calendar{}\nsex: female\nborn: '{}'\ndied: '{}'\nevents:\n"
                     "- kind: {}\n  date: '{}'\ngedcom_id: '@{}@'\n---\n",
                     c.id, c.born, c.died, c.event, c.date, c.id));
  const CliRun run = home.run({"vault", "validate"});
  std::string ours;
  for (std::size_t at = 0, end; at < run.out.size(); at = end + 1) {
    end = run.out.find('\n', at);
    if (end == std::string::npos) end = run.out.size();
    const std::string line = run.out.substr(at, end - at);
    if (line.find("Calendar") != std::string::npos) ours += line + "\n";
  }
  EXPECT_EQ(ours, "warn  [event_after_death] CalendarI33: Census in 1803 postdates their death (1800) (@I33@)\n");
}

// A `parent_kinds` entry the load could not take is said for what it is:
// one naming a person who is no parent of this one, one whose word is no
// kind, one naming no note; an entry for a parent with a kind is taken and
// says nothing.
TEST(CliValidate, AParentKindsEntryLeftOverIsSaidForWhatItIs) {
  CliHome home;
  const fs::path vault = home.copy_fixture_vault();
  std::string john = slurp(vault / "Persons/I3.md");
  const std::string after = "parent_unions:\n- U1\n";
  ASSERT_NE(john.find(after), std::string::npos);
  john.insert(john.find(after) + after.size(),
              "parent_kinds:\n  '[[I2|Mary Baker]]': step\n  '[[I4|Anna Carter]]': step\n"
              "  '[[I1|Thomas Baker]]': sometimes\n  '[[I99|Nobody]]': step\n");
  spit(vault / "Persons/I3.md", john);
  const CliRun run = home.run({"vault", "validate"});
  std::string ours;
  for (std::size_t at = 0, end; at < run.out.size(); at = end + 1) {
    end = run.out.find('\n', at);
    if (end == std::string::npos) end = run.out.size();
    const std::string line = run.out.substr(at, end - at);
    if (line.find("parent_kinds") != std::string::npos) ours += line + "\n";
  }
  EXPECT_EQ(ours,
            "warn  [unresolved_link] John Baker: the entry [[I1|Thomas Baker]] in parent_kinds gives “sometimes”, which "
            "is no kind of parent link (birth, adopted, step, foster) — the entry stays in the file untouched (@I3@)\n"
            "warn  [unresolved_link] John Baker: the entry [[I4|Anna Carter]] in parent_kinds names Anna Carter, who is "
            "not a parent of this person in any family — the entry stays in the file untouched (@I3@)\n"
            "warn  [unresolved_link] John Baker: the link [[I99|Nobody]] in parent_kinds points at no note — it stays "
            "in the file untouched until that note is back (@I3@)\n")
      << run.out;
  EXPECT_EQ(slurp(vault / "Persons/I3.md"), john);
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
  EXPECT_EQ(run.err, kValidateSummary);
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

// Every file and folder below `root` with its bytes, links with their
// targets, and each file's modification time.
std::map<std::string, std::string> disk_state(const fs::path& root) {
  std::map<std::string, std::string> out;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const std::string rel = fs::relative(it->path(), root).generic_string();
    if (it->is_symlink())
      out[rel] = "-> " + fs::read_symlink(it->path()).string();
    else if (it->is_regular_file())
      out[rel] = slurp(it->path()) + "@" + std::to_string(fs::last_write_time(it->path()).time_since_epoch().count());
    else
      out[rel] = "folder";
  }
  return out;
}

// The read-only commands change nothing on disk: not the vault (a
// counters.toml behind the notes, a stale temporary file of a killed
// writer), not the settings folder.
TEST(CliReadOnly, ValidateAndStatsChangeNothingOnDisk) {
  CliHome home;
  const fs::path vault = home.copy_fixture_vault();
  spit(vault / "counters.toml", "person = 0\nsource = 0\nresearch = 0\nplace = 0\n");
  spit(vault / "Persons/I1.md.999999.deadbeef1.tmp", "left by a killed writer");
  const auto before = disk_state(home.dir);
  for (const char* command : {"stats", "validate"}) {
    const CliRun run = home.run({"vault", command});
    EXPECT_EQ(run.err, kValidateSummary) << command;
    EXPECT_EQ(disk_state(home.dir), before) << command;
  }
}

// A pass cut off half way is undone before the vault is read, once, and
// said on standard error before the vault's line: the note it had made is
// gone from the counts and the disk, and a second run finds nothing to undo.
TEST(CliReadOnly, AnInterruptedPassIsUndoneBeforeTheReadAndSaidOnce) {
  CliHome home;
  const fs::path vault = home.copy_fixture_vault();
  const std::string extra = slurp(vault / "Persons/I1.md");
  spit(vault / "Persons/I99.md", extra.substr(0, extra.find("gedcom_id:")) + "gedcom_id: '@I99@'\n---\n");
  PassJournal journal;
  journal.pass = "import";
  journal.pid = 999999999;  // past any process id of the system
  journal.locked = true;    // the marks every pass of ours leaves
  journal.started = "boot/1";
  journal.created = {"Persons/I99.md"};
  spit(pass_journal_path(vault), pass_journal_text(journal));
  for (const char* command : {"stats", "validate"}) {
    const CliRun run = home.run({"vault", command});
    EXPECT_EQ(run.exit_code, std::string_view(command) == "stats" ? 0 : 1) << command;
    EXPECT_EQ(run.out, expected(std::string(command) + ".stdout")) << command;
    const std::string warning =
        std::string_view(command) == "stats" ? "warning: An interrupted import was undone: 0 file(s) put back, 1 removed.\n"
                                             : "";
    EXPECT_EQ(run.err, warning + std::string(kValidateSummary)) << command;
    EXPECT_FALSE(fs::exists(vault / "Persons/I99.md")) << command;
    EXPECT_FALSE(fs::exists(pass_journal_path(vault))) << command;
  }
}

// What was undone is said in words, never by the pass's own name.
TEST(CliReadOnly, AnInterruptedPassIsNamedInWords) {
  const std::pair<const char*, const char*> cases[] = {
      {"vocab-rename", "renaming of a term"},
      {"place-change", "change of places"},
      {"a-pass-of-a-later-version", "change"},
  };
  for (const auto& [pass, words] : cases) {
    CliHome home;
    const fs::path vault = home.copy_fixture_vault();
    spit(vault / "Persons/I99.md", "made by the pass");
    PassJournal journal;
    journal.pass = pass;
    journal.pid = 999999999;  // past any process id of the system
    journal.locked = true;    // the marks every pass of ours leaves
    journal.started = "boot/1";
    journal.created = {"Persons/I99.md"};
    spit(pass_journal_path(vault), pass_journal_text(journal));
    const CliRun run = home.run({"vault", "stats"});
    EXPECT_EQ(run.err, fmt::format("warning: An interrupted {} was undone: 0 file(s) put back, 1 removed.\n", words) +
                           std::string(kValidateSummary))
        << pass;
  }
}

}  // namespace
}  // namespace corvane::testing
