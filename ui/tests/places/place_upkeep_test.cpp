// The backfill of place notes and the deletion of unused map shells through
// the App driver on a small vault.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <fmt/format.h>

#include "gui/app/workspace.hpp"
#include "gui/handlers/place_upkeep.hpp"
#include "support/driver.hpp"
#include "test_support.hpp"

namespace corvane::ui::place_upkeep_test {

namespace fs = std::filesystem;
using corvane::testing::slurp;
using corvane::testing::spit;

// L1 is cited; the others are not: a heading-only shell, a shell with its
// name in blanks, one with a paragraph, one with a latitude only, one with
// both coordinates, one with an alias.
void write_upkeep_vault(testing::ScratchHome& home) {
  const fs::path vault = home.root() / "Up";
  spit(vault / "Places/L1.md", "---\ntype: place\nid: L1\nname: Wola\n---\n");
  spit(vault / "Places/L2.md", "---\ntype: place\nid: L2\nname: Lipa\n---\n\n# Lipa\n");
  // The quotes make YAML keep the blanks in the name, so the heading matches it only when the
  // blanks are ignored. The tests below expect this note to count as a shell all the same.
  spit(vault / "Places/L3.md", "---\ntype: place\nid: L3\nname: ' Dąb '\n---\n# Dąb\n");
  spit(vault / "Places/L4.md", "---\ntype: place\nid: L4\nname: Buk\n---\n# Buk\n\nThe old mill.\n");
  // A latitude without a longitude gives no position, so this note still counts as a shell; L6
  // with both values does not.
  spit(vault / "Places/L5.md", "---\ntype: place\nid: L5\nname: Jawor\nlat: 50.1\n---\n");
  spit(vault / "Places/L6.md", "---\ntype: place\nid: L6\nname: Brzoza\nlat: 50.1\nlon: 20.2\n---\n");
  spit(vault / "Places/L7.md", "---\ntype: place\nid: L7\nname: Grab\naliases:\n- Grabowo\n---\n");
  // Wola is already a link, which is what makes L1 cited. Zalesie here, and Zabrze and Zator in
  // the next two notes, are plain text that matches no place note, so the backfill has three
  // places to create.
  spit(vault / "Persons/I1.md",
       "---\ntype: person\nid: \"@I1@\"\ngiven: Adam\nbirthplace: '[[L1|Wola]]'\ndeathplace: Zalesie\n---\n");
  spit(vault / "Persons/I2.md", "---\ntype: person\nid: \"@I2@\"\ngiven: Ewa\nbirthplace: Zabrze\n---\n");
  spit(vault / "Persons/I3.md", "---\ntype: person\nid: \"@I3@\"\ngiven: Jan\nbirthplace: Zator\n---\n");
  home.write_settings(
      fmt::format("update_check = false\n[[vaults]]\nid = \"u\"\nname = \"Up\"\npath = \"{}\"\n", vault.string()));
}

// Each test gets its own driver and a freshly written vault. A failed assertion in SetUp keeps the
// test body from running, so ws() is not dereferenced without an open vault.
struct PlaceUpkeep : ::testing::Test {
  testing::Driver d{write_upkeep_vault};
  void SetUp() override {
    d.start();
    ASSERT_TRUE(d.app().vault_open());
  }
  VaultWorkspace& ws() { return *d.app().workspace(); }
};

TEST_F(PlaceUpkeep, ShellsAreTheUncitedNotesWithNothingOfTheirOwn) {
  std::vector<std::string> ids;
  for (const PlaceNote& shell : collect_unused_map_shells(d.app())) ids.push_back(shell.id);
  // Sorted so that the test does not depend on the order in which the shells are collected.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<std::string>{"L2", "L3", "L5"}));
}

TEST_F(PlaceUpkeep, DeletingAsksThenRemovesOnlyTheShells) {
  d.send(m::DeleteUnusedPlaces{});
  // The request alone deletes nothing; it opens a question, and ConfirmAccept below carries it
  // out.
  ASSERT_TRUE(ws().overlay.has_value());
  ASSERT_TRUE(std::holds_alternative<ConfirmOverlay>(*ws().overlay));
  EXPECT_NE(std::get<ConfirmOverlay>(*ws().overlay).body.find("3 places"), std::string::npos);
  const fs::path vault = ws().vault_root;
  d.send(m::ConfirmAccept{});
  for (const char* gone : {"L2", "L3", "L5"}) EXPECT_FALSE(fs::exists(vault / "Places" / (std::string(gone) + ".md"))) << gone;
  for (const char* kept : {"L1", "L4", "L6", "L7"}) EXPECT_TRUE(fs::exists(vault / "Places" / (std::string(kept) + ".md"))) << kept;
  EXPECT_EQ(d.app().status->text, "Deleted 3 unused places.");
  // With L2, L3 and L5 gone no shell is left, so the same request now answers with a status line.
  d.send(m::DeleteUnusedPlaces{});
  EXPECT_EQ(d.app().status->text, "There are no unused places without data.");
}

TEST_F(PlaceUpkeep, BackfillCreatesAndLinksThenHasNothingLeft) {
  d.send(m::BackfillPlaces{});
  ASSERT_TRUE(ws().overlay.has_value());
  d.send(m::ConfirmAccept{});
  ASSERT_TRUE(d.app().status.has_value());
  EXPECT_EQ(d.app().status->text, "Place records: 3 created, 0 linked.");
  // Adam's deathplace was the bare text Zalesie, so an id here shows that the created record was
  // also tied to the person in the loaded tree.
  EXPECT_TRUE(ws().tree->persons.at("@I1@").death->place->id.has_value());
  // Everything is linked now: confirming again does nothing and says nothing.
  d.app().status.reset();
  // This sends the confirmed message directly, without the question. The status was cleared just
  // before, so any text found afterwards could only come from this message.
  d.send(m::BackfillPlacesConfirmed{});
  EXPECT_FALSE(d.app().status.has_value());
}

}  // namespace corvane::ui::place_upkeep_test
