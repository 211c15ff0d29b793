// The deletion of unused map shells at its edges, through the App driver:
// a note without an id is never a shell, without a vault nothing is found
// and nothing is deleted, and a shell a person note cites since an outside
// edit is kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "gui/app/messages/dispatcher.hpp"
#include "gui/app/messages/shell.hpp"
#include "gui/app/messages/wrappers.hpp"
#include "gui/app/tree_event_batch.hpp"
#include "gui/app/workspace.hpp"
#include "gui/subscriptions/watcher_sub.hpp"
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

// Two shells, L1 and L2, that person notes can link; nobody cites either.
void write_linkable_shells_vault(testing::ScratchHome& home) {
  const fs::path vault = shells_vault(home);
  spit(vault / "Places/L1.md", "---\ntype: place\nid: L1\nname: Olcha\n---\n# Olcha\n");
  spit(vault / "Places/L2.md", "---\ntype: place\nid: L2\nname: Jodła\n---\n");
  spit(vault / "Persons/I1.md", "---\ntype: person\nid: \"@I1@\"\ngiven: Ola\n---\n");
  home.write_settings(
      fmt::format("update_check = false\n[[vaults]]\nid = \"s\"\nname = \"Shells\"\npath = \"{}\"\n", vault.string()));
}

// A person note edited outside the program to link L1 reaches the tree
// through the watcher; confirming the deletion then keeps L1 and deletes L2.
TEST(UnusedMapShellsCited, AShellAnOutsideEditCitesIsKept) {
  testing::Driver d{write_linkable_shells_vault};
  d.start();
  ASSERT_TRUE(d.app().vault_open());
  auto status = [&] { return d.app().status ? d.app().status->text : std::string(); };
  VaultWorkspace& ws = *d.app().workspace();
  ASSERT_TRUE(ws.watcher) << "the vault opened without its watcher";
  const fs::path vault = shells_vault(d.home());
  spit(vault / "Persons/I1.md", "---\ntype: person\nid: \"@I1@\"\ngiven: Ola\nbirthplace: '[[L1|Olcha]]'\n---\n");
  TreeEventBatch batch;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (batch.events.empty() && std::chrono::steady_clock::now() < deadline) {
    TreeEventWait found = wait_for_tree_events(*ws.watcher);
    if (auto* events = std::get_if<std::vector<TreeEvent>>(&found)) batch.events = std::move(*events);
  }
  ASSERT_FALSE(batch.events.empty()) << "no change reported";
  d.send(m::TreeEventsReceived{std::make_shared<const TreeEventBatch>(std::move(batch))});
  const Person& ola = d.app().workspace()->tree->persons.at("@I1@");
  ASSERT_TRUE(ola.birth && ola.birth->place) << "the edit reached the tree";

  std::vector<std::string> ids;
  for (const PlaceNote& shell : collect_unused_map_shells(d.app())) ids.push_back(shell.id);
  EXPECT_EQ(ids, std::vector<std::string>{"L2"});
  d.send(m::DeleteUnusedPlaces{});
  ASSERT_TRUE(d.app().workspace()->overlay.has_value()) << status();
  d.send(m::ConfirmAccept{});
  EXPECT_TRUE(fs::exists(vault / "Places/L1.md")) << "the cited shell survives";
  EXPECT_FALSE(fs::exists(vault / "Places/L2.md")) << status();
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
