// The family view a deletion plan works through: removed families are
// gone, changed ones show their copy, the rest come from the tree, and a
// lookup hands out the family itself rather than a copy.
#include <gtest/gtest.h>

#include "edit/deletion_edits.hpp"

namespace corvane {
namespace {

Family deletion_view_family(std::string id, std::string partner) {
  Family f;
  f.id = std::move(id);
  f.partner1 = std::move(partner);
  return f;
}

TEST(DeletionView, RemovedBeatsReplacedAndTheTreeComesLast) {
  FamilyTree tree;
  tree.families.emplace("F1", deletion_view_family("F1", "@I1@"));
  tree.families.emplace("F2", deletion_view_family("F2", "@I2@"));
  DeletionView view{{}, &tree, {}};

  const Family* f1 = view.family("F1");
  ASSERT_TRUE(f1);
  EXPECT_EQ(f1, &tree.families.at("F1")) << "the tree's own family, not a copy";

  view.put_family(deletion_view_family("F1", "@I9@"));
  ASSERT_TRUE(view.family("F1"));
  EXPECT_EQ(view.family("F1")->partner1, "@I9@") << "the changed copy once the plan holds one";
  EXPECT_EQ(view.family("F1"), view.family("F1")) << "the same copy each time";

  view.working.emplace("F2", deletion_view_family("F2", "@I8@"));
  view.removed.push_back("F2");
  EXPECT_FALSE(view.family("F2")) << "removed and replaced: absent";

  EXPECT_FALSE(view.family(""));
  EXPECT_FALSE(view.family("f1")) << "letter case counts";
  EXPECT_FALSE(view.family("F3"));
}

}  // namespace
}  // namespace corvane
