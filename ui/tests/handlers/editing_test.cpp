// Saving an edited person end to end: the example vault copied into a
// scratch git repository, opened through the driver, the form's messages
// sent as the form sends them, the note-writing job and the automatic
// commit run inline.
#include "gui/handlers/editing.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <map>

#include <fmt/format.h>

#include "gui/handlers/edit_form.hpp"
#include "history/git_vault.hpp"
#include "support/app_status.hpp"
#include "support/committed_example.hpp"
#include "support/driver.hpp"
#include "person_title_links.hpp"
#include "test_support.hpp"
#include "vault_ops/vault_ops_support.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;
using corvane::testing::slurp;
using corvane::testing::spit;

using corvane::testing::replaced_all;

// The example family, committed, opened with autocommit on.
struct SavedPersonVault : testing::CommittedExampleVault {
  // BeginEdit carries no id, so the person is first made the selected one. A failed ASSERT in here
  // returns from this helper, not from the test that called it.
  void edit(const std::string& id) {
    ws().selected_person = id;
    d->send(m::BeginEdit{});
    ASSERT_EQ(ws().edited_person, id);
  }
  // Moves a file's time on, as an editor saving it a little later would.
  void touch_later(const fs::path& file) {
    // The five seconds are added to the file's own time, not to the clock's, so the stamp changes
    // at once and the test needs no sleep, even where the rewrite came within one tick of the file
    // system's clock.
    fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(5));
  }
};

TEST_F(SavedPersonVault, ANameChangeWritesTheNoteAndTheRelativesRetitledNotesAndCommits) {
  // Read before the edit begins: these are the baselines from which the expected texts further
  // down are built.
  const std::string i1 = note("Persons/I1.md"), i2 = note("Persons/I2.md"), i5 = note("Persons/I5.md");
  edit("@I1@");
  d->send(m::EditGiven{"Wojtek"});
  d->send(m::Save{});

  EXPECT_EQ(status(), "Saved.");
  EXPECT_FALSE(ws().edited_person) << "the form closes";
  EXPECT_EQ(ws().tree->persons.at("@I1@").name.given, "Wojtek");
  // The note and every note linking to it, byte for byte as before but the name.
  EXPECT_EQ(note("Persons/I1.md"), replaced_all(replaced_all(i1, "Wojciech Wrona", "Wojtek Wrona"), "given: Wojciech", "given: Wojtek"));
  EXPECT_EQ(note("Persons/I2.md"), replaced_all(i2, "[[I1|Wojciech Wrona]]", "[[I1|Wojtek Wrona]]"));
  // Guards the next comparison: if I5 held no such link, replaced_all would change nothing and an
  // unwritten note would pass.
  EXPECT_NE(i5.find("[[I1|Wojciech Wrona]]"), std::string::npos) << "a child of the couple links its father";
  EXPECT_EQ(note("Persons/I5.md"), replaced_all(i5, "[[I1|Wojciech Wrona]]", "[[I1|Wojtek Wrona]]"));
  // front() on an empty list is undefined, so the test stops here if there are no messages.
  ASSERT_FALSE(messages().empty());
  EXPECT_EQ(messages().front(), "Saved: Wojtek Wrona");
}

