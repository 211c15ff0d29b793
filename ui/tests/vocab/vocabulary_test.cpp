// The vocabulary editor on a real vault folder with git: every step through
// the App driver, "vocab.toml" read back after it; adding, removing,
// placing, outside edits and kept copies, and renames across the notes.
#include "gui/handlers/vocabulary.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "gui/app/app.hpp"
#include "gui/app/messages/panels.hpp"
#include "gui/app/messages/shell.hpp"
#include "gui/app/messages/vault.hpp"
#include "gui/background/vocab_rename_job.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "history/git_vault.hpp"
#include "support/driver.hpp"
#include "test_support.hpp"
#include "text.hpp"
#include "vocab.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;
using corvane::testing::slurp;
using corvane::testing::spit;

// The folder name holds a space, so settings, git calls and file access all work on such a path.
// The couple and source vaults below build on this same folder.
fs::path vocab_vault_path(const testing::ScratchHome& home) { return home.root() / "Vocab family"; }

// I1 and I2 hold the own kind "Fair" (I3 writes it "fair"), I3 a relation
// "Lodger", one source is filed under "Wills".
void write_vocab_vault(testing::ScratchHome& home) {
  const fs::path vault = vocab_vault_path(home);
  spit(vault / "Persons" / "I1.md",
       "---\ntype: person\ngedcom_id: \"@I1@\"\ngiven: Anna\nsurname: Fair\nevents:\n- kind: Fair\n  date: \"1850\"\n---\n");
  spit(vault / "Persons" / "I2.md",
       "---\ntype: person\ngedcom_id: \"@I2@\"\ngiven: Bolek\nsurname: Fair\nevents:\n- kind: Fair\n  date: \"1851\"\n---\n");
  spit(vault / "Persons" / "I3.md",
       "---\ntype: person\ngedcom_id: \"@I3@\"\ngiven: Celina\nsurname: Fair\nevents:\n- kind: fair\n  date: \"1852\"\n"
       "relations:\n- {kind: Lodger, person: '[[I1]]'}\n---\n");
  // The lists are given by position: event kinds first, relation kinds third, source categories
  // fourth. Going through vocab_toml_text gives the file the text the program itself would produce
  // for this vocabulary.
  spit(vault / "vocab.toml", vocab_toml_text(Vocabulary{{{"Fair"}}, {}, {{"Lodger", RelationPlacement::Below}}, {}}));
  // Committing here gives each test a clean starting HEAD, so later log, show and status output
  // tells only of what the test did.
  testing::commit_all(vault, "start");
  home.write_settings(fmt::format("update_check = false\n[[vaults]]\nid = \"voc\"\nname = \"Vocab\"\npath = \"{}\"\n",
                                  vault.string()));
}

// Members are constructed in order and destroyed in reverse, so git_config is in place before the
// driver exists and outlives it. Keep it declared first.
struct VocabularyFixture : ::testing::Test {
  corvane::testing::IsolatedGitConfig git_config;
  testing::Driver d{write_vocab_vault};

  void SetUp() override {
    d.start();
    // A failed assertion in SetUp keeps the test body from running, which is what lets ws()
    // dereference the workspace without a check.
    ASSERT_TRUE(d.app().vault_open());
  }
  VaultWorkspace& ws() { return *d.app().workspace(); }
  VocabularyEditorState& editor() { return d.app().vocabulary_editor; }
  fs::path root() { return ws().vault_root; }
  fs::path file() { return root() / "vocab.toml"; }
  // Parses the file anew on each call, so comparing it with ws().vocabulary sets memory against
  // the disk.
  Vocabulary on_disk() { return load_vocab_toml(root()); }
  std::string status() { return d.app().status ? d.app().status->text : std::string(); }
  // Runs git inside the vault and returns its output unaltered, with the trailing newline. The
  // text is empty if the process gave no result.
  std::string git(std::vector<std::string> args) {
    args.insert(args.begin(), {"-C", root().string()});
    auto out = platform::run_process("git", args);
    return out ? out->stdout_text : std::string();
  }
  void add(VocabList tab, std::string name) {
    d.send(m::VocabTab{tab});
    // The message toggles the row, so sending it while the row is open would close it. A save with
    // a blank name, for one, leaves it open.
    if (!editor().vocab_add_open) d.send(m::VocabAddToggle{});
    d.send(m::VocabAddName{std::move(name)});
    d.send(m::VocabAddSave{});
  }
};

