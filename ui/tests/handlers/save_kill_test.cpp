// The person save killed half way, in a real child process (this test
// program again, its child test running the window on the vault): at every
// step boundary of the save's pass, then by SIGKILL after a random delay
// within the save. After each kill and one open the vault holds either
// every note as it was or every note as the save leaves it.
#include <algorithm>
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <random>
#include <thread>

#include <fmt/format.h>

#include "gui/app/messages/edit_form.hpp"
#include "platform/process.hpp"
#include "support/app_status.hpp"
#include "support/driver.hpp"
#include "test_support.hpp"
#include "vault/journal.hpp"
#include "vault/journal_kill_support.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;
using corvane::testing::spit;

constexpr int kKills = 30;

std::string child_settings(const fs::path& vault) {
  return fmt::format("update_check = false\nautocommit = false\n[[vaults]]\nid = \"k\"\nname = \"Kill\"\npath = \"{}\"\n",
                     vault.string());
}

void write_example_vault(const fs::path& vault) {
  fs::copy(corvane::testing::source_dir() / "examples" / "vault", vault, fs::copy_options::recursive);
}

// A father and his 50 children, each child's note linking him by name.
void write_large_family(const fs::path& vault) {
  std::string father =
      "---\ntype: person\naliases:\n- Adam Kowal\ngiven: Adam\nsurname: Kowal\nsex: male\nmarriages:\n"
      "- spouse: '[[I2|Ewa Kowal]]'\n  union_id: U1\ngedcom_id: '@I1@'\n---\n";
  spit(vault / "Persons/I1.md", father);
  spit(vault / "Persons/I2.md",
       "---\ntype: person\naliases:\n- Ewa Kowal\ngiven: Ewa\nsurname: Kowal\nsex: female\nmarriages:\n"
       "- spouse: '[[I1|Adam Kowal]]'\n  union_id: U1\ngedcom_id: '@I2@'\n---\n");
  for (int n = 10; n < 60; ++n)
    spit(vault / fmt::format("Persons/I{}.md", n),
         fmt::format("---\ntype: person\naliases:\n- Child{0} Kowal\ngiven: Child{0}\nsurname: Kowal\n"
                     "parents:\n- '[[I1|Adam Kowal]]'\n- '[[I2|Ewa Kowal]]'\nparent_unions:\n- U1\n"
                     "gedcom_id: '@I{0}@'\n---\n",
                     n));
}

// In the child: the save starts a killer that ends the process after the
// delay CORVANE_TEST_KILL_AFTER_US names; the save's length is printed.
void save_in_child(testing::Driver& d) {
  if (const char* after = std::getenv("CORVANE_TEST_KILL_AFTER_US")) {
    const long us = std::strtol(after, nullptr, 10);
    std::thread([us] {
      std::this_thread::sleep_for(std::chrono::microseconds(us));
      ::kill(::getpid(), SIGKILL);
    }).detach();
  }
  const auto start = std::chrono::steady_clock::now();
  d.send(m::Save{});
  const auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  std::cout << "SAVE_US=" << took.count() << "\n";
}

// Run only as children of the kill tests below.
TEST(SaveKillChild, NewSpouse) {
  const char* vault = std::getenv("CORVANE_TEST_CHILD_VAULT");
  if (!vault) GTEST_SKIP() << "run by SaveKill";
  testing::Driver d([&](testing::ScratchHome& home) { home.write_settings(child_settings(vault)); });
  d.start();
  ASSERT_TRUE(d.app().vault_open());
  d.app().workspace()->selected_person = "@I29@";
  d.send(m::BeginEdit{});
  d.send(m::EditPersonSpouseCreate{"Helena Nowa", Sex::Female});
  save_in_child(d);
  EXPECT_EQ(testing::status_text(d.app()).substr(0, 6), "Saved.") << testing::status_text(d.app());
}

TEST(SaveKillChild, RenameWithFiftyChildren) {
  const char* vault = std::getenv("CORVANE_TEST_CHILD_VAULT");
  if (!vault) GTEST_SKIP() << "run by SaveKill";
  testing::Driver d([&](testing::ScratchHome& home) { home.write_settings(child_settings(vault)); });
  d.start();
  ASSERT_TRUE(d.app().vault_open());
  d.app().workspace()->selected_person = "@I1@";
  d.send(m::BeginEdit{});
  d.send(m::EditGiven{"Adalbert"});
  save_in_child(d);
  EXPECT_EQ(testing::status_text(d.app()), "Saved.");
}

// The vault's files after one open, without the ignore file the open
// writes for the safety net (made before any save begins).
testing_kill::VaultFiles state_after_open(const fs::path& vault) {
  testing_kill::VaultFiles files = testing_kill::files_after_open(vault);
  files.erase(".gitignore");
  return files;
}

struct KillCase {
  const char* name;
  const char* child;
  void (*prepare)(const fs::path&);
};

class SaveKill : public ::testing::TestWithParam<KillCase> {};

