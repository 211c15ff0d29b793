#include "vault/journal.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "files.hpp"
#include "git_test_support.hpp"
#include "journal_test_support.hpp"
#include "load/vault_load.hpp"
#include "notes/note_paths.hpp"
#include "notes/writer.hpp"
#include "test_support.hpp"
#include "vault/git.hpp"
#include "vault/git_commit.hpp"
#include "vault/rewrite.hpp"

namespace journal_test {

namespace fs = std::filesystem;
using namespace corvane;
using corvane::testing_git::put;
using corvane::testing_git::raw_git;
using corvane::testing_git::slurp;
using corvane::testing_journal::leave_cut_off;


// Every file of the vault but the history and the safety net, with its bytes.
std::map<std::string, std::string> vault_state(const fs::path& vault) {
  std::map<std::string, std::string> out;
  for (auto it = fs::recursive_directory_iterator(vault); it != fs::recursive_directory_iterator(); ++it) {
    const std::string name = it->path().filename().string();
    if (it->is_directory() && (name == ".git" || name == vault_backup_folder_name())) {
      it.disable_recursion_pending();
      continue;
    }
    // Numbers handed out stay handed out, also when a pass is undone.
    if (it->is_regular_file() && name != "counters.toml")
      out[it->path().lexically_relative(vault).generic_string()] = slurp(it->path());
  }
  return out;
}

FamilyTree tree_of(std::initializer_list<std::pair<const char*, const char*>> persons) {
  FamilyTree t;
  for (const auto& [id, given] : persons) {
    Person p = Person::create(id);
    p.name.given = given;
    p.name.full = given;
    t.persons.emplace(p.id, p);
  }
  return t;
}

class JournalTest : public corvane::testing_git::TempVault {
 protected:
  void SetUp() override {
    TempVault::SetUp();
    fs::create_directories(vault_.parent_path() / (vault_.filename().string() + "-config"));
    config_home_.set((vault_.parent_path() / (vault_.filename().string() + "-config")).c_str());
  }
  corvane::testing::ScopedEnv config_home_{"XDG_CONFIG_HOME", nullptr};
};


TEST(PassJournalText, RoundTripsOddPathsAndRefusesACutOffText) {
  PassJournal journal;
  journal.pass = "import";
  journal.pid = 42;
  journal.entry = ".x-backup/1-import";
  journal.finished = true;
  journal.commit_message = "Import\nsecond line\twith tab \\ slash";
  journal.created = {"Persons/I1.md", "Persons/odd\nname.md"};
  journal.watched = {"Places", "."};
  journal.restores = {{"queries.toml.bad", "queries.toml"}};
  const std::string text = pass_journal_text(journal);
  auto back = parse_pass_journal(text);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->pass, journal.pass);
  EXPECT_EQ(back->pid, 42);
  EXPECT_EQ(back->entry, journal.entry);
  EXPECT_TRUE(back->finished);
  EXPECT_EQ(back->commit_message, journal.commit_message);
  EXPECT_EQ(back->created, journal.created);
  EXPECT_EQ(back->watched, journal.watched);
  EXPECT_EQ(back->restores, journal.restores);
  for (std::size_t cut : {std::size_t{0}, text.size() / 2, text.size() - 4})
    EXPECT_FALSE(parse_pass_journal(text.substr(0, cut)).has_value()) << cut;
}

// A pass cut off after every kind of change it makes: a file replaced, one
// removed, one created, one new in a watched folder. The next open puts
// the vault back byte for byte and says what it did.
TEST_F(JournalTest, AnOrphanedPassIsUndoneAtTheNextOpen) {
  put(vault_ / "Persons/I1.md", "---\ntype: person\nid: \"@I1@\"\nname: Ann\n---\n");
  put(vault_ / "Persons/I2.md", "---\ntype: person\nid: \"@I2@\"\nname: Bob\n---\n");
  put(vault_ / "Places/L1.md", "---\ntype: place\nid: L1\nname: Here\n---\n");
  const auto before = vault_state(vault_);

  PassJournal plan;
  plan.pass = "import";
  plan.entry = vault_backup_folder_name() + "/1-import";
  plan.created = {"Persons/I3.md"};
  auto pass = JournaledPass::begin(vault_, plan);
  ASSERT_TRUE(pass.has_value()) << pass.error().message;
  ASSERT_TRUE(pass->keep_folder("Places").has_value());
  ASSERT_TRUE(pass->keep_copy("Persons/I1.md").has_value());
  ASSERT_TRUE(pass->keep_copy("Persons/I2.md").has_value());
  ASSERT_TRUE(write_file_atomically(vault_ / "Persons/I1.md", "replaced").has_value());
  fs::remove(vault_ / "Persons/I2.md");
  put(vault_ / "Persons/I3.md", "created");
  put(vault_ / "Places/L2.md", "new place");
  // The copy is a link to the old file, so the replacement left it whole.
  EXPECT_EQ(slurp(pass->entry_path() / "Persons/I1.md"), before.at("Persons/I1.md"));

  // The process that ran it is gone: the journal is all that is left.
  const fs::path journal = pass_journal_path(vault_);
  leave_cut_off(*pass, vault_);

  VaultReadAnswers answers;
  auto tree = read_family_tree(vault_, answers);
  ASSERT_TRUE(tree.has_value());
  ASSERT_TRUE(answers.recovered.has_value());
  EXPECT_FALSE(answers.recovered->completed);
  EXPECT_EQ(answers.recovered->pass, "import");
  EXPECT_EQ(answers.recovered->restored, 2u);
  EXPECT_EQ(answers.recovered->removed, 2u);
  EXPECT_EQ(vault_state(vault_), before);
  EXPECT_FALSE(fs::exists(journal));
  EXPECT_EQ(tree->persons.size(), 2u);
}