TEST_F(VocabularyFixture, AddsTrimmedTermsAndRefusesBuiltInOnes) {
  add(VocabList::Events, "  Burial ");
  // The status names "Burial" without its blanks, so the trimming comes before the check against
  // built-in kinds.
  EXPECT_EQ(status(), lookup_text_with_args("vocab.is_builtin", {{"name", "Burial"}}));
  EXPECT_FALSE(editor().vocab_add_open);
  EXPECT_EQ(on_disk().event_kind, (std::vector<NameEntry>{{"Fair"}}));
  // Built-in names are checked per list: the word refused as an event kind is accepted as a source
  // category.
  add(VocabList::Categories, "  Burial ");
  EXPECT_EQ(on_disk().source_category, (std::vector<NameEntry>{{"Burial"}}));
  // Blanks keep the row open with its text.
  d.send(m::VocabAddToggle{});
  d.send(m::VocabAddName{"   "});
  d.send(m::VocabAddSave{});
  EXPECT_TRUE(editor().vocab_add_open);
  EXPECT_EQ(editor().vocab_add_name, "   ");
  // Relations: another case is another term; the same name changes nothing.
  add(VocabList::Relations, "lodger");
  // "Lodger" is already listed with Below. Adding it again must neither double the entry nor reset
  // its placement to Same, the value the new "lodger" receives.
  add(VocabList::Relations, "Lodger");
  EXPECT_EQ(on_disk().relation_kind,
            (std::vector<RelationEntry>{{"Lodger", RelationPlacement::Below}, {"lodger", RelationPlacement::Same}}));
  EXPECT_EQ(ws().vocabulary, on_disk());
}

TEST_F(VocabularyFixture, RemovingAndPlacingSaveOnlyWhatChanged) {
  d.send(m::VocabRemove{VocabList::Events, "Fair"});
  EXPECT_EQ(status(), lookup_text_with_args("vocab.removed", {{"name", "Fair"}}));
  EXPECT_TRUE(on_disk().event_kind.empty());
  EXPECT_EQ(slurp(root() / "Persons" / "I1.md").find("Fair") != std::string::npos, true);  // notes untouched
  const std::string before = slurp(file());
  // The revision is taken next to the file's bytes so that a message without effect can be shown
  // to touch neither the disk nor the workspace's data.
  const Revision revision = ws().data_revision;
  // Below is the placement "Lodger" already has, so nothing may be saved. The Above that follows
  // is a real change and does reach the file.
  d.send(m::VocabSetPlacement{"Lodger", RelationPlacement::Below});
  EXPECT_EQ(slurp(file()), before);
  EXPECT_EQ(ws().data_revision, revision);
  d.send(m::VocabSetPlacement{"Lodger", RelationPlacement::Above});
  EXPECT_EQ(on_disk().relation_kind, (std::vector<RelationEntry>{{"Lodger", RelationPlacement::Above}}));
}