// A rename that gives a namesake a new title ("Jan Wrona" becoming "Jan
// Wrona (1864)" once a second Jan Wrona exists) retitles the namesake's own
// note and the notes linking to it, in the save's one commit.
TEST_F(SavedPersonVault, ARenameThatRetitlesANamesakeRewritesTheNamesakesNoteInTheSameCommit) {
  // The starting point matters: the title has no year yet, so the "(1864)" found later must come
  // from this save.
  ASSERT_EQ(corvane::testing::note_first_alias(note("Persons/I5.md")), "Jan Wrona");
  // Every link agrees with its title beforehand, so a mismatch found after the save was caused by
  // the save.
  ASSERT_TRUE(corvane::testing::person_links_not_showing_their_title(vault).empty());
  edit("@I29@");  // Piotr Wrona, born 1946: no relative of Jan's
  d->send(m::EditGiven{"Jan"});
  d->send(m::Save{});

  EXPECT_EQ(status(), "Saved.");
  EXPECT_EQ(corvane::testing::note_first_alias(note("Persons/I29.md")), "Jan Wrona (1946)");
  EXPECT_EQ(corvane::testing::note_first_alias(note("Persons/I5.md")), "Jan Wrona (1864)") << "the namesake's note is retitled";
  EXPECT_EQ(corvane::testing::person_links_not_showing_their_title(vault), std::vector<std::string>{}) << "every link shows its note's title";
  // With the format %s the output is the subject line followed by the paths the commit touched, so
  // one string answers both questions.
  const std::string committed =
      vault_ops_testing::git_in(vault, {"show", "--name-only", "--format=%s", "HEAD"});
  // Cuts at the first newline to leave the subject alone. It carries the plain name, without the
  // year that the note's title gained.
  EXPECT_EQ(committed.substr(0, committed.find('\n')), "Saved: Jan Wrona");
  EXPECT_NE(committed.find("Persons/I5.md"), std::string::npos) << committed;
  EXPECT_NE(committed.find("Persons/I29.md"), std::string::npos) << committed;
  // Untracked files are left out of the listing, so the check covers files git already knows, the
  // two retitled notes among them.
  EXPECT_EQ(vault_ops_testing::git_in(vault, {"status", "--porcelain", "--untracked-files=no"}), "") << "nothing left uncommitted";
}

TEST_F(SavedPersonVault, ANewPlaceAndAFreeTextSourceBecomeNotesWithTheirSentence) {
  edit("@I1@");
  d->send(m::EditBirthPlace{"Zielona Wola"});
  d->send(m::AddCitation{fact::Person{}, 0});
  // The added citation is the last row, so its index is the size less one, read after AddCitation:
  // with two citations before, the size is now 3 and the index 2.
  const std::size_t last = ws().edit_states.at("@I1@").draft.citations.size() - 1;
  d->send(m::EditCitationSource{fact::Person{}, 0, last, "Family letters"});
  d->send(m::EditCitationCategory{fact::Person{}, 0, last, "letters"});
  d->send(m::Save{});

  // Searched for rather than compared whole, because the status also holds the sentence about the
  // created place.
  EXPECT_NE(status().find("Saved."), std::string::npos) << status();
  EXPECT_NE(status().find("created place “Zielona Wola”"), std::string::npos) << status();
  const Person& saved = ws().tree->persons.at("@I1@");
  // Each level is optional, and the next line reads through all of them; the chain stops at the
  // first that is empty.
  ASSERT_TRUE(saved.birth && saved.birth->place && saved.birth->place->id);
  const std::string place_id = saved.birth->place->id->value;
  EXPECT_TRUE(fs::exists(vault / "Places" / (place_id + ".md"))) << place_id;
  ASSERT_FALSE(saved.sources.empty());
  // get_if gives null when the target holds another alternative of the variant, such as text that
  // was not turned into a link. The pointer must pass the assertion before it is read.
  const auto* linked = std::get_if<SourceId>(&saved.sources.back().target);
  ASSERT_NE(linked, nullptr) << "the free text now links its new source";
  const std::string source_note = note(fs::path("Sources") / (linked->value + ".md"));
  EXPECT_NE(source_note.find("Family letters"), std::string::npos);
  EXPECT_NE(source_note.find("letters"), std::string::npos);
  // The pattern ends at the bar, so it matches the link by its id whatever title is shown after
  // it.
  EXPECT_NE(note("Persons/I1.md").find(fmt::format("[[{}|", place_id)), std::string::npos);
}

