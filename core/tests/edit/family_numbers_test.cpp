/*
 * Checks that the next free family id comes out the same whether next_family_id walks the tree's
 * families or is served by a FamilyNumberIndex put in force by a FamilyNumberScope. The helper
 * walked_and_indexed asks both ways over one tree, and the tests compare each answer with a
 * literal id. An index is either built from a whole tree or kept up by add and remove calls that
 * mirror each change of tree.families, and it must then equal one built afresh.
 */
#include "edit/family_numbers.hpp"

#include <gtest/gtest.h>

#include <random>

#include <fmt/format.h>

#include "edit/planner.hpp"
#include "model/records.hpp"

namespace family_numbers_test {

using namespace corvane;

// next_family_id over `tree` walking, and under a scope holding `index`.
std::pair<std::string, std::string> walked_and_indexed(const FamilyTree& tree, const FamilyNumberIndex& index,
                                                       const std::vector<std::string>& in_use = {}) {
  // The walk is asked before the scope opens. The scope lasts until the function returns, so a
  // later query over this tree would no longer show what the walk gives.
  ReconcileContext walk(tree);
  walk.ids_in_use.insert(in_use.begin(), in_use.end());
  std::string walked = next_family_id(walk);
  const FamilyNumberScope scope(tree, index);
  // A second context is needed because one context hands out successive ids: asked twice it gives
  // @F1@ and then @F2@.
  ReconcileContext indexed(tree);
  indexed.ids_in_use.insert(in_use.begin(), in_use.end());
  return {std::move(walked), next_family_id(indexed)};
}

FamilyTree tree_of_ids(const std::vector<std::string>& ids) {
  FamilyTree t;
  for (const std::string& id : ids) t.families[id].id = id;
  return t;
}

TEST(FamilyNumberIndex, GivesTheIdsTheWalkGives) {
  struct Case {
    std::vector<std::string> graph;
    std::vector<std::string> in_use;
    std::string expected;
  };
  for (const Case& c : std::vector<Case>{
           {{}, {}, "@F1@"},
           {{"@F3@", "@F12@", "@F7@"}, {}, "@F13@"},               // gaps
           {{"@I40@", "F9", "@F@", "@F-4@", "@f12@"}, {}, "@F1@"},  // ids of no number
           {{"@F12@", "@FF12@", "@@F12@", "@F012@"}, {}, "@F13@"},  // one number, four ids
           {{"@F4294967295@"}, {}, "@F4294967296@"},
           {{"@F4294967295@", "@F4294967296@"}, {}, "@F4294967297@"},  // past 32 bits: taken, skipped
           {{"@F2@"}, {"@F9@"}, "@F10@"},                              // the save's own ids
           {{"@F9@"}, {"@F2@"}, "@F10@"},
       }) {
    const FamilyTree tree = tree_of_ids(c.graph);
    // The temporary index lives until the end of this full expression, so it outlasts the scope
    // the helper opens over it.
    const auto [walked, indexed] = walked_and_indexed(tree, FamilyNumberIndex(tree), c.in_use);
    EXPECT_EQ(walked, c.expected) << ::testing::PrintToString(c.graph);
    EXPECT_EQ(indexed, c.expected) << ::testing::PrintToString(c.graph);
  }
}

TEST(FamilyNumberIndex, FollowsFamiliesAddedAndRemoved) {
  // The highest family goes, then the next one; a twin number keeps its
  // number counted until both ids are gone; odd ids change nothing.
  FamilyTree tree = tree_of_ids({"@F3@", "@F8@", "@FF8@", "@F5@"});
  // Each step works on the state left by the one before, so the order of the rows matters.
  // Removing @F8@ leaves @FF8@, which still counts as 8, so the next id stays @F9@; once that goes
  // too, 5 is the highest and the next is @F6@.
  FamilyNumberIndex index(tree);
  struct Step {
    bool add;
    std::string id;
    std::string expected;
  };
  for (const Step& s : std::vector<Step>{
           {false, "@F8@", "@F9@"},
           {false, "@FF8@", "@F6@"},
           {false, "@F5@", "@F4@"},
           {true, "@I99@", "@F4@"},
           {false, "@I99@", "@F4@"},
           {true, "@F20@", "@F21@"},
           {false, "@F20@", "@F4@"},
           {false, "@F3@", "@F1@"},
           {true, "@F2@", "@F3@"},
       }) {
    if (s.add) {
      tree.families[s.id].id = s.id;
      index.add(s.id);
    } else {
      tree.families.erase(s.id);
      index.remove(s.id);
    }
    EXPECT_EQ(index, FamilyNumberIndex(tree)) << s.id;
    const auto [walked, indexed] = walked_and_indexed(tree, index);
    EXPECT_EQ(walked, s.expected) << s.id;
    EXPECT_EQ(indexed, s.expected) << s.id;
  }
}

TEST(FamilyNumberIndex, RandomChangesKeepTheIndexEqualToAFreshOne) {
  std::mt19937 random(52);
  FamilyTree tree;
  FamilyNumberIndex index;
  // With 7 the first three forms give @F7@, @FF7@ and @F07@, all of number 7, while @I7@ has none.
  // Only 160 ids can arise in 2000 rounds, so ids are both added and removed many times.
  const std::vector<std::string> forms = {"@F{}@", "@FF{}@", "@F0{}@", "@I{}@"};
  for (int round = 0; round < 2000; ++round) {
    const std::string id =
        fmt::format(fmt::runtime(forms[random() % forms.size()]), random() % 40);
    if (tree.families.contains(id)) {
      tree.families.erase(id);
      index.remove(id);
    } else {
      tree.families[id].id = id;
      index.add(id);
    }
    ASSERT_EQ(index.highest(), FamilyNumberIndex(tree).highest()) << round;
  }
  EXPECT_EQ(index, FamilyNumberIndex(tree));
}

TEST(FamilyNumberIndex, AScopeServesOnlyItsOwnGraph) {
  const FamilyTree indexed = tree_of_ids({"@F4@"});
  const FamilyTree other = tree_of_ids({"@F7@"});
  const FamilyNumberIndex index(indexed);
  const FamilyNumberScope scope(indexed, index);
  ReconcileContext context(other);
  EXPECT_EQ(next_family_id(context), "@F8@");  // the other graph is walked
  EXPECT_EQ(highest_family_number(indexed), 4u);
}

}  // namespace family_numbers_test