TEST_F(VocabularyFixture, TextWeDoNotKeepIsCopiedOnceAndOutsideEditsAreReadFirst) {
  // A comment and a skipped entry: kept in one copy, the next save makes none.
  const std::string hand = slurp(file()) + "# mine\n[[event_kind]]\nname = 7\n";
  spit(file(), hand);
  // A save compares the file with vocab_bytes to notice outside edits. Without this line the
  // hand-written text would count as such an edit and "Market" would not be added.
  ws().vocab_bytes = hand;  // as if the vault had been opened with it
  add(VocabList::Events, "Market");
  // The number 7 is no valid name, and neither that entry nor the comment survives a rewrite from
  // the parsed vocabulary. The copy must therefore hold the exact earlier bytes.
  EXPECT_EQ(slurp(root() / "vocab.toml.bak"), hand);
  EXPECT_EQ(status(), lookup_text_with_args("status.settings_file_kept", {{"file", "vocab.toml"}, {"copy", "vocab.toml.bak"}}));
  add(VocabList::Events, "Fete");
  // After the "Market" save the file holds only text the program wrote, so saving "Fete" has
  // nothing to preserve and no second, numbered copy appears.
  EXPECT_FALSE(fs::exists(root() / "vocab.toml.bak.1"));

  // An outside edit, then Save: not applied, the file installed, the row open.
  spit(file(), vocab_toml_text(Vocabulary{{{"Wake"}}, {}, {}, {}}));
  d.send(m::VocabAddToggle{});
  d.send(m::VocabAddName{"Harvest"});
  d.send(m::VocabAddSave{});
  EXPECT_EQ(status(), lookup_text_with_args("status.settings_file_changed", {{"file", "vocab.toml"}}));
  // Memory now holds what the outside edit wrote, "Wake" alone. "Market" and "Fete" are gone from
  // it, and "Harvest" waits in the open row for another save.
  EXPECT_EQ(ws().vocabulary, on_disk());
  EXPECT_TRUE(editor().vocab_add_open);
  EXPECT_EQ(editor().vocab_add_name, "Harvest");

  // A file where none can be written: the error, the term still listed.
  fs::remove(file());
  // A folder with something in it now bears the file's name, so no file can be put in its place
  // and the write must fail.
  fs::create_directories(file() / "in-the-way");
  // Forgetting the remembered text keeps this save from ending as an outside edit, as the one
  // above did, so it gets as far as the failing write.
  ws().vocab_bytes.reset();
  add(VocabList::Events, "Harvest");
  EXPECT_TRUE(status().starts_with("Couldn't save vocab.toml: ")) << status();
  EXPECT_EQ(ws().vocabulary.event_kind.back().name, "Harvest");
}

// Goes the whole way a user would: choose the list, open the term, type, save, then accept the
// confirmation. The other event rename tests send VocabRenameConfirmed directly and skip the
// dialog.
TEST_F(VocabularyFixture, RenameToABuiltInLabelRewritesTheNotesInOneCommit) {
  d.send(m::VocabTab{VocabList::Events});
  d.send(m::VocabRenameOpen{"Fair"});
  d.send(m::VocabRenameName{" BURIAL "});
  d.send(m::VocabRenameSave{});
  ASSERT_TRUE(ws().overlay && std::holds_alternative<ConfirmOverlay>(*ws().overlay));
  // The count is 2 because event kinds match by exact case: I1 and I2 write "Fair", while the
  // "fair" in I3 is left out. The merge wording is used since the new name meets a kind that
  // already exists.
  EXPECT_EQ(std::get<ConfirmOverlay>(*ws().overlay).body, lookup_plural_text("vocab.rename_confirm_merge", 2, {{"n", "2"}}));
  d.send(m::ConfirmAccept{});
  // The blanks around the name are dropped but its capitals stay, although it is matched to the
  // built-in kind without regard to case.
  EXPECT_EQ(status(), lookup_text_with_args("vocab.rename_done", {{"old", "Fair"}, {"new", "BURIAL"}}));
  EXPECT_FALSE(editor().vocab_rename);
  // A built-in kind needs no entry of its own, so the old term goes and none takes its place.
  EXPECT_TRUE(on_disk().event_kind.empty());
  EXPECT_EQ(ws().tree->persons.at("@I1@").events.at(0).kind, EventKind::Burial);
  EXPECT_EQ(ws().tree->persons.at("@I3@").events.at(0).kind, EventKind::Other);  // "fair" is another name
  // The three escaped bytes are the UTF-8 form of the arrow between the two names. Git ends the
  // line with a newline, which the expected text must include.
  EXPECT_EQ(git({"log", "-1", "--format=%s"}), "Kind renamed: Fair \xE2\x86\x92 BURIAL\n");
  // Notes and dictionary belong to the same commit. I3 must be missing from it, since its "fair"
  // was not renamed.
  EXPECT_EQ(git({"show", "--name-only", "--format=", "HEAD"}), "Persons/I1.md\nPersons/I2.md\nvocab.toml\n");
  EXPECT_EQ(git({"status", "--porcelain", "--", "Persons", "vocab.toml"}), "");
}