// A pass that begins where one was cut off, without a load first (the
// queries resave reads no notes), undoes that one before its own journal.
TEST_F(JournalTest, APassBeginningOverAnOrphanedJournalUndoesItFirst) {
  put(vault_ / "Persons/I1.md", "old");
  const auto before = vault_state(vault_);
  PassJournal plan{"import", 0, vault_backup_folder_name() + "/1-import", false, "", {"Persons/I2.md"}, {}, {}, false, ""};
  auto pass = JournaledPass::begin(vault_, plan);
  ASSERT_TRUE(pass.has_value());
  ASSERT_TRUE(pass->keep_copy("Persons/I1.md").has_value());
  ASSERT_TRUE(write_file_atomically(vault_ / "Persons/I1.md", "half").has_value());
  put(vault_ / "Persons/I2.md", "half");
  leave_cut_off(*pass, vault_);

  auto next = JournaledPass::begin(vault_, PassJournal{"queries-resave", 0, "", false, "", {}, {}, {}, false, ""});
  ASSERT_TRUE(next.has_value()) << next.error().message;
  EXPECT_EQ(vault_state(vault_), before);
  next->close();
  EXPECT_FALSE(fs::exists(pass_journal_path(vault_)));
}

TEST_F(JournalTest, AFinishedPassIsCompletedAndARunningOneLeftAlone) {
  put(vault_ / "Persons/I1.md", "old");
  PassJournal plan;
  plan.pass = "merge";
  plan.entry = vault_backup_folder_name() + "/1-merge";
  auto pass = JournaledPass::begin(vault_, plan);
  ASSERT_TRUE(pass.has_value());
  ASSERT_TRUE(pass->keep_copy("Persons/I1.md").has_value());
  ASSERT_TRUE(write_file_atomically(vault_ / "Persons/I1.md", "new").has_value());

  // Its own process still runs it (a reload beside a running pass), and a
  // second pass does not write over its journal.
  EXPECT_FALSE(recover_unfinished_pass(vault_).has_value());
  EXPECT_EQ(slurp(vault_ / "Persons/I1.md"), "new");
  auto second = JournaledPass::begin(vault_, PassJournal{"queries-resave", 0, "", false, "", {}, {}, {}, false, ""});
  ASSERT_FALSE(second.has_value());
  // Said in words: neither the pass's own name nor a process number.
  EXPECT_EQ(second.error().message, kPassBusyText);

  ASSERT_TRUE(pass->mark_finished().has_value());
  leave_cut_off(*pass, vault_);
  auto recovered = recover_unfinished_pass(vault_);
  ASSERT_TRUE(recovered.has_value());
  EXPECT_TRUE(recovered->completed);
  EXPECT_EQ(slurp(vault_ / "Persons/I1.md"), "new");
  EXPECT_FALSE(fs::exists(pass_journal_path(vault_)));
}

