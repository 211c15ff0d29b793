// The note-format migration killed at every step boundary of its pass, in
// a real child process (journal_kill_support.hpp): after one open the vault
// is exactly the old one or the new one.
#include <gtest/gtest.h>

#include <cstdlib>

#include "git_test_support.hpp"
#include "load/migrate_notes.hpp"
#include "vault/journal_kill_support.hpp"

namespace journal_kill_test {

namespace fs = std::filesystem;
using namespace corvane;
using corvane::testing_git::put;
using corvane::testing_kill::files_after_open;
using corvane::testing_kill::kill_at_every_step;
using corvane::testing_kill::KillTable;

namespace {

void legacy_vault(const fs::path& vault) {
  put(vault / "Persons/Jan Kowalski.md",
      "---\ntype: person\ngedcom_id: '@I12@'\ngiven: Jan\nsurname: Kowalski\n---\n\nServed in the army.\n");
  put(vault / "Persons/Anna Nowak.md", "---\ntype: person\ngedcom_id: '@I13@'\ngiven: Anna\n---\n\n[[Jan Kowalski]]\n");
  put(vault / "Persons/I1.md",
      "---\ntype: person\ngedcom_id: '@I1@'\ngiven: Piotr\n---\n\nMy father [[Jan Kowalski|grandfather]].\n");
  put(vault / "Sources/S1.md",
      "---\ntype: source\ntitle: Parish book\ngedcom_id: '@S1@'\n---\n\nNames [[Jan Kowalski|Jan K.]].\n");
  put(vault / "Research/Q1.md",
      "---\ntype: research\ntitle: Who was Jan\ngedcom_id: '@Q1@'\n---\n\nSee [[Jan Kowalski]].\n");
}

}  // namespace

// Run only as the child of the test below.
TEST(JournalKillChild, Migration) {
  const char* vault = std::getenv("CORVANE_TEST_CHILD_VAULT");
  if (!vault) GTEST_SKIP() << "run by JournalKill.MigrationKilledAtEveryStepIsOldOrNewAfterOneOpen";
  (void)migrate_vault_notes(vault);
}

TEST(JournalKill, MigrationKilledAtEveryStepIsOldOrNewAfterOneOpen) {
  const fs::path base = corvane::testing_git::fresh_dir("migrate-kill");
  legacy_vault(base / "old");
  const auto old_state = files_after_open(base / "old");
  fs::copy(base / "old", base / "new", fs::copy_options::recursive);
  ASSERT_TRUE(migrate_vault_notes(base / "new").errors.empty());
  const auto new_state = files_after_open(base / "new");
  ASSERT_NE(old_state, new_state);

  const KillTable table = kill_at_every_step(base, {"JournalKillChild.Migration", legacy_vault}, old_state, new_state);
  EXPECT_GT(table.killed, 3) << table.text();
  EXPECT_GT(table.old_count, 0) << table.text();
  fs::remove_all(base);
}

}  // namespace journal_kill_test