TEST_F(VocabularyFixture, RelationRenamesMatchEveryCaseAndAStaleOneChangesNothing) {
  d.send(m::VocabTab{VocabList::Relations});
  d.send(m::VocabRenameOpen{"Lodger"});
  d.send(m::VocabRenameName{"Tenant"});
  d.send(m::VocabRenameSave{});
  d.send(m::ConfirmAccept{});
  EXPECT_EQ(ws().tree->persons.at("@I3@").relations.at(0).kind, "Tenant");
  // The renamed entry keeps the placement of the old one: Below carries over from "Lodger" to
  // "Tenant".
  EXPECT_EQ(on_disk().relation_kind, (std::vector<RelationEntry>{{"Tenant", RelationPlacement::Below}}));
  EXPECT_EQ(git({"show", "--name-only", "--format=", "HEAD"}), "Persons/I3.md\nvocab.toml\n");

  // The old term gone meanwhile, or another vault: refused, nothing written.
  const std::string head = git({"rev-parse", "HEAD"});
  // The message carries the vault root it was confirmed for along with both names, so it can be
  // checked again on arrival. "Lodger" became "Tenant" above and is no longer in the list.
  d.send(m::VocabRenameConfirmed{VocabList::Relations, "Lodger", "Guest", root()});
  EXPECT_EQ(status(), lookup_text("vocab.rename_stale"));
  // Here the term does exist and only the root differs, which alone is enough for a refusal.
  d.send(m::VocabRenameConfirmed{VocabList::Relations, "Tenant", "Guest", root() / "elsewhere"});
  EXPECT_EQ(status(), lookup_text("vocab.rename_stale"));
  EXPECT_EQ(git({"rev-parse", "HEAD"}), head);
  EXPECT_EQ(on_disk().relation_kind.at(0).name, "Tenant");
}

TEST_F(VocabularyFixture, ANoteThatCannotBeWrittenIsNamedAndKeptWhileTheOthersAreWritten) {
  // The second note's file changed outside after the vault was read.
  spit(root() / "Persons" / "I2.md", slurp(root() / "Persons" / "I2.md") + "\nTheir words.\n");
  const std::string second = slurp(root() / "Persons" / "I2.md");
  // I1 is as it was read and can be rewritten. I2 has gained text since then, so writing the
  // record from memory would lose that text; it has to be left alone and reported.
  d.send(m::VocabRenameConfirmed{VocabList::Events, "Fair", "Feast", root()});
  EXPECT_NE(status(), lookup_text_with_args("vocab.rename_done", {{"old", "Fair"}, {"new", "Feast"}}));
  EXPECT_NE(status().find("I2.md"), std::string::npos) << status();
  // The whole file is compared, so neither the added words nor the old kind may have changed.
  EXPECT_EQ(slurp(root() / "Persons" / "I2.md"), second);
  EXPECT_NE(slurp(root() / "Persons" / "I1.md").find("kind: Feast"), std::string::npos);
  // The automatic snapshot may take the outside edit after the rename's commit.
  EXPECT_EQ(git({"log", "-1", "--grep=Kind renamed", "--name-only", "--format=%s"}),
            "Kind renamed: Fair \xE2\x86\x92 Feast\n\nPersons/I1.md\nvocab.toml\n");
}

