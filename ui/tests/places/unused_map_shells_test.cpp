// The deletion of unused map shells at its edges, through the App driver:
// a note without an id is never a shell, and without a vault nothing is
// found and nothing is deleted.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "gui/app/workspace.hpp"
#include "gui/handlers/place_upkeep.hpp"
#include "i18n/locale.hpp"
#include "support/driver.hpp"
#include "test_support.hpp"

namespace corvane::ui::unused_map_shells_test {

namespace fs = std::filesystem;
using corvane::testing::spit;

fs::path shells_vault(const testing::ScratchHome& home) { return home.root() / "Shells"; }

// S1 and S2 are shells; N0 has an empty id; N1 carries an alias.
void write_shells_vault(testing::ScratchHome& home) {
  const fs::path vault = shells_vault(home);
  spit(vault / "Places/S1.md", "---\ntype: place\nid: S1\nname: Olcha\n---\n# Olcha\n");
  spit(vault / "Places/S2.md", "---\ntype: place\nid: S2\nname: Jodła\n---\n");
  spit(vault / "Places/N0.md", "---\ntype: place\nid: ''\nname: Bez\n---\n");
  spit(vault / "Places/N1.md", "---\ntype: place\nid: N1\nname: Lipa\naliases:\n- Lipowo\n---\n# Lipa\n");
  spit(vault / "Persons/I1.md", "---\ntype: person\nid: \"@I1@\"\ngiven: Ola\n---\n");
  home.write_settings(
      fmt::format("update_check = false\n[[vaults]]\nid = \"s\"\nname = \"Shells\"\npath = \"{}\"\n", vault.string()));
}

struct UnusedMapShells : ::testing::Test {
  testing::Driver d{write_shells_vault};
  void SetUp() override {
    d.start();
    ASSERT_TRUE(d.app().vault_open());
  }
  std::string status() { return d.app().status ? d.app().status->text : std::string(); }
};

TEST_F(UnusedMapShells, ANoteWithoutAnIdIsNeverAShell) {
  std::vector<std::string> ids;
  for (const PlaceNote& shell : collect_unused_map_shells(d.app())) ids.push_back(shell.id);
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<std::string>{"S1", "S2"}));
}

void write_no_vault(testing::ScratchHome& home) { home.write_settings("update_check = false\n"); }

TEST(UnusedMapShellsWithoutVault, FindNothingAndDeleteNothing) {
  testing::Driver d{write_no_vault};
  d.start();
  ASSERT_FALSE(d.app().vault_open());
  EXPECT_TRUE(collect_unused_map_shells(d.app()).empty());
  d.send(m::DeleteUnusedPlaces{});
  ASSERT_TRUE(d.app().status.has_value());
  EXPECT_EQ(d.app().status->text, lookup_text("map.no_unused_shells"));
  d.app().status.reset();
  d.send(m::DeleteUnusedPlacesConfirmed{});
  EXPECT_FALSE(d.app().status.has_value());
}

}  // namespace corvane::ui::unused_map_shells_test
