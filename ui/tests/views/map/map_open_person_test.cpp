// Opening the map on one person from the window: the life story follows
// the person and their descendants, the person map shows their own events,
// and an unknown id leaves the map as it was. On a copy of the example vault.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include <fmt/format.h>

#include "gui/app/messages/views.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/views/map/layout.hpp"
#include "support/driver.hpp"
#include "test_support.hpp"

namespace corvane::ui::map_open_person_test {

void write_open_person_vault(testing::ScratchHome& home) {
  const std::filesystem::path vault = home.root() / "Example";
  std::filesystem::copy(corvane::testing::source_dir() / "examples" / "vault", vault,
                        std::filesystem::copy_options::recursive);
  home.write_settings(fmt::format(
      "update_check = false\nautocommit = false\n[[vaults]]\nid = \"ex\"\nname = \"Example\"\npath = \"{}\"\n",
      vault.string()));
}

struct MapOpenPerson : ::testing::Test {
  testing::Driver d{write_open_person_vault};
  void SetUp() override {
    d.start();
    ASSERT_TRUE(d.app().vault_open());
  }
  MapScreen* map() { return d.app().workspace()->main_tab.as<MapScreen>(); }
  // A parent and one of their children in the example vault.
  std::optional<std::pair<std::string, std::string>> parent_and_child() {
    for (const auto& [id, family] : d.app().workspace()->tree->families)
      if (family.partner1 && !family.children.empty()) return std::pair{*family.partner1, family.children.front()};
    return std::nullopt;
  }
};

TEST_F(MapOpenPerson, ALifeStoryFollowsThePersonAndTheirDescendants) {
  const auto pair = parent_and_child();
  ASSERT_TRUE(pair);
  const auto& [parent, child] = *pair;
  d.send(m::ShowLifeStory{parent});
  ASSERT_TRUE(map());
  EXPECT_TRUE(map()->life_story);
  EXPECT_EQ(map()->person, parent);
  EXPECT_EQ(map()->filters.lineage_root, parent);
  ASSERT_TRUE(map()->filters.lineage);
  EXPECT_TRUE(map()->filters.lineage->contains(child));
  EXPECT_TRUE(map()->layout) << "the geometry job lays the story out";

  d.send(m::ShowPersonMap{child});
  EXPECT_FALSE(map()->life_story);
  EXPECT_EQ(map()->person, child);
  EXPECT_FALSE(map()->filters.lineage);
  EXPECT_EQ(map()->filters.only, (std::set<std::string>{child}));

  d.send(m::ShowPersonMap{"@nobody@"});
  EXPECT_EQ(map()->person, child) << "an unknown id changes nothing";

  d.send(m::ShowMap{});
  EXPECT_FALSE(map()->person) << "the map shows the whole family again";
  EXPECT_FALSE(map()->filters.only);
  EXPECT_TRUE(map()->layout);
}

}  // namespace corvane::ui::map_open_person_test

namespace corvane::ui::map_open_person_test {

// The cinema shows the life story's screen alone: no switcher, no header,
// no side panels; a quick find opened over it brings the frame back.
TEST_F(MapOpenPerson, TheCinemaShowsTheStoryAloneUntilSomethingStandsOverIt) {
  const auto pair = parent_and_child();
  ASSERT_TRUE(pair);
  d.send(m::ShowLifeStory{pair->first});
  ASSERT_TRUE(map() && map()->layout);
  tk::testing::Simulator& sim = d.view({1280, 800});
  EXPECT_TRUE(sim.find_text("Playback"));
  d.send(m::MapCinema{true});
  sim.rebuild();
  EXPECT_TRUE(sim.find_id("map-canvas"));
  EXPECT_FALSE(sim.find_text("Playback")) << "the screen alone";
  EXPECT_FALSE(sim.find_text("⚑ Filters"));
  d.app().quick_find_query = "";
  sim.rebuild();
  EXPECT_TRUE(sim.find_text("Playback")) << "the quick find brings the frame back";
  d.app().quick_find_query.reset();
  d.send(m::MapCinema{false});
  sim.rebuild();
  EXPECT_TRUE(sim.find_text("Playback"));
}

}  // namespace corvane::ui::map_open_person_test

namespace corvane::ui::map_open_person_test {

// The whole family's map opens on births and deaths; a person's map shows
// every group of events.
TEST_F(MapOpenPerson, TheWholeFamilysMapStartsWithMarriagesMigrationsAndOtherEventsHidden) {
  const std::set<EventBucket> hidden{EventBucket::Marriage, EventBucket::Migration, EventBucket::Other};
  d.send(m::ShowMap{});
  ASSERT_TRUE(map());
  EXPECT_EQ(map()->filters.hidden_buckets, hidden);
  const auto pair = parent_and_child();
  ASSERT_TRUE(pair);
  d.send(m::ShowPersonMap{pair->first});
  EXPECT_TRUE(map()->filters.hidden_buckets.empty());
  d.send(m::ShowMap{});
  EXPECT_EQ(map()->filters.hidden_buckets, hidden);
}

}  // namespace corvane::ui::map_open_person_test

namespace corvane::ui::map_open_person_test {

// The person map's family rings: each ring adds the parents, children and
// partners of the ring before, and the geometry is built for that set.
TEST_F(MapOpenPerson, FamilyRingsWidenThePersonMapRingByRing) {
  const auto pair = parent_and_child();
  ASSERT_TRUE(pair);
  const auto& [parent, child] = *pair;
  d.send(m::ShowPersonMap{child});
  ASSERT_TRUE(map());
  ASSERT_EQ(map()->filters.only, (std::set<std::string>{child}));
  d.send(m::MapFamilyRings{1});
  ASSERT_TRUE(map()->filters.only);
  EXPECT_TRUE(map()->filters.only->contains(child));
  EXPECT_TRUE(map()->filters.only->contains(parent));
  ASSERT_TRUE(map()->selection);
  EXPECT_EQ(map()->selection->only, map()->filters.only) << "the geometry is built from the rings";
  const std::size_t one = map()->filters.only->size();
  d.send(m::MapFamilyRings{3});
  EXPECT_GE(map()->filters.only->size(), one);
  d.send(m::MapFamilyRings{0});
  EXPECT_EQ(map()->filters.only, (std::set<std::string>{child}));
}

}  // namespace corvane::ui::map_open_person_test