TEST_F(VocabularyFixture, AJobThatThrowsHalfWayPutsEveryNoteBackAndNamesTheNotes) {
  // The output ends with a newline. The range used further down cuts that last character off, so
  // that "..HEAD" follows the hash directly.
  const std::string head = git({"rev-parse", "HEAD"});
  std::vector<std::string> before;
  // I3 is not part of this rename but is compared as well, to show that putting notes back does
  // not disturb one that was never written.
  for (const char* note : {"I1.md", "I2.md", "I3.md"}) before.push_back(slurp(root() / "Persons" / note));
  // The first note is written, then the job stops with an exception.
  VocabRenameNoteHookScope stop_after_first([](std::size_t written) {
    // The hook is told how many notes have been written so far. Throwing at 1 leaves I1 already
    // changed on disk and I2 still to come, so there is something to undo.
    if (written == 1) throw std::runtime_error("disk gone");
  });
  d.send(m::VocabRenameConfirmed{VocabList::Events, "Fair", "Feast", root()});
  ASSERT_TRUE(d.app().status);
  EXPECT_TRUE(d.app().status->is_error());
  // Both notes the rename was to write are named, none as an empty name.
  EXPECT_EQ(status().find("\u201c\u201d"), std::string::npos) << status();
  EXPECT_NE(status().find("Persons/I1.md"), std::string::npos) << status();
  EXPECT_NE(status().find("disk gone"), std::string::npos) << status();
  // Counts along with the loop below, which must name the notes in the same order as the loop that
  // filled the list.
  std::size_t i = 0;
  for (const char* note : {"I1.md", "I2.md", "I3.md"})
    EXPECT_EQ(slurp(root() / "Persons" / note), before[i++]) << note;
  // No note is committed: the automatic snapshot may take "vocab.toml",
  // which the window wrote before the job began.
  EXPECT_EQ(git({"log", "--format=%s", "--name-only", head.substr(0, head.size() - 1) + "..HEAD", "--", "Persons"}), "");
  EXPECT_EQ(git({"log", "--format=%s", "--grep=Kind renamed"}), "");
  // Empty output means the restored notes equal their committed state, with no changed or stray
  // file left under Persons.
  EXPECT_EQ(git({"status", "--porcelain", "--", "Persons"}), "");
}

// A rename whose notes were not all written: the dictionary (file and
// memory) keeps the new name only when some note took it, and every record
// in memory says what its note on disk says.
struct FailedRenameCase {
  // Describes the case and also supplies the test's name, once everything but letters and digits
  // is taken out. It must therefore stay distinct between cases.
  const char* what;
  std::vector<const char*> edited_outside;  // notes changed after the vault was read
  bool job_throws;                          // after the first note written
  // Whether "Feast" is expected to replace "Fair" in the dictionary. False means the file must be
  // byte for byte as before.
  bool dictionary_renamed;
};

// The base fixture already derives from ::testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
struct VocabularyFailedRenameFixture : VocabularyFixture, ::testing::WithParamInterface<FailedRenameCase> {};

