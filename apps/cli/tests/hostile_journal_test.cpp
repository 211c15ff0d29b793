// A pass journal that comes with a vault (cloned, unpacked, copied) is
// followed only inside that vault: one that names a path outside it, or
// behind a link, is refused whole at the open, nothing anywhere is changed,
// and the user is told which file it is and what to do with it. The same
// for one that does not read as a journal.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "cli_run.hpp"
#include "files.hpp"
#include "vault/git.hpp"
#include "vault/journal.hpp"

namespace corvane::testing::hostile_journal_test {
namespace {

// Every file and link under `root` with its bytes or target.
std::map<std::string, std::string> files_under(const fs::path& root) {
  std::map<std::string, std::string> out;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const std::string rel = it->path().lexically_relative(root).generic_string();
    if (it->is_symlink())
      out[rel] = "-> " + fs::read_symlink(it->path()).string();
    else if (it->is_regular_file())
      out[rel] = slurp(it->path());
    else
      out[rel] = "folder";
  }
  return out;
}

struct Layout {
  fs::path vault;
  fs::path outside;  // a sibling of the vault; `sub` in the vault links to it
  std::string backup;
};

struct Case {
  const char* name;
  std::function<void(const Layout&, PassJournal&)> hostile;
};

TEST(CliHostileJournal, AJournalNamingAPathOutsideTheVaultIsRefusedWholeAndNothingChanges) {
  const Case cases[] = {
      {"watched ../", [](const Layout&, PassJournal& j) { j.watched.push_back("../outside"); }},
      {"watched absolute", [](const Layout& l, PassJournal& j) { j.watched.push_back(l.outside.string()); }},
      {"watched link", [](const Layout&, PassJournal& j) { j.watched.push_back("sub"); }},
      {"created through link", [](const Layout&, PassJournal& j) { j.created.push_back("sub/victim.txt"); }},
      {"created ../", [](const Layout&, PassJournal& j) { j.created.push_back("../outside/victim.txt"); }},
      {"restore target through link",
       [](const Layout& l, PassJournal& j) {
         spit(l.vault / l.backup / "copy.txt", "planted");
         j.restores.emplace_back(l.backup + "/copy.txt", "sub/written.txt");
       }},
      {"restore copy through link",
       [](const Layout&, PassJournal& j) { j.restores.emplace_back("sub/victim.txt", "Persons/I1.md"); }},
      {"entry through link", [](const Layout&, PassJournal& j) { j.entry = "sub"; }},
      {"entry a link in the safety net",
       [](const Layout& l, PassJournal& j) {
         fs::create_directory_symlink("../../outside", l.vault / l.backup / "1-import");
         j.entry = l.backup + "/1-import";
       }},
      {"entry outside the safety net", [](const Layout&, PassJournal& j) { j.entry = "Places"; }},
      // The safety net itself, whose removal would take every kept copy
      // with it.
      {"entry the safety net with a dot",
       [](const Layout& l, PassJournal& j) {
         spit(l.vault / l.backup / "0-merge/Persons/I1.md", "a copy kept by an earlier pass");
         j.entry = l.backup + "/.";
       }},
      {"entry the safety net with a slash",
       [](const Layout& l, PassJournal& j) {
         spit(l.vault / l.backup / "0-merge/Persons/I1.md", "a copy kept by an earlier pass");
         j.entry = l.backup + "/";
       }},
      {"entry copy through link",
       [](const Layout& l, PassJournal& j) {
         spit(l.vault / l.backup / "2-import/sub/written.txt", "planted");
         j.entry = l.backup + "/2-import";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CliHome home;
    Layout layout{home.copy_fixture_vault(), home.dir / "outside", vault_backup_folder_name()};
    spit(layout.outside / "victim.txt", "keep me");
    spit(layout.outside / "deep/notes.md", "---\ntype: person\n---\n");
    fs::create_directory_symlink("../outside", layout.vault / "sub");
    fs::create_directories(layout.vault / layout.backup);
    // A file the pass would have made: undone, it would go.
    const std::string extra = slurp(layout.vault / "Persons/I1.md");
    spit(layout.vault / "Persons/I99.md", extra.substr(0, extra.find("gedcom_id:")) + "gedcom_id: '@I99@'\n---\n");
    PassJournal journal;
    journal.pass = "import";
    journal.pid = 999999999;  // past any process id of the system
    journal.created = {"Persons/I99.md"};
    c.hostile(layout, journal);
    spit(pass_journal_path(layout.vault), pass_journal_text(journal));
    const auto before = files_under(home.dir);

    const CliRun run = home.run({"vault", "validate"});
    EXPECT_EQ(files_under(home.dir), before);
    EXPECT_NE(run.err.find("warning: "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("pass-journal"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("left alone and nothing was changed"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Delete it"), std::string::npos) << run.err;
    // Read as it is: the note the journal names is still counted.
    EXPECT_NE(run.err.find("(15 persons"), std::string::npos) << run.err;
  }
}

// Bytes that are not a journal: said at the open with the file and what to
// do, every time, and nothing done; once the user deletes it, the vault
// opens without a word.
TEST(CliHostileJournal, AnUnreadableJournalIsNamedWithWhatToDo) {
  CliHome home;
  const fs::path vault = home.copy_fixture_vault();
  std::string noise;
  for (int i = 0; i < 512; ++i) noise += static_cast<char>((i * 7919 + 13) % 256);
  spit(pass_journal_path(vault), noise);
  const auto before = files_under(home.dir);
  for (int run_number = 0; run_number < 2; ++run_number) {
    const CliRun run = home.run({"vault", "stats"});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_NE(run.err.find("warning: "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(display_path(pass_journal_path("vault"))), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("is not a pass journal"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Delete it, or move it out of the archive"), std::string::npos) << run.err;
    EXPECT_EQ(files_under(home.dir), before);
  }
  fs::remove(pass_journal_path(vault));
  const CliRun run = home.run({"vault", "stats"});
  EXPECT_EQ(run.err.find("warning: "), std::string::npos) << run.err;
}

}  // namespace
}  // namespace corvane::testing::hostile_journal_test
