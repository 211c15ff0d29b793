// A place merge as the window writes it, in a real child process killed at
// each step boundary of its pass (journal_kill_support.hpp): after one open
// the vault holds every note as it was, or every note as the merge leaves
// it: the kept note with the absorbed one's name, every reference moved,
// the absorbed note gone.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "gui/app/workspace.hpp"
#include "gui/handlers/place_writes.hpp"
#include "notes/note_parsers.hpp"
#include "places/merge.hpp"
#include "support/driver.hpp"
#include "test_support.hpp"
#include "vault/git.hpp"
#include "vault/git_commit.hpp"
#include "vault/journal_kill_support.hpp"

namespace corvane::ui::place_pass_kill_test {

namespace fs = std::filesystem;
using corvane::testing::spit;

constexpr int kReferences = 27;

const std::string kKeptNote = "---\nname: Kraków\ntype: place\nid: L1\nlat: 50.06\nlon: 19.94\n---\nMarket square.\n";
const std::string kAbsorbedNote = "---\ntype: place\nid: L2\nname: Cracow\naliases:\n- Krakau\n---\nOld spelling.\n";

// Persons born in "Cracow", the place that is merged into Kraków.
void write_merge_vault(const fs::path& vault) {
  spit(vault / "Places/L1.md", kKeptNote);
  spit(vault / "Places/L2.md", kAbsorbedNote);
  for (int i = 1; i <= kReferences; ++i)
    spit(vault / fmt::format("Persons/I{}.md", i),
         fmt::format("---\ntype: person\nid: \"@I{}@\"\ngiven: Child{}\nsurname: Nowak\nbirthplace: '[[L2|Cracow]]'\n---\n",
                     i, i));
  ASSERT_TRUE(ensure_git_repo(vault));
  ASSERT_TRUE(git_commit_vault(vault, "first").has_value());
}

std::string merge_settings(const fs::path& vault) {
  return fmt::format(
      "update_check = false\nautocommit = false\n[[vaults]]\nid = \"krak\"\nname = \"Krak\"\npath = \"{}\"\n",
      vault.string());
}

// Run only as the child of the kill test below: the window merges Cracow
// into Kraków.
TEST(PlaceMergeKillChild, MergeCracow) {
  const char* vault = std::getenv("CORVANE_TEST_CHILD_VAULT");
  if (!vault) GTEST_SKIP() << "run by PlaceMergeKill.KilledAtEveryStepIsOldOrNewAfterOneOpen";
  testing::Driver d([&](testing::ScratchHome& home) { home.write_settings(merge_settings(vault)); });
  d.start();
  ASSERT_TRUE(d.app().vault_open());
  VaultWorkspace& ws = *d.app().workspace();
  const std::vector<PlaceNote> notes{*parse_place_note(kKeptNote), *parse_place_note(kAbsorbedNote)};
  const std::vector<std::string> absorbed{"L2"};
  PlaceMergePlan plan = plan_place_merge(*ws.tree, notes, "L1", absorbed);
  ASSERT_EQ(plan.sites.size(), static_cast<std::size_t>(kReferences));
  auto outcome = apply_place_writes(d.app(), place_writes::Merge{{plan}}, "Merged places: Cracow → Kraków");
  EXPECT_TRUE(std::holds_alternative<place_write_outcome::Written>(outcome));
}

TEST(PlaceMergeKill, KilledAtEveryStepIsOldOrNewAfterOneOpen) {
  corvane::testing::IsolatedGitConfig git_config;
  const fs::path base = corvane::testing::fresh_test_dir("place-merge-kill");
  const testing_kill::KillChild child{"PlaceMergeKillChild.MergeCracow", [](const fs::path& v) { write_merge_vault(v); }};
  const testing_kill::PassStates states = testing_kill::run_pass_through(base, child);
  ASSERT_TRUE(states.ran) << states.run_output;
  const testing_kill::VaultFiles& old_state = states.old_state;
  const testing_kill::VaultFiles& new_state = states.new_state;
  const std::chrono::milliseconds run_time = states.run_time;
  EXPECT_TRUE(old_state.contains("Places/L2.md"));
  EXPECT_FALSE(new_state.contains("Places/L2.md"));
  for (int i = 1; i <= kReferences; ++i) {
    const std::string rel = fmt::format("Persons/I{}.md", i);
    ASSERT_TRUE(new_state.contains(rel)) << rel;
    EXPECT_NE(new_state.at(rel).find("L1"), std::string::npos) << new_state.at(rel);
  }

  testing_kill::KillTable table = testing_kill::kill_at_every_step(base, child, old_state, new_state);
  testing_kill::kill_at_random_moments(base, child, old_state, new_state, 5, run_time, table);
  std::cout << table.text();
  EXPECT_GE(table.killed, 30) << table.text();
  EXPECT_GT(table.old_count, 0) << table.text();
  EXPECT_GT(table.new_count, 0) << table.text();
  fs::remove_all(base);
}

}  // namespace corvane::ui::place_pass_kill_test
