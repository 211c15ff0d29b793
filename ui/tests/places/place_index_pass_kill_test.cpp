// A change of the place index alone written to its notes (here the restore
// of the coordinates backup, as geocoding and the places import write it
// too): the notes are one journaled pass. A real child process is killed at
// each step boundary of the pass and at random moments; after one open the
// vault holds every place note as it was, or every one with its
// coordinates and the new place's note written.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "gui/app/messages/views.hpp"
#include "gui/app/workspace.hpp"
#include "gui/handlers/place_writes.hpp"
#include "i18n/locale.hpp"
#include "places/gazetteer.hpp"
#include "places/places_backup.hpp"
#include "support/app_status.hpp"
#include "support/driver.hpp"
#include "test_support.hpp"
#include "vault/git.hpp"
#include "vault/git_commit.hpp"
#include "vault/journal_kill_support.hpp"

namespace corvane::ui::place_index_pass_kill_test {

namespace fs = std::filesystem;
using corvane::testing::spit;

constexpr int kPlaces = 8;

std::string place_note(int i, bool with_coords) {
  std::string coords = with_coords ? fmt::format("lat: 50.{}\nlon: 19.{}\n", i, i) : std::string();
  return fmt::format("---\ntype: place\nid: L{}\nname: Town {}\n{}---\nNotes of town {}.\n", i, i, coords, i);
}

// Eight place notes without coordinates, each cited by a person, and a
// backup that holds coordinates for all of them and a ninth place.
void write_index_vault(const fs::path& vault) {
  for (int i = 1; i <= kPlaces; ++i) {
    spit(vault / fmt::format("Places/L{}.md", i), place_note(i, false));
    spit(vault / fmt::format("Persons/I{}.md", i),
         fmt::format("---\ntype: person\nid: \"@I{}@\"\ngiven: Child{}\nsurname: Nowak\nbirthplace: '[[L{}|Town {}]]'\n---\n",
                     i, i, i, i));
  }
  const fs::path scratch = vault.string() + "-backup";
  fs::remove_all(scratch);
  for (int i = 1; i <= kPlaces + 1; ++i) spit(scratch / fmt::format("Places/L{}.md", i), place_note(i, true));
  ASSERT_TRUE(write_places_backup(load_place_index(scratch), vault));
  fs::remove_all(scratch);
  ASSERT_TRUE(ensure_git_repo(vault));
  ASSERT_TRUE(git_commit_vault(vault, "first").has_value());
}

// Run only as the child of the kill test below: the window restores the
// coordinates backup.
TEST(PlaceIndexPassKillChild, RestoreCoordinates) {
  const char* vault = std::getenv("CORVANE_TEST_CHILD_VAULT");
  if (!vault) GTEST_SKIP() << "run by PlaceIndexPassKill.KilledAtEveryStepIsOldOrNewAfterOneOpen";
  testing::Driver d([&](testing::ScratchHome& home) {
    home.write_settings(fmt::format(
        "update_check = false\nautocommit = false\n[[vaults]]\nid = \"idx\"\nname = \"Idx\"\npath = \"{}\"\n", vault));
  });
  d.start();
  ASSERT_TRUE(d.app().vault_open());
  d.send(m::MapRestoreCoordsConfirmed{});
  EXPECT_EQ(testing::status_text(d.app()), lookup_text("status.backup_restored"));
}

TEST(PlaceIndexPassKill, KilledAtEveryStepIsOldOrNewAfterOneOpen) {
  corvane::testing::IsolatedGitConfig git_config;
  const fs::path base = corvane::testing::fresh_test_dir("place-index-pass-kill");
  const testing_kill::KillChild child{"PlaceIndexPassKillChild.RestoreCoordinates",
                                      [](const fs::path& v) { write_index_vault(v); }};
  child.prepare(base / "old");
  const auto old_state = testing_kill::files_after_open(base / "old");
  child.prepare(base / "new");
  const auto started = std::chrono::steady_clock::now();
  const auto ran = testing_kill::run_kill_child(child, base / "new", 0);
  const auto run_time =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
  ASSERT_TRUE(ran && ran->exit_code == 0) << (ran ? ran->stdout_text : std::string());
  const auto new_state = testing_kill::files_after_open(base / "new");
  for (int i = 1; i <= kPlaces; ++i) {
    const std::string rel = fmt::format("Places/L{}.md", i);
    ASSERT_TRUE(old_state.contains(rel) && new_state.contains(rel)) << rel;
    EXPECT_EQ(old_state.at(rel).find("lat:"), std::string::npos) << old_state.at(rel);
    EXPECT_NE(new_state.at(rel).find(fmt::format("lat: 50.{}", i)), std::string::npos) << new_state.at(rel);
    EXPECT_NE(new_state.at(rel).find(fmt::format("Notes of town {}.", i)), std::string::npos) << new_state.at(rel);
  }
  EXPECT_EQ(new_state.size(), old_state.size() + 1) << "the ninth place gets a note of its own";

  testing_kill::KillTable table = testing_kill::kill_at_every_step(base, child, old_state, new_state);
  testing_kill::kill_at_random_moments(base, child, old_state, new_state, 5, run_time, table);
  std::cout << table.text();
  EXPECT_GE(table.killed, kPlaces) << table.text();
  EXPECT_GT(table.old_count, 0) << table.text();
  EXPECT_GT(table.new_count, 0) << table.text();
  fs::remove_all(base);
}

}  // namespace corvane::ui::place_index_pass_kill_test