TEST_P(VocabularyFailedRenameFixture, TheDictionaryAndTheRecordsFollowTheNotes) {
  const FailedRenameCase& c = GetParam();
  const std::string head = git({"rev-parse", "HEAD"});
  const std::string dictionary = slurp(file());
  // A copy, not a reference, since the rename changes the workspace's own vocabulary.
  const Vocabulary before = ws().vocabulary;
  for (const char* note : c.edited_outside)
    spit(root() / "Persons" / note, slurp(root() / "Persons" / note) + "\nTheir words.\n");
  // The optional installs the hook only for the throwing case, yet keeps it alive until the test
  // ends. A scope declared inside the if would be gone before the message is sent.
  std::optional<VocabRenameNoteHookScope> stop;
  if (c.job_throws) stop.emplace([](std::size_t written) {
    if (written == 1) throw std::runtime_error("disk gone");
  });
  d.send(m::VocabRenameConfirmed{VocabList::Events, "Fair", "Feast", root()});
  ASSERT_TRUE(d.app().status);
  // Holds for all three cases: a rename that reached one note of two is still reported as an
  // error.
  EXPECT_TRUE(d.app().status->is_error()) << status();

  EXPECT_EQ(ws().vocabulary, on_disk());
  if (c.dictionary_renamed) {
    // The note that could not be written still says "Fair", but the dictionary lists only "Feast",
    // because one note now uses it.
    EXPECT_EQ(on_disk().event_kind, (std::vector<NameEntry>{{"Feast"}}));
  } else {
    EXPECT_EQ(slurp(file()), dictionary);
    EXPECT_EQ(ws().vocabulary, before);
    EXPECT_EQ(git({"log", "--format=%s", "--grep=Kind renamed"}), "");
    // Stricter than the check on the commit message: no commit of any kind since the start may
    // have touched the dictionary, even one that was later undone.
    EXPECT_EQ(git({"log", "--format=%s", head.substr(0, head.size() - 1) + "..HEAD", "--", "vocab.toml"}), "");
    EXPECT_EQ(git({"status", "--porcelain", "--", "vocab.toml"}), "");
  }
  for (const char* id : {"@I1@", "@I2@"}) {
    // The id without its @ signs names the file: characters 1 and 2 of "@I1@" give "I1", hence
    // "I1.md".
    const std::string note = slurp(root() / "Persons" / (std::string(id).substr(1, 2) + ".md"));
    const std::string on_file = note.find("kind: Feast") != std::string::npos ? "Feast" : "Fair";
    // The expected value is read from each note instead of being fixed per case. With only I2
    // edited outside, I1 must say "Feast" and I2 "Fair" within the same run.
    EXPECT_EQ(ws().tree->persons.at(id).events.at(0).event_type, std::optional<std::string>(on_file)) << id;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VocabularyFailedRenameFixture,
    ::testing::Values(FailedRenameCase{"a job that throws half way", {}, true, false},
                      FailedRenameCase{"no note could be written", {"I1.md", "I2.md"}, false, false},
                      FailedRenameCase{"one note of two written", {"I2.md"}, false, true}),
    [](const ::testing::TestParamInfo<FailedRenameCase>& info) {
      // GoogleTest takes no blanks in a test name, so "no note could be written" becomes
      // "nonotecouldbewritten". The cast is needed because isalnum is undefined for negative char
      // values.
      std::string name;
      for (const char* at = info.param.what; *at; ++at)
        if (std::isalnum(static_cast<unsigned char>(*at))) name += *at;
      return name;
    });

TEST_F(VocabularyFixture, ARenameWithoutUsesCommitsTheDictionaryAlone) {
  // No note in this vault uses the category, so the rename has only the dictionary to write and
  // must still make its commit.
  add(VocabList::Categories, "Wills");
  d.send(m::VocabRenameConfirmed{VocabList::Categories, "Wills", "Testaments", root()});
  EXPECT_EQ(git({"show", "--name-only", "--format=", "HEAD"}), "vocab.toml\n");
  EXPECT_EQ(on_disk().source_category, (std::vector<NameEntry>{{"Testaments"}}));
}

TEST_F(VocabularyFixture, ARenameWhileAnImportWritesIsRefusedAndChangesNothing) {
  const std::string head = git({"rev-parse", "HEAD"});
  const std::string first = slurp(root() / "Persons" / "I1.md"), dictionary = slurp(file());
  // Setting the flag by hand puts the app in the state of a running import without starting one.
  d.app().import_progress.busy = true;
  d.send(m::VocabRenameConfirmed{VocabList::Events, "Fair", "Feast", root()});
  EXPECT_EQ(status(), lookup_text("status.import_busy"));
  EXPECT_EQ(git({"rev-parse", "HEAD"}), head);
  EXPECT_EQ(slurp(root() / "Persons" / "I1.md"), first);
  EXPECT_EQ(slurp(file()), dictionary);
  // Memory is checked besides the files: a refusal must come before any record is altered.
  EXPECT_EQ(ws().tree->persons.at("@I1@").events.at(0).event_type, std::optional<std::string>("Fair"));
}

// The vocabulary vault and a couple, I4 and I5, whose union holds a "Fair".
void write_vocab_couple_vault(testing::ScratchHome& home) {
  // The base vault comes first, with its own commit; the couple is then added on top and committed
  // separately.
  write_vocab_vault(home);
  const fs::path vault = vocab_vault_path(home);
  // Both notes carry the same union_id and the same event, each naming the other partner as
  // spouse. One union in memory thus has its text in two files.
  const auto partner = [](std::string_view self, std::string_view other, std::string_view given) {
    return fmt::format(
        "---\ntype: person\ngedcom_id: \"@{}@\"\ngiven: {}\nsurname: Kos\nmarriages:\n- spouse: '[[{}]]'\n"
        "  union_id: U9\n  events:\n  - kind: Fair\n    date: \"1870\"\n---\n",
        self, given, other);
  };
  spit(vault / "Persons" / "I4.md", partner("I4", "I5", "Dawid"));
  spit(vault / "Persons" / "I5.md", partner("I5", "I4", "Ewa"));
  testing::commit_all(vault, "a couple");
}

// There is no SetUp here, so each test starts the driver and checks that the vault is open before
// using the workspace.
struct VocabularyCoupleFixture : ::testing::Test {
  corvane::testing::IsolatedGitConfig git_config;
  testing::Driver d{write_vocab_couple_vault};
};

// The event belongs to the union and not to a person, so a rename that looked only at the persons'
// own events would miss I4 and I5. Writing just one of them would leave the two notes at odds.
TEST_F(VocabularyCoupleFixture, ARenamedUnionEventRewritesBothPartnersNotes) {
  d.start();
  ASSERT_TRUE(d.app().vault_open());
  const fs::path root = d.app().workspace()->vault_root;
  d.send(m::VocabRenameConfirmed{VocabList::Events, "Fair", "Feast", root});
  const auto git = [&](std::vector<std::string> args) {
    args.insert(args.begin(), {"-C", root.string()});
    auto out = platform::run_process("git", args);
    return out ? out->stdout_text : std::string();
  };
  EXPECT_EQ(git({"show", "--name-only", "--format=", "HEAD"}),
            "Persons/I1.md\nPersons/I2.md\nPersons/I4.md\nPersons/I5.md\nvocab.toml\n");
  for (const char* note : {"I4.md", "I5.md"}) {
    const std::string text = slurp(root / "Persons" / note);
    EXPECT_NE(text.find("kind: Feast"), std::string::npos) << note << "\n" << text;
    // The plain word can be searched for because this couple's surname is Kos. In I1 and I2 it
    // would also be found as the surname.
    EXPECT_EQ(text.find("Fair"), std::string::npos) << note << "\n" << text;
  }
  EXPECT_EQ(git({"status", "--porcelain", "--", "Persons", "vocab.toml"}), "");
}

TEST_F(VocabularyCoupleFixture, AFailedRenamePutsTheUnionsEventBackInMemory) {
  d.start();
  ASSERT_TRUE(d.app().vault_open());
  const fs::path root = d.app().workspace()->vault_root;
  VocabRenameNoteHookScope stop_after_first([](std::size_t written) {
    if (written == 1) throw std::runtime_error("disk gone");
  });
  d.send(m::VocabRenameConfirmed{VocabList::Events, "Fair", "Feast", root});
  const FamilyTree& tree = *d.app().workspace()->tree;
  // The union's key in the tree is not assumed to be U9; it is looked up through I4, who has this
  // one marriage.
  const std::string& union_of = tree.persons.at("@I4@").families_as_spouse.at(0);
  // The old kind must return to the union's record as well as to the persons' events, and the
  // dictionary entry must return with it.
  EXPECT_EQ(tree.families.at(union_of).events.at(0).event_type, std::optional<std::string>("Fair"));
  EXPECT_EQ(d.app().workspace()->vocabulary.event_kind, (std::vector<NameEntry>{{"Fair"}}));
}

// The vocabulary vault and one source, S1, filed under the own category
// "Wills".
void write_vocab_source_vault(testing::ScratchHome& home) {
  write_vocab_vault(home);
  const fs::path vault = vocab_vault_path(home);
  spit(vault / "Sources" / "S1.md", "---\ntype: source\ntitle: Town wills\ngedcom_id: '@S1@'\ncategory: Wills\n---\n");
  // Replaces the base vault's dictionary with one that also lists "Wills" in the fourth list, so
  // the category can be renamed as an own term.
  spit(vault / "vocab.toml",
       vocab_toml_text(Vocabulary{{{"Fair"}}, {}, {{"Lodger", RelationPlacement::Below}}, {{"Wills"}}}));
  testing::commit_all(vault, "a source");
}

struct VocabularySourceFixture : ::testing::Test {
  corvane::testing::IsolatedGitConfig git_config;
  testing::Driver d{write_vocab_source_vault};
};

// Covers text held in open forms, which the rename must reach besides the stored note. Otherwise a
// later save of either form would bring the old category back.
TEST_F(VocabularySourceFixture, ARenamedCategoryReachesTheOpenSourceFormAndTheOpenDraftsCitations) {
  d.start();
  ASSERT_TRUE(d.app().vault_open());
  VaultWorkspace& ws = *d.app().workspace();
  const fs::path root = ws.vault_root;
  ws.selected_person = "@I1@";
  // Opens a draft for the selected person, stored under that person's id, so selected_person has
  // to be set beforehand.
  d.send(m::BeginEdit{});
  ASSERT_TRUE(ws.edit_states.contains("@I1@"));
  SourceCitation cited;
  // This citation exists only in the unsaved draft. No person's note holds it, which is why the
  // commit checked below lists S1 and the dictionary but not I1.
  cited.new_category = "Wills";
  ws.edit_states.at("@I1@").draft.citations.push_back(cited);
  d.send(m::EditSource{"@S1@"});
  ASSERT_TRUE(ws.sources.draft);
  ASSERT_EQ(ws.sources.draft->category, "Wills");

  d.send(m::VocabRenameConfirmed{VocabList::Categories, "Wills", "Testaments", root});
  EXPECT_EQ(ws.sources.draft->category, "Testaments") << (d.app().status ? d.app().status->text : "");
  // Checked again because the rename must not discard the open draft, and at() below would throw
  // if it had.
  ASSERT_TRUE(ws.edit_states.contains("@I1@"));
  EXPECT_EQ(ws.edit_states.at("@I1@").draft.citations.back().new_category, std::optional<std::string>("Testaments"));
  EXPECT_NE(slurp(root / "Sources" / "S1.md").find("category: Testaments"), std::string::npos) << slurp(root / "Sources" / "S1.md");
  auto shown = platform::run_process("git", {"-C", root.string(), "show", "--name-only", "--format=", "HEAD"});
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->stdout_text, "Sources/S1.md\nvocab.toml\n");
  // The source form drawn in the window shows the new category.
  d.send(m::TogglePanel{PanelId::Sources});
  d.advance(std::chrono::milliseconds(1000));  // the panel slides open
  tk::testing::Simulator& window = d.view({1280, 4000});
  ASSERT_TRUE(window.find_text(lookup_text("sources.edit")));
  // The stored note has the new name too: the form counts no change of its own.
  EXPECT_FALSE(window.find_text(text::to_upper(lookup_text("form.changed"))));
  EXPECT_FALSE(window.find_text(lookup_plural_text("form.changes", 1)));
  // The category's combo, opened by a click, offers the name it holds.
  const auto category = window.find_text(lookup_text("placeholder.category"));
  ASSERT_TRUE(category);
  window.click_at(category->bounds.center());
  // The view is taken again after the click, since the list of choices appears only once the combo
  // is open.
  tk::testing::Simulator& opened = d.view({1280, 4000});
  EXPECT_TRUE(opened.find_text("Testaments"));
  // The old name must be gone from the choices as well as from the field, so the combo follows the
  // renamed dictionary.
  EXPECT_FALSE(opened.find_text("Wills"));
}

TEST_F(VocabularyFixture, AForeignMessageIsHandedBackUnchanged) {
  const VocabularyEditorState before = editor();
  // Calls the handler directly, without the driver, because the outcome it returns is what matters
  // here: a message it does not know must come back inside Pass, still of its own type, for
  // another handler to take.
  HandlerOutcome outcome = handle_vocabulary_message(d.app(), Message(m::GapRuleAdd{}));
  ASSERT_FALSE(outcome.is_consumed());
  EXPECT_TRUE(std::get<HandlerOutcome::Pass>(outcome.value).message.get_if<m::GapRuleAdd>());
  // The state was copied before the call, so these comparisons show that passing a message on
  // leaves the open tab and any rename in progress as they were.
  EXPECT_EQ(editor().vocab_tab, before.vocab_tab);
  EXPECT_EQ(editor().vocab_rename, before.vocab_rename);
}

}  // namespace
}  // namespace corvane::ui
