// A vocabulary rename as the window runs it, in a real child process
// killed at each step boundary of its pass (journal_kill_support.hpp):
// after one open the vault holds every note and "vocab.toml" as they were,
// or every one as the rename leaves them, never the dictionary with the new
// name over notes with the old one.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>

#include <fmt/format.h>

#include "gui/app/app.hpp"
#include "gui/app/messages/panels.hpp"
#include "gui/app/workspace.hpp"
#include "support/app_status.hpp"
#include "support/driver.hpp"
#include "test_support.hpp"
#include "vault/git.hpp"
#include "vault/git_commit.hpp"
#include "vault/journal_kill_support.hpp"
#include "vocab.hpp"

namespace corvane::ui::vocab_pass_kill_test {

namespace fs = std::filesystem;
using corvane::testing::spit;

// Sets the length of the pass: the army rename changes all 20 notes and the lodger merge 19, as I1
// only lets the rooms. With fewer notes the tests might not reach the 30 kills they ask for.
constexpr int kNotes = 20;

// Person i gets the year 18 followed by 10 + i, so 1811 for the first and 1830 for the twentieth.
// Up to 89 notes this stays a four-digit year. The dictionary is written before the commit, so
// that the first commit holds the whole old state.
void write_army_vault(const fs::path& vault) {
  for (int i = 1; i <= kNotes; ++i)
    spit(vault / fmt::format("Persons/I{}.md", i),
         fmt::format("---\ntype: person\nid: \"@I{}@\"\ngiven: Soldier{}\nsurname: Nowak\nevents:\n- kind: Army service\n"
                     "  date: \"18{}\"\n---\n",
                     i, i, 10 + i));
  spit(vault / "vocab.toml", vocab_toml_text(Vocabulary{{{"Army service"}}, {}, {}, {}}));
  // A failed ASSERT leaves only this helper, not the test that called it.
  ASSERT_TRUE(ensure_git_repo(vault));
  ASSERT_TRUE(git_commit_vault(vault, "first").has_value());
}

// Lodgers (a kind placed below) of I1, merged into the boarders placed
// beside: the old kind and its placement must come back with the notes.
void write_lodger_vault(const fs::path& vault) {
  spit(vault / "Persons/I1.md", "---\ntype: person\nid: \"@I1@\"\ngiven: Landlord\nsurname: Nowak\n---\n");
  // Starts at 2, because I1 is the person the others point to. The doubled braces are how fmt
  // writes a single one, and the quotes keep YAML from reading [[I1]] as a list within a list.
  for (int i = 2; i <= kNotes; ++i)
    spit(vault / fmt::format("Persons/I{}.md", i),
         fmt::format("---\ntype: person\nid: \"@I{}@\"\ngiven: Lodger{}\nsurname: Nowak\n"
                     "relations:\n- {{kind: Lodger, person: '[[I1]]'}}\n---\n",
                     i, i));
  spit(vault / "vocab.toml", vocab_toml_text(Vocabulary{
                                 {}, {}, {{"Lodger", RelationPlacement::Below}, {"Boarder", RelationPlacement::Same}}, {}}));
  ASSERT_TRUE(ensure_git_repo(vault));
  ASSERT_TRUE(git_commit_vault(vault, "first").has_value());
}

// Shared by both children, so the lodger vault is opened under the id "army" as well.
std::string army_settings(const fs::path& vault) {
  return fmt::format(
      "update_check = false\nautocommit = false\n[[vaults]]\nid = \"army\"\nname = \"Army\"\npath = \"{}\"\n",
      vault.string());
}

// Run only as the child of the kill test below.
TEST(VocabRenameKillChild, RenameArmyService) {
  // The variable is unset in a plain run of the test program. The skip must come before the
  // pointer is used, as a path cannot be made from null.
  const char* vault = std::getenv("CORVANE_TEST_CHILD_VAULT");
  if (!vault) GTEST_SKIP() << "run by VocabRenameKill.KilledAtEveryStepIsOldOrNewAfterOneOpen";
  testing::Driver d([&](testing::ScratchHome& home) { home.write_settings(army_settings(vault)); });
  d.start();
  ASSERT_TRUE(d.app().vault_open());
  // Sends the confirmed rename itself, so no dialog has to be answered in the child.
  d.send(m::VocabRenameConfirmed{VocabList::Events, "Army service", "Military service", fs::path(vault)});
  // Read back from disk. at(0) throws if the list came out empty, which fails the child as well.
  EXPECT_EQ(load_vocab_toml(vault).event_kind.at(0).name, "Military service");
}

// Run only as the child of the kill test below.
TEST(VocabRenameKillChild, MergeLodgerIntoBoarder) {
  const char* vault = std::getenv("CORVANE_TEST_CHILD_VAULT");
  if (!vault) GTEST_SKIP() << "run by VocabRenameKill.ARelationMergeKilledAtEveryStepIsOldOrNew";
  testing::Driver d([&](testing::ScratchHome& home) { home.write_settings(army_settings(vault)); });
  d.start();
  ASSERT_TRUE(d.app().vault_open());
  d.send(m::VocabRenameConfirmed{VocabList::Relations, "Lodger", "Boarder", fs::path(vault)});
  // Two kinds before the merge, one after it: "Lodger" is gone and "Boarder" is not doubled.
  EXPECT_EQ(load_vocab_toml(vault).relation_kind.size(), 1u);
}

TEST(VocabRenameKill, ARelationMergeKilledAtEveryStepIsOldOrNew) {
  corvane::testing::IsolatedGitConfig git_config;
  const fs::path base = corvane::testing::fresh_test_dir("vocab-merge-kill");
  // The name must be the full name of the child test, and the function writes the vault which that
  // test opens.
  const testing_kill::KillChild child{"VocabRenameKillChild.MergeLodgerIntoBoarder",
                                      [](const fs::path& v) { write_lodger_vault(v); }};
  // One run without a kill comes first, as its files before and after are the two states that each
  // killed run is held against.
  const testing_kill::PassStates states = testing_kill::run_pass_through(base, child);
  ASSERT_TRUE(states.ran) << states.run_output;
  const testing_kill::VaultFiles& old_state = states.old_state;
  const testing_kill::VaultFiles& new_state = states.new_state;
  // If both states were the same, each outcome would match and the table would prove nothing.
  ASSERT_NE(old_state.at("vocab.toml"), new_state.at("vocab.toml"));
  EXPECT_NE(new_state.at("Persons/I2.md").find("Boarder"), std::string::npos) << new_state.at("Persons/I2.md");

  const testing_kill::KillTable table = testing_kill::kill_at_every_step(base, child, old_state, new_state);
  std::cout << table.text();
  // A lower bound on the kills, so that the test cannot pass because the child was hardly ever
  // stopped. The old count shows that some of the kills came early enough to leave the vault as it
  // was.
  EXPECT_GE(table.killed, 30) << table.text();
  EXPECT_GT(table.old_count, 0) << table.text();
  // Reached only when no ASSERT has failed, so after such a failure the folder is still there to
  // look at.
  fs::remove_all(base);
}

TEST(VocabRenameKill, KilledAtEveryStepIsOldOrNewAfterOneOpen) {
  corvane::testing::IsolatedGitConfig git_config;
  const fs::path base = corvane::testing::fresh_test_dir("vocab-rename-kill");
  const testing_kill::KillChild child{"VocabRenameKillChild.RenameArmyService",
                                      [](const fs::path& v) { write_army_vault(v); }};
  const testing_kill::PassStates states = testing_kill::run_pass_through(base, child);
  ASSERT_TRUE(states.ran) << states.run_output;
  const testing_kill::VaultFiles& old_state = states.old_state;
  const testing_kill::VaultFiles& new_state = states.new_state;
  const std::chrono::milliseconds run_time = states.run_time;
  ASSERT_NE(old_state.at("vocab.toml"), new_state.at("vocab.toml"));
  // Each note must carry the new name in the finished state; otherwise a vault that was only
  // partly renamed could pass as the new one.
  for (int i = 1; i <= kNotes; ++i) {
    const std::string rel = fmt::format("Persons/I{}.md", i);
    EXPECT_NE(new_state.at(rel).find("Military service"), std::string::npos) << new_state.at(rel);
  }

  testing_kill::KillTable table = testing_kill::kill_at_every_step(base, child, old_state, new_state);
  // Five further kills, not tied to a step boundary, are added to the same table. The time of the
  // full run is handed over so that the moments can fall within the pass.
  testing_kill::kill_at_random_moments(base, child, old_state, new_state, 5, run_time, table);
  std::cout << table.text();
  EXPECT_GE(table.killed, 30) << table.text();
  EXPECT_GT(table.old_count, 0) << table.text();
  // Together with the old count this shows that the kills fell on both sides of the point from
  // which the rename is carried through.
  EXPECT_GT(table.new_count, 0) << table.text();
  fs::remove_all(base);
}

}  // namespace corvane::ui::vocab_pass_kill_test