TEST_F(SavedPersonVault, ACoupleFactEnteredTwiceIsRefusedAndNothingIsWritten) {
  const std::string before = note("Persons/I1.md");
  edit("@I1@");
  // The messages below address union 0, which has to exist.
  ASSERT_FALSE(ws().edit_states.at("@I1@").draft.unions.empty());
  // Both passes enter the same kind and the same date. The row is worked out anew each time, since
  // each AddCoupleEvent lengthens event_rows by one.
  for (int i = 0; i < 2; ++i) {
    d->send(m::AddCoupleEvent{0});
    const std::size_t row = ws().edit_states.at("@I1@").draft.unions[0].event_rows.size() - 1;
    d->send(m::EditCoupleEvent{0, row, event_edit::Kind{"engagement"}});
    d->send(m::EditCoupleEvent{0, row, event_edit::Date{"1861"}});
  }
  d->send(m::Save{});
  EXPECT_NE(status().find("twice for this union"), std::string::npos) << status();
  EXPECT_TRUE(app().status && app().status->is_error());
  EXPECT_EQ(ws().edited_person, "@I1@") << "the form stays";
  EXPECT_EQ(note("Persons/I1.md"), before);
}

TEST_F(SavedPersonVault, ANoteChangedOnDiskAfterEditIsNotOverwrittenIsNamedAndTheSecondSaveWrites) {
  edit("@I1@");
  const fs::path file = vault / "Persons" / "I1.md";
  const std::string outside = note("Persons/I1.md") + "A line typed in another editor.\n";
  spit(file, outside);
  // Must come after edit(), which is when the form learns the file's state; the later time is what
  // sets the file apart from that state.
  touch_later(file);
  d->send(m::EditNickname{"Wojtuś"});
  d->send(m::Save{});

  EXPECT_EQ(note("Persons/I1.md"), outside) << "the outside change stays";
  EXPECT_TRUE(app().status && app().status->is_error());
  EXPECT_NE(status().find("Persons/I1.md"), std::string::npos) << status();
  ASSERT_EQ(ws().edited_person, "@I1@") << "the form keeps its draft";
  EXPECT_EQ(ws().edit_states.at("@I1@").draft.nickname, "Wojtuś");
  // A reference into edit_states, read before the next message is sent, as a save that closes the
  // form may drop the entry.
  const LoadedNoteState& known = ws().edit_states.at("@I1@").loaded;
  ASSERT_EQ(known.kind, LoadedNoteState::Kind::Present) << "the edit now knows the file as it is";
  EXPECT_TRUE(known.stamp.matches(*note_disk_stamp(file)));

  d->advance(std::chrono::seconds(7));  // the error line's hold
  d->send(m::Save{});
  EXPECT_EQ(status(), "Saved.");
  EXPECT_NE(note("Persons/I1.md").find("Wojtuś"), std::string::npos);
}

TEST_F(SavedPersonVault, ARelativesNoteLeftAloneIsReadBackSoTheGraphShowsTheFile) {
  edit("@I1@");
  const fs::path file = vault / "Persons" / "I2.md";
  // I2 is not the person being edited. Its note matters because it links to I1, so a new given
  // name there means rewriting this file too.
  const std::string outside = replaced_all(note("Persons/I2.md"), "sex: female\n", "sex: female\nnickname: Kasia\n");
  spit(file, outside);
  touch_later(file);
  d->send(m::EditGiven{"Wojtek"});
  d->send(m::Save{});

  EXPECT_TRUE(app().status && app().status->is_error());
  EXPECT_EQ(note("Persons/I2.md"), outside) << "the outside change stays";
  EXPECT_EQ(note("Persons/I1.md").find("given: Wojtek"), std::string::npos) << "a refused save writes no note";
  EXPECT_EQ(ws().tree->persons.at("@I2@").name.nickname, std::optional<std::string>("Kasia"))
      << "the graph shows the note as it is on disk";
  ASSERT_EQ(ws().edited_person, "@I1@") << "the form keeps its draft";
  // The second Save writes the relative's note with its new link title.
  d->advance(std::chrono::seconds(7));
  d->send(m::Save{});
  EXPECT_EQ(status(), "Saved.");
  // Both changes must be in the file: the nickname typed outside and the link title from the
  // rename.
  EXPECT_NE(note("Persons/I2.md").find("nickname: Kasia"), std::string::npos);
  EXPECT_NE(note("Persons/I2.md").find("[[I1|Wojtek Wrona]]"), std::string::npos) << note("Persons/I2.md");
}

