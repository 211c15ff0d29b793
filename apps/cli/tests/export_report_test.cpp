// export and report: the out-files, the privacy view the settings ask for,
// and a broken settings file.
#include <gtest/gtest.h>
#include <zip.h>

#include <sys/stat.h>

#include "cli_run.hpp"

namespace corvane::testing {
namespace {

// Gives the entry names in archive order, so the first element is the first entry stored. An
// archive that cannot be opened gives an empty list, not a test failure here; the caller has to
// check for that before it uses front().
std::vector<std::string> zip_entry_names(const fs::path& archive) {
  std::vector<std::string> names;
  int error = 0;
  zip_t* zip = zip_open(archive.c_str(), ZIP_RDONLY, &error);
  if (!zip) return names;
  for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) names.emplace_back(zip_get_name(zip, i, 0));
  // Closes the archive without writing anything back. The names were copied into strings before
  // this, because the pointers libzip hands out end with the archive.
  zip_discard(zip);
  return names;
}

// Has to come before the run: the child finds this folder through XDG_CONFIG_HOME and reads the
// file when it builds the privacy view.
void write_settings(const CliHome& home, std::string_view text) {
  spit(home.data_folder() / "config.toml", text);
}

TEST(CliExport, FormatByExtensionInAnyCase) {
  CliHome home;
  home.copy_fixture_vault();
  CliRun run = home.run({"vault", "export", "out.GED"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // The out-file is echoed as it was typed, while the word in parentheses is the id of the
  // exporter chosen. A count of 1 takes the singular wording; 2 would read "2 living persons
  // written as placeholders".
  EXPECT_EQ(run.out, "exported out.GED (gedcom): 1 living person written as a placeholder\n");
  EXPECT_TRUE(slurp(home.dir / "out.GED").starts_with("0 HEAD\n"));

  run = home.run({"vault", "export", "out.gedz"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "exported out.gedz (gedz): 1 living person written as a placeholder\n");
  const auto names = zip_entry_names(home.dir / "out.gedz");
  ASSERT_FALSE(names.empty());
  EXPECT_TRUE(names.front().ends_with(".ged")) << names.front();

  // The text after the last dot only; a leading dot is no extension.
  for (std::string out : {"two.gedz.txt", ".gedz", "noextension"}) {
    // None of the three selects the bundle: the extensions are ".txt", none and none, and each
    // falls back to GEDCOM instead of ending in an error.
    run = home.run({"vault", "export", out});
    EXPECT_EQ(run.out, "exported " + out + " (gedcom): 1 living person written as a placeholder\n");
    EXPECT_TRUE(slurp(home.dir / out).starts_with("0 HEAD\n")) << out;
  }
}

// A note the vault cannot read has no record to export: the file is still
// written, without it, and the run names the note as validate does and
// does not end as a success.
TEST(CliExport, ANoteThatCannotBeReadIsNamedAndTheRunDoesNotSucceed) {
  // Each `make` puts one kind of unreadable note at the given path. The lambdas capture nothing,
  // so they convert to plain function pointers. An ASSERT inside one leaves only that lambda, and
  // the test goes on.
  struct Case {
    const char* name;
    void (*make)(const fs::path& note);
  } cases[] = {
      {"fifo", [](const fs::path& note) { ASSERT_EQ(::mkfifo(note.c_str(), 0644), 0); }},
      {"100 MB",
       [](const fs::path& note) {
         // The text alone is a well-formed person note; growing the file to 104,857,600 bytes
         // afterwards fills the rest with zero bytes.
         spit(note, "---\ntype: person\ngiven: Hugh\n---\n");
         fs::resize_file(note, 100u * 1024u * 1024u);
       }},
      {"NUL bytes", [](const fs::path& note) { spit(note, std::string("---\ntype: person") + std::string(2, '\0') + "\ngiven: Hugh\n---\n"); }},
      {"bad UTF-8", [](const fs::path& note) { spit(note, "---\ntype: person\ngiven: Hu\xffgh\n---\n"); }},
      {"dangling link", [](const fs::path& note) { fs::create_symlink("nowhere/I7.md", note); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CliHome home;
    const fs::path vault = home.copy_fixture_vault();
    // Guards the check for "Hugh" further down: if the fixture's I7 did not hold that name, its
    // absence from the export would prove nothing.
    ASSERT_NE(slurp(vault / "Persons/I7.md").find("Hugh"), std::string::npos);
    // The path must be free first, since mkfifo and create_symlink both fail on a name that
    // exists.
    fs::remove(vault / "Persons/I7.md");
    c.make(vault / "Persons/I7.md");
    const CliRun run = home.run({"vault", "export", "out.ged"});
    EXPECT_EQ(run.exit_code, 1) << run.err;
    EXPECT_NE(run.err.find("ERROR [unreadable_note] Persons/I7.md"), std::string::npos) << run.err;
    // An error handed back to the entry also exits with 1 but prints the usage. Its absence shows
    // that this 1 comes from the `incomplete` flag, after the file was written.
    EXPECT_EQ(run.err.find("usage:"), std::string::npos) << run.err;
    // The fixture's living person still becomes a placeholder, and says so.
    EXPECT_EQ(run.out,
              "exported out.ged (gedcom) without 1 note(s) that cannot be read; 1 living person written as a "
              "placeholder\n");
    const std::string ged = slurp(home.dir / "out.ged");
    EXPECT_TRUE(ged.starts_with("0 HEAD\n"));
    EXPECT_EQ(ged.find("Hugh"), std::string::npos);
    // Another person's name shows that only the unreadable record was dropped, not the rest of the
    // tree.
    EXPECT_NE(ged.find("George"), std::string::npos);
  }
}

// Peter Fox, born 1990, is living: a placeholder unless the settings say
// anonymize_living_on_export = false.
TEST(CliExport, LivingPersonsFollowTheSettings) {
  // A null `settings` leaves config.toml out altogether, while "" creates an empty one; both must
  // end in the default, which hides the living.
  struct Case {
    const char* settings;  // nullptr: no file
    bool shows_living;
  };
  const Case cases[] = {
      {nullptr, false},
      {"", false},
      {"anonymize_living_on_export = true\n", false},
      {"anonymize_living_on_export = false\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings ? c.settings : "(no file)");
    CliHome home;
    home.copy_fixture_vault();
    if (c.settings) write_settings(home, c.settings);
    const CliRun run = home.run({"vault", "export", "out.ged"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::string gedcom = slurp(home.dir / "out.ged");
    // The export says how many it left as placeholders.
    EXPECT_EQ(run.out, c.shows_living ? "exported out.ged (gedcom)\n"
                                      : "exported out.ged (gedcom): 1 living person written as a placeholder\n");
    // Comparing with the flag tests both directions: name and birth year must be absent when the
    // living are hidden and present when they are shown. This relies on no other record in the
    // fixture bringing "Peter" or "1990" into the export.
    EXPECT_EQ(gedcom.find("Peter") != std::string::npos, c.shows_living);
    EXPECT_EQ(gedcom.find("1990") != std::string::npos, c.shows_living);
    // The dead stay as they are either way.
    EXPECT_NE(gedcom.find("Thomas"), std::string::npos);
  }
}

TEST(CliExport, BrokenSettingsAreCopiedAsideAndTheExportStillHidesTheLiving) {
  CliHome home;
  home.copy_fixture_vault();
  const std::string broken = "anonymize_living_on_export = [unclosed\n";
  write_settings(home, broken);
  const CliRun run = home.run({"vault", "export", "out.ged"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "exported out.ged (gedcom): 1 living person written as a placeholder\n");
  EXPECT_EQ(slurp(home.data_folder() / "config.toml.bad"), broken);
  // The broken file is copied, not moved, so the user's own text stays in place to be mended.
  EXPECT_EQ(slurp(home.data_folder() / "config.toml"), broken);
  EXPECT_EQ(slurp(home.dir / "out.ged").find("Peter"), std::string::npos);
}

TEST(CliExport, FailedWriteLeavesTheOldFileWhole) {
  CliHome home;
  home.copy_fixture_vault();
  CliRun run = home.run({"vault", "export", "missing-folder/out.ged"});
  EXPECT_EQ(run.exit_code, 1);
  // The closing line is printed only after a successful write, so a failed export leaves standard
  // output empty.
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(run.err.starts_with("vault: vault (14 persons, 2 families, 1 sources)\nerror: ")) << run.err;
  EXPECT_TRUE(run.err.ends_with(kUsage));

  // A folder in the out-file's place cannot be replaced: nothing in it changes.
  spit(home.dir / "taken.ged/keep.txt", "kept");
  run = home.run({"vault", "export", "taken.ged"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(slurp(home.dir / "taken.ged/keep.txt"), "kept");
  // Looks for temporary files left beside the target by either failed run. The iterator does not
  // descend, so only the working folder itself is covered.
  for (const auto& entry : fs::directory_iterator(home.dir))
    EXPECT_FALSE(entry.path().filename().string().ends_with(".tmp")) << entry.path();
}

// True only when pdfinfo ran, succeeded and printed a page count. A machine without the tool
// therefore fails these tests instead of skipping them.
bool pdfinfo_reads(const fs::path& pdf) {
  auto info = platform::run_process("pdfinfo", {pdf.string()});
  return info && info->succeeded() && info->stdout_text.find("Pages:") != std::string::npos;
}

TEST(CliReport, WritesAPdfForAnIdOrAFullName) {
  CliHome home;
  home.copy_fixture_vault();
  // The older content is no PDF, so pdfinfo can accept the file only if the report replaced it.
  spit(home.dir / "summary.pdf", "an older file");
  CliRun run = home.run({"vault", "report", "summary", "@I1@", "summary.pdf"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "wrote summary.pdf (summary for @I1@)\n");
  EXPECT_TRUE(pdfinfo_reads(home.dir / "summary.pdf"));

  run = home.run({"vault", "report", "pedigree", "Thomas Baker", "pedigree.pdf"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // The line names the id that was resolved, not the name that was typed.
  EXPECT_EQ(run.out, "wrote pedigree.pdf (pedigree for @I1@)\n");
  EXPECT_TRUE(pdfinfo_reads(home.dir / "pedigree.pdf"));

  // Either of two namesakes by id.
  run = home.run({"vault", "report", "fan", "@I14@", "fan.pdf"});
  // An id that is a key of the tree is taken at once, before any names are compared, so a shared
  // name cannot make it ambiguous.
  EXPECT_EQ(run.out, "wrote fan.pdf (fan for @I14@)\n");

  // A living person is named in the whole tree and drawn from the view.
  run = home.run({"vault", "report", "summary", "Peter Fox", "living.pdf"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // The name finds @I9@ because the person is chosen in the whole tree; only the rendering gets
  // the privacy view.
  EXPECT_EQ(run.out, "wrote living.pdf (summary for @I9@)\n");
  // The "-" makes pdftotext write the text to its standard output, where the hidden name can be
  // searched for.
  auto text = platform::run_process("pdftotext", {(home.dir / "living.pdf").string(), "-"});
  ASSERT_TRUE(text && text->succeeded());
  EXPECT_EQ(text->stdout_text.find("Peter"), std::string::npos) << text->stdout_text;
}

TEST(CliReport, FailedWriteNamesTheSystemError) {
  CliHome home;
  home.copy_fixture_vault();
  const CliRun run = home.run({"vault", "report", "summary", "@I1@", "missing-folder/out.pdf"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("error: "), std::string::npos);
  // Writing an out-file does not create its missing parent folder.
  EXPECT_FALSE(fs::exists(home.dir / "missing-folder"));
}

}  // namespace
}  // namespace corvane::testing
