// The note-format migration killed at every step boundary of its pass, in
// a real child process (this test program run again with the child's
// filter): after one open the vault is exactly the old one or the new one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include <fmt/format.h>

#include "git_test_support.hpp"
#include "load/migrate_notes.hpp"
#include "load/vault_load.hpp"
#include "platform/process.hpp"
#include "vault/git.hpp"
#include "vault/journal.hpp"

namespace fs = std::filesystem;
using namespace corvane;
using corvane::testing_git::put;
using corvane::testing_git::slurp;

namespace {

std::map<std::string, std::string> notes_after_open(const fs::path& vault) {
  EXPECT_TRUE(read_family_tree(vault).has_value());
  std::map<std::string, std::string> out;
  for (auto it = fs::recursive_directory_iterator(vault); it != fs::recursive_directory_iterator(); ++it) {
    const std::string name = it->path().filename().string();
    if (it->is_directory() && name.starts_with('.')) {
      it.disable_recursion_pending();
      continue;
    }
    // Numbers handed out stay handed out, also when the pass is undone.
    if (it->is_regular_file() && name != "counters.toml")
      out[it->path().lexically_relative(vault).generic_string()] = slurp(it->path());
  }
  return out;
}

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
  const fs::path self = fs::read_symlink("/proc/self/exe");
  legacy_vault(base / "old");
  const auto old_state = notes_after_open(base / "old");
  fs::copy(base / "old", base / "new", fs::copy_options::recursive);
  ASSERT_TRUE(migrate_vault_notes(base / "new").errors.empty());
  const auto new_state = notes_after_open(base / "new");
  ASSERT_NE(old_state, new_state);

  int killed = 0;
  int old_count = 0;
  for (int step = 1; step < 500; ++step) {
    const fs::path vault = base / fmt::format("run-{}", step);
    legacy_vault(vault);
    platform::ProcessOptions options;
    options.env = {{"CORVANE_TEST_CHILD_VAULT", vault.string()}, {"CORVANE_TEST_KILL_AT_STEP", std::to_string(step)}};
    auto child = platform::run_process(self.string(), {"--gtest_filter=JournalKillChild.Migration"}, options);
    ASSERT_TRUE(child.has_value());
    if (child->exit_code) {
      EXPECT_EQ(*child->exit_code, 0) << child->stdout_text;
      break;  // it ran to the end: every boundary was tried
    }
    ++killed;
    const auto after = notes_after_open(vault);
    const bool is_old = after == old_state;
    old_count += is_old ? 1 : 0;
    EXPECT_TRUE(is_old || after == new_state) << "killed at step " << step;
    EXPECT_FALSE(fs::exists(pass_journal_path(vault))) << step;
    fs::remove_all(vault);
  }
  EXPECT_GT(killed, 3);
  EXPECT_GT(old_count, 0);
  fs::remove_all(base);
}