TEST_F(SavedPersonVault, AReadOnlyPersonsFolderKeepsTheFormAndOneSaveAfterChmodWritesEveryNote) {
  // Permission bits do not hold back the superuser, so the first save would succeed and the test
  // would prove nothing.
  if (geteuid() == 0) GTEST_SKIP() << "the superuser writes into read-only folders";
  edit("@I1@");
  d->send(m::EditGiven{"Wojtek"});
  // Read and execute still let the folder be listed and its notes opened, but no entry can be
  // created, renamed or removed in it.
  fs::permissions(vault / "Persons", fs::perms::owner_read | fs::perms::owner_exec);
  d->send(m::Save{});
  // Restored before any assertion, because a failed ASSERT would leave the test with a folder
  // whose contents cannot be deleted.
  fs::permissions(vault / "Persons", fs::perms::owner_all);
  EXPECT_TRUE(app().status && app().status->is_error());
  ASSERT_EQ(ws().edited_person, "@I1@");
  d->advance(std::chrono::seconds(7));
  d->send(m::Save{});
  EXPECT_EQ(status(), "Saved.");
  EXPECT_NE(note("Persons/I1.md").find("given: Wojtek"), std::string::npos);
  EXPECT_NE(note("Persons/I2.md").find("[[I1|Wojtek Wrona]]"), std::string::npos);
}

TEST_F(SavedPersonVault, ACommitThatFailsKeepsTheNoteShowsOneErrorAndTheNextSaveCommitsBoth) {
  // The count before the save: unchanged after the failed commit, and one higher after the next
  // save.
  const std::size_t commits = messages().size();
  // A lock git cannot take (a stale one it would clear).
  fs::create_directory(vault / ".git" / "index.lock");
  edit("@I1@");
  d->send(m::EditNickname{"Wojtuś"});
  d->send(m::Save{});
  EXPECT_NE(note("Persons/I1.md").find("Wojtuś"), std::string::npos) << "the note is written";
  EXPECT_EQ(messages().size(), commits);
  EXPECT_TRUE(app().status && app().status->is_error()) << status();
  EXPECT_TRUE(app().pending_commit_message) << "its message waits";

  fs::remove(vault / ".git" / "index.lock");
  EXPECT_NE(note("Persons/I1.md").find("Wojtuś"), std::string::npos);
  edit("@I2@");
  d->send(m::EditNickname{"Kasia"});
  d->send(m::Save{});
  // One more, not two: the waiting change goes into the second save's commit, and that commit
  // bears the second person's name.
  ASSERT_EQ(messages().size(), commits + 1);
  EXPECT_EQ(messages().front(), "Saved: Katarzyna Wrona");
  // The one commit holds both notes: nothing is left uncommitted.
  auto changed = git_output(vault, {"status", "--porcelain", "--", "Persons"});
  ASSERT_TRUE(changed);
  EXPECT_EQ(*changed, "");
  // The empty format drops the commit's header, leaving the file names.
  auto shown = git_output(vault, {"show", "--name-only", "--format=", "HEAD"});
  ASSERT_TRUE(shown);
  EXPECT_NE(shown->find("Persons/I1.md"), std::string::npos) << *shown;
  EXPECT_NE(shown->find("Persons/I2.md"), std::string::npos) << *shown;
}