// Kills at every step boundary of the pass (at most kKills, spread over
// them), then SIGKILLs at random moments within the save for the rest.
TEST_P(SaveKill, EveryKillLeavesTheVaultBeforeOrAfterTheSave) {
  const KillCase& c = GetParam();
  const fs::path base = corvane::testing::fresh_test_dir(fmt::format("save-kill-{}", c.name));
  const testing_kill::KillChild child{fmt::format("SaveKillChild.{}", c.child), c.prepare};
  child.prepare(base / "old");
  const auto old_state = state_after_open(base / "old");
  child.prepare(base / "new");
  const auto ran = testing_kill::run_kill_child(child, base / "new", 0);
  ASSERT_TRUE(ran && ran->exit_code == 0) << (ran ? ran->stdout_text : std::string());
  const auto new_state = state_after_open(base / "new");
  ASSERT_NE(old_state, new_state);
  long save_us = 0;
  if (const auto at = ran->stdout_text.find("SAVE_US="); at != std::string::npos)
    save_us = std::strtol(ran->stdout_text.c_str() + at + 8, nullptr, 10);
  ASSERT_GT(save_us, 0) << ran->stdout_text;

  testing_kill::KillTable table;
  const auto check = [&](const fs::path& vault, const std::string& how) {
    ++table.killed;
    const auto after = state_after_open(vault);
    const bool is_old = after == old_state, is_new = after == new_state;
    table.old_count += is_old;
    table.new_count += is_new;
    table.rows.emplace_back(table.killed, fmt::format("{} {}", how, is_old ? "old" : is_new ? "new" : "mixed"));
    std::string differing;
    if (!is_old && !is_new)
      for (const auto& [rel, bytes] : after) {
        const auto o = old_state.find(rel), n = new_state.find(rel);
        if ((o == old_state.end() || o->second != bytes) && (n == new_state.end() || n->second != bytes)) differing += " " + rel;
      }
    if (!is_old && !is_new)
      for (const auto& [rel, bytes] : after)
        if (!old_state.contains(rel) || old_state.at(rel) != bytes) differing += " new:" + rel;
    EXPECT_TRUE(is_old || is_new) << how << ":" << differing;
    EXPECT_FALSE(fs::exists(pass_journal_path(vault))) << how;
    fs::remove_all(vault);
    fs::remove_all(testing_kill::kill_child_temp(vault));
  };

  // The pass's boundaries, at most kKills / 2 of them spread evenly from
  // the first to the last: the last lies past the pass's point of no
  // return, so the kills see both sides however slow the machine is.
  const int steps = testing_kill::count_pass_boundaries(base, child);
  ASSERT_GT(steps, 0);
  const int boundary_kills = std::min(steps, kKills / 2);
  for (int i = 0; i < boundary_kills; ++i) {
    const int step = boundary_kills == 1 ? steps : 1 + static_cast<int>(
        static_cast<long>(steps - 1) * i / (boundary_kills - 1));
    const fs::path vault = base / fmt::format("count-{}", step);
    child.prepare(vault);
    auto out = testing_kill::run_kill_child(child, vault, step);
    ASSERT_TRUE(out);
    ASSERT_FALSE(out->exit_code) << "step " << step << " of " << steps << " was passed by: " << out->stdout_text;
    check(vault, fmt::format("at step {}", step));
  }
  std::mt19937 random(20261228);
  // Past the save's length too: a kill after its pass has closed.
  std::uniform_int_distribution<long> delay(0, save_us + save_us / 3);
  for (int tries = 0; table.killed < kKills && tries < 4 * kKills; ++tries) {
    const fs::path vault = base / fmt::format("random-{}", tries);
    child.prepare(vault);
    fs::create_directories(testing_kill::kill_child_temp(vault));
    const long us = delay(random);
    platform::ProcessOptions options;
    options.env = {{"CORVANE_TEST_CHILD_VAULT", vault.string()},
                   {"TMPDIR", testing_kill::kill_child_temp(vault).string()},
                   {"CORVANE_TEST_KILL_AFTER_US", std::to_string(us)}};
    auto out = platform::run_process(fs::read_symlink("/proc/self/exe").string(),
                                     {"--gtest_filter=" + child.filter}, options);
    ASSERT_TRUE(out);
    if (out->exit_code) {  // the save ended before the kill
      fs::remove_all(vault);
      fs::remove_all(testing_kill::kill_child_temp(vault));
      continue;
    }
    check(vault, fmt::format("after {} us", us));
  }
  std::cout << c.name << ": killed at " << boundary_kills << " of " << steps << " step boundaries, then at random moments\n" << table.text();
  EXPECT_EQ(table.killed, kKills) << table.text();
  EXPECT_GT(table.old_count, 0) << table.text();
  EXPECT_GT(table.new_count, 0) << table.text();
  fs::remove_all(base);
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveKill,
                         ::testing::Values(KillCase{"spouse", "NewSpouse", write_example_vault},
                                           KillCase{"rename50", "RenameWithFiftyChildren", write_large_family}),
                         [](const ::testing::TestParamInfo<KillCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvane::ui
