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