TEST_F(SavedPersonVault, TypingDuringTheJobStaysInTheForm) {
  edit("@I1@");
  d->send(m::EditNickname{"Wojtuś"});
  // Calling update directly hands back the job unrun, which leaves room for a message between the
  // start of the save and its end. Going through send would finish the job first.
  tk::Task job = app().update(m::Save{});
  d->send(m::EditNickname{"Wojtuś W."});
  d->run(std::move(job));
  EXPECT_EQ(status(), "Saved.");
  ASSERT_EQ(ws().edited_person, "@I1@") << "the draft typed meanwhile stays open";
  EXPECT_EQ(ws().edit_states.at("@I1@").draft.nickname, "Wojtuś W.");
  EXPECT_NE(note("Persons/I1.md").find("Wojtuś"), std::string::npos);
  // Nothing is typed during this save, so the draft matches what was written and the form closes.
  d->send(m::Save{});
  EXPECT_EQ(status(), "Saved.");
  EXPECT_FALSE(ws().edited_person);
  EXPECT_NE(note("Persons/I1.md").find("Wojtuś W."), std::string::npos);
}

TEST_F(SavedPersonVault, ACancelledNewPersonAndItsNewRelativesLeaveNoFileAndNoGraphEntry) {
  const std::size_t persons = ws().tree->persons.size();
  d->send(m::NewPerson{});
  ASSERT_TRUE(ws().edited_person);
  // Copied out, since cancelling ends the edit and the id is still needed to look the person up
  // afterwards.
  const std::string id = *ws().edited_person;
  d->send(m::EditGiven{"Nowa"});
  d->send(m::EditPersonChildCreate{"Mały Nowak", Sex::Male});
  d->send(m::EditPersonAddParentCouple{});
  d->send(m::EditPersonParentCreate{0, "Stary Nowak", Sex::Male});
  // Three more: the new person, the child and the parent. The added couple is an empty slot and
  // counts for no one until its parent is created.
  EXPECT_EQ(ws().tree->persons.size(), persons + 3);
  d->send(m::CancelEdit{});
  EXPECT_FALSE(ws().overlay) << "a new person is dropped without asking";
  EXPECT_EQ(ws().tree->persons.size(), persons);
  EXPECT_FALSE(ws().tree->persons.contains(id));
  EXPECT_TRUE(ws().edit_states.empty());
  // One search covers all three, because "Nowa" is also the start of the relatives' surname
  // "Nowak".
  for (const auto& entry : fs::directory_iterator(vault / "Persons"))
    EXPECT_EQ(note(fs::path("Persons") / entry.path().filename()).find("Nowa"), std::string::npos);
}

TEST_F(SavedPersonVault, ARelativeMadeInTheFormThatTheSaveNoLongerNamesLeavesTheGraph) {
  const std::size_t persons = ws().tree->persons.size();
  edit("@I1@");
  const std::size_t children = ws().edit_states.at("@I1@").draft.children.size();
  d->send(m::EditPersonChildCreate{"Kept Wrona", Sex::Male});
  d->send(m::EditPersonChildCreate{"Dropped Wrona", Sex::Female});
  // Rows count from zero, so the two new children follow the existing ones: with three at first,
  // Kept is row 3 and Dropped is row 4, which is children + 1.
  d->send(m::EditPersonChildRemove{children + 1});
  d->send(m::Save{});
  EXPECT_EQ(status(), "Saved.");
  EXPECT_EQ(ws().tree->persons.size(), persons + 1);
  std::size_t kept = 0, dropped = 0;
  for (const auto& entry : fs::directory_iterator(vault / "Persons")) {
    const std::string text = note(fs::path("Persons") / entry.path().filename());
    // Each comparison adds 0 or 1, so a note counts once at most. "given: Kept" picks out the
    // child's own note and passes over links to it, while the bare "Dropped" below would catch a
    // leftover link as well.
    kept += text.find("given: Kept") != std::string::npos;
    dropped += text.find("Dropped") != std::string::npos;
  }
  EXPECT_EQ(kept, 1u);
  EXPECT_EQ(dropped, 0u);
}

}  // namespace
}  // namespace corvane::ui