// A journal left in the vault that this program cannot follow (bytes that
// are not a journal, a path out of the vault) stops the next pass with a
// message that names the file and says what to do, not "in the way"; and
// a safety-net folder that cannot be made says why.
TEST_F(JournalTest, APassOverAJournalItCannotFollowSaysWhichFileAndWhatToDo) {
  put(vault_ / "Persons/I1.md", "old");
  const PassJournal plan{"queries-resave", 0, "", false, "", {}, {}, {}, false, ""};
  PassJournal outside;
  outside.pass = "import";
  outside.pid = 999999999;
  outside.created = {"Persons/I1.md", "../elsewhere.md"};
  struct Case {
    const char* name;
    std::string journal;
    const char* said;
  } cases[] = {
      {"noise", std::string("\x89PNG\r\n\x1a\n\0\0\xff", 11), "is not a pass journal this program can read"},
      {"outside", pass_journal_text(outside), "names \"../elsewhere.md\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    put(pass_journal_path(vault_), c.journal);
    for (int attempt = 0; attempt < 2; ++attempt) {
      auto pass = JournaledPass::begin(vault_, plan);
      ASSERT_FALSE(pass.has_value());
      const std::string& message = pass.error().message;
      EXPECT_NE(message.find(display_path(pass_journal_path(vault_))), std::string::npos) << message;
      EXPECT_NE(message.find(c.said), std::string::npos) << message;
      EXPECT_NE(message.find("Delete it, or move it out of the archive"), std::string::npos) << message;
      EXPECT_EQ(message.find("in the way"), std::string::npos) << message;
    }
    auto refused = recover_unfinished_pass(vault_);
    ASSERT_TRUE(refused.has_value());
    EXPECT_NE(refused->refused, JournalRefusal::None);
    EXPECT_NE(pass_recovery_text(*refused).find(c.said), std::string::npos) << pass_recovery_text(*refused);
    EXPECT_EQ(slurp(vault_ / "Persons/I1.md"), "old");
    EXPECT_EQ(slurp(pass_journal_path(vault_)), c.journal);
    fs::remove(pass_journal_path(vault_));
    auto pass = JournaledPass::begin(vault_, plan);
    ASSERT_TRUE(pass.has_value()) << pass.error().message;
    pass->close();
  }

  // Where the safety-net folder should be, a file (as a folder that cannot
  // be written makes it fail too, also for root).
  fs::remove_all(vault_ / vault_backup_folder_name());
  put(vault_ / vault_backup_folder_name(), "a file");
  auto pass = JournaledPass::begin(vault_, plan);
  ASSERT_FALSE(pass.has_value());
  EXPECT_NE(pass.error().message.find(display_path(vault_ / vault_backup_folder_name()) + " is a link or not a folder"),
            std::string::npos)
      << pass.error().message;
  EXPECT_EQ(pass.error().message.find("No such file"), std::string::npos) << pass.error().message;
}

// A replacing import overwrote a person note it could not read (a YAML
// typo, hand-typed text below it) with no copy anywhere.
TEST_F(JournalTest, EveryNoteARewriteReplacesReadableOrNotIsKept) {
  const std::string unreadable = "---\ntype: person\nid: \"@I1@\"\nname: [Ann\n---\nHand-typed notes.\n";
  put(vault_ / "Persons/I1.md", unreadable);
  FamilyTree incoming = tree_of({{"@I1@", "New"}});
  for (RewriteMode mode : {RewriteMode::Replace, RewriteMode::Merge}) {
    put(vault_ / "Persons/I1.md", unreadable);
    FamilyTree tree = incoming;
    RewriteRequest request{"before", "after", vault_, nullptr, false, mode, nullptr, {}, {}};
    auto outcome = rewrite_vault(tree, std::nullopt, request, {});
    ASSERT_TRUE(outcome.has_value()) << outcome.error().message;
    EXPECT_NE(slurp(vault_ / "Persons/I1.md"), unreadable);
    std::vector<std::string> kept;
    for (const auto& entry : fs::recursive_directory_iterator(vault_ / vault_backup_folder_name()))
      if (entry.is_regular_file() && slurp(entry.path()) == unreadable)
        kept.push_back(entry.path().lexically_relative(vault_ / vault_backup_folder_name()).generic_string());
    ASSERT_EQ(kept.size(), mode == RewriteMode::Replace ? 1u : 2u) << static_cast<int>(mode);
    // A merge's entry is named for what it is.
    const std::string label = mode == RewriteMode::Replace ? "-import/" : "-merge/";
    EXPECT_TRUE(std::any_of(kept.begin(), kept.end(),
                            [&](const std::string& k) { return k.find(label) != std::string::npos; }));
    EXPECT_FALSE(fs::exists(pass_journal_path(vault_)));
  }
}

// A note the pass replaces is kept whichever of the notes' folders are
// there: the pass looks at a folder once and takes every note of a missing
// one for new, so a folder found missing must never stand for the next.
TEST_F(JournalTest, EveryReplacedNoteIsKeptWhicheverFoldersAreMissing) {
  FamilyTree base = tree_of({{"@I1@", "Ann"}, {"@I2@", "Bob"}});
  Source source;
  source.id = "@S1@";
  source.title = "Parish book";
  base.sources.emplace(source.id, source);
  const std::string person_rel = person_note_rel_path(base, "@I1@");
  const std::string source_rel = source_note_rel_path(base, "@S1@");
  ASSERT_NE(fs::path(person_rel).parent_path(), fs::path(source_rel).parent_path());
  struct Case {
    bool person_there, source_there;
  };
  for (Case c : {Case{false, true}, Case{true, false}, Case{true, true}, Case{false, false}}) {
    for (RewriteMode mode : {RewriteMode::Replace, RewriteMode::Merge}) {
      SCOPED_TRACE(::testing::Message() << c.person_there << c.source_there << static_cast<int>(mode));
      fs::remove_all(vault_);
      fs::create_directories(vault_);
      if (c.person_there) put(vault_ / person_rel, "old person, hand-typed\n");
      if (c.source_there) put(vault_ / source_rel, "old source, hand-typed\n");
      FamilyTree tree = base;
      RewriteRequest request{"before", "after", vault_, nullptr, false, mode, nullptr, {}, {}};
      auto outcome = rewrite_vault(tree, std::nullopt, request, {});
      ASSERT_TRUE(outcome.has_value()) << outcome.error().message;
      std::multiset<std::string> kept;
      if (fs::exists(vault_ / vault_backup_folder_name()))
        for (const auto& entry : fs::recursive_directory_iterator(vault_ / vault_backup_folder_name()))
          if (entry.is_regular_file()) kept.insert(slurp(entry.path()));
      EXPECT_EQ(kept.count("old person, hand-typed\n"), c.person_there ? 1u : 0u);
      EXPECT_EQ(kept.count("old source, hand-typed\n"), c.source_there ? 1u : 0u);
      EXPECT_NE(slurp(vault_ / person_rel), "old person, hand-typed\n");
      EXPECT_NE(slurp(vault_ / source_rel), "old source, hand-typed\n");
    }
  }
}

// A new vault's pass lists the notes it will create in its journal when
// it opens, long before it knows them for sure: only names in a folder
// that is missing or empty then, so that undoing the pass never takes away
// a note that was there. Those in a folder that is there are looked up.
TEST_F(JournalTest, AnOpeningPassJournalsOnlyNamesWhereNothingIsThere) {
  const std::vector<std::string> rels = {"Sources/S1.md", "Persons/I2.md", "Persons/I1.md"};
  using Files = std::vector<std::pair<std::string, std::string>>;
  using Rels = std::vector<std::string>;
  struct Case {
    const char* name;
    Files there;
    bool empty_sources;
    Rels journaled;
    Rels looked_up;
  };
  const std::vector<Case> cases = {
      {"nothing there", {}, false, {"Persons/I1.md", "Persons/I2.md", "Sources/S1.md"},
       {"Persons/I1.md", "Persons/I2.md"}},
      {"a person note there", {{"Persons/I1.md", "mine, hand-typed\n"}}, false, {"Sources/S1.md"}, {}},
      {"another person note there", {{"Persons/Old.md", "mine\n"}}, true, {"Sources/S1.md"}, {"Sources/S1.md"}},
      {"a source note there", {{"Sources/S1.md", "mine\n"}}, false, {"Persons/I1.md", "Persons/I2.md"},
       {"Persons/I1.md", "Persons/I2.md"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(vault_);
    fs::create_directories(vault_);
    for (const auto& [rel, bytes] : c.there) put(vault_ / rel, bytes);
    if (c.empty_sources) fs::create_directories(vault_ / "Sources");
    RewriteRequest request{"before", "after", vault_, nullptr, false, RewriteMode::Fresh, nullptr, {}, {}};
    auto opening = open_rewrite(request, {});
    ASSERT_TRUE(opening.has_value()) << opening.error().message;
    const auto before = vault_state(vault_);  // with the history's ignore file
    opening->expect_new_notes(rels);
    EXPECT_EQ(opening->journaled, c.journaled);
    EXPECT_EQ(opening->looked_up, c.looked_up);
    auto journal = parse_pass_journal(slurp(pass_journal_path(vault_)));
    ASSERT_TRUE(journal.has_value());
    // The counters the pass raises at its end are journaled beside the notes.
    std::vector<std::string> created = journal->created;
    std::erase(created, std::string("counters.toml"));
    EXPECT_EQ(created, c.journaled);
    // Cut off here, the pass is undone: the files there are as they were.
    opening->pass->roll_back();
    EXPECT_EQ(vault_state(vault_), before);
  }
}

// The safety net is left out of a user's `git add -A`, in a vault whose
// ignore file predates it and in one that still has the older folder name,
// through the repository's exclude file: the user's ignore file is theirs.
TEST_F(JournalTest, TheSafetyNetFoldersAreExcluded) {
  if (!git_available()) GTEST_SKIP() << "git not installed";
  put(vault_ / ".gitignore", "graph/\nmine.txt");
  put(vault_ / ".corvane-family-backup/1-import/Persons/I1.md", "old");
  put(vault_ / vault_backup_folder_name() / "2/Persons/I1.md", "older");
  put(vault_ / "Persons/I1.md", "---\ntype: person\n---\n");
  raw_git(vault_, {"init", "-q"});
  ASSERT_TRUE(ensure_git_repo(vault_).has_value());
  const std::string ignore = slurp(vault_ / ".gitignore");
  EXPECT_EQ(ignore, "graph/\nmine.txt");
  raw_git(vault_, {"add", "-A"});
  const std::string staged = raw_git(vault_, {"diff", "--cached", "--name-only"});
  EXPECT_EQ(staged.find("backup"), std::string::npos) << staged;
  // Asked again, nothing changes.
  ASSERT_TRUE(ensure_git_repo(vault_).has_value());
  EXPECT_EQ(slurp(vault_ / ".gitignore"), ignore);
}

// A kill during a commit leaves git's index lock. After it every add
// failed while the pass reported success: no snapshot for the next import.
TEST_F(JournalTest, AStaleIndexLockIsRemovedAndTheNextImportCommits) {
  if (!git_available()) GTEST_SKIP() << "git not installed";
  FamilyTree first = tree_of({{"@I1@", "Ann"}});
  RewriteRequest fresh{"before", "first import", vault_, nullptr, false, RewriteMode::Fresh, nullptr, {}, {}};
  ASSERT_TRUE(rewrite_vault(first, std::nullopt, fresh, {}).has_value());
  put(vault_ / ".git/index.lock", "");  // what the killed git left

  FamilyTree second = tree_of({{"@I1@", "Bea"}});
  RewriteRequest replace{"snapshot before", "second import", vault_, nullptr, false, RewriteMode::Replace,
                         nullptr, {}, {}};
  auto outcome = rewrite_vault(second, std::nullopt, replace, {});
  ASSERT_TRUE(outcome.has_value()) << outcome.error().message;
  EXPECT_FALSE(outcome->history_error.has_value()) << *outcome->history_error;
  EXPECT_FALSE(fs::exists(vault_ / ".git/index.lock"));
  EXPECT_EQ(raw_git(vault_, {"log", "--format=%s"}), "second import\nfirst import\n");
  EXPECT_NE(raw_git(vault_, {"show", "HEAD~1:Persons/I1.md"}).find("Ann"), std::string::npos);

  // A lock git cannot take (a folder in its place) is never removed: the
  // commit fails and the outcome says so instead of succeeding silently.
  fs::create_directories(vault_ / ".git/index.lock");
  FamilyTree third = tree_of({{"@I1@", "Cy"}});
  auto failed = rewrite_vault(third, std::nullopt, replace, {});
  ASSERT_TRUE(failed.has_value());
  ASSERT_TRUE(failed->history_error.has_value());
  EXPECT_NE(failed->history_error->find("git exited"), std::string::npos) << *failed->history_error;
  fs::remove(vault_ / ".git/index.lock");
}

}  // namespace journal_test

namespace journal_test {

// A journal that cannot be written because the archive cannot is said in
// words, the archive named; other failures keep the system's reason.
TEST(JournalNotWritten, AnArchiveThatCannotBeWrittenIsSaidInWords) {
  const fs::path vault = "/archives/family";
  auto why = [](std::errc code) { return "cannot write /archives/family/x: " + std::make_error_code(code).message(); };
  struct Case {
    std::string why;
    std::string said;
  };
  const Case cases[] = {
      {why(std::errc::read_only_file_system),
       "the archive /archives/family cannot be written: the disk or folder it is on is read-only"},
      {why(std::errc::permission_denied),
       "the archive /archives/family cannot be written: you do not have permission to change files in it"},
      {why(std::errc::operation_not_permitted),
       "the archive /archives/family cannot be written: you do not have permission to change files in it"},
      {why(std::errc::io_error), "the pass journal could not be written: " + why(std::errc::io_error)},
  };
  for (const Case& c : cases) EXPECT_EQ(journal_not_written_text(vault, c.why), c.said) << c.why;
}

}  // namespace journal_test
