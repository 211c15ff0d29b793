/*
 * Checks how stored link texts that name no known person are matched again to a person's present
 * parent couples. Each stored entry holds the ids that were resolved and the texts that were not,
 * and it moves to the kind of parents under which its couple is found now. Entries that land on
 * the same couple are merged, and texts whose couple is gone are kept without ids.
 */
#include <gtest/gtest.h>

#include "model/unresolved.hpp"

namespace corvane::unresolved_test {
namespace {

using Strings = std::vector<std::string>;

UnresolvedCouple uc(Strings resolved, Strings links) { return UnresolvedCouple{std::move(resolved), std::move(links)}; }

TEST(ModelUnresolved, EntryFollowsItsCoupleToAnotherKind) {
  UnresolvedLinks stored;
  stored.parents = {uc({"@B@", "@A@"}, {"[[Jan]]"})};
  CurrentParentCouples now;
  // Slot 1 of by_kind feeds adoptive_parents; further down, slot 0 feeds parents and slot 2
  // step_parents. The two ids match in either order, and the result takes the order of the current
  // couple.
  now.by_kind[1] = {{"@A@", "@B@"}};
  UnresolvedLinks out = reconcile_unresolved_parent_links(stored, now);
  EXPECT_TRUE(out.parents.empty());
  EXPECT_EQ(out.adoptive_parents, (std::vector{uc({"@A@", "@B@"}, {"[[Jan]]"})}));
}

TEST(ModelUnresolved, GoneCoupleKeepsItsTextsUnderItsKind) {
  UnresolvedLinks stored;
  stored.step_parents = {uc({"@A@"}, {"x", "y"})};
  stored.marriages = {UnresolvedUnion{}};
  stored.parent_unions = {"U3"};
  // With no current couples the entry loses its ids but keeps its texts and its kind. Marriages
  // pass through, while parent_unions come back empty.
  UnresolvedLinks out = reconcile_unresolved_parent_links(stored, {});
  EXPECT_EQ(out.step_parents, (std::vector{uc({}, {"x", "y"})}));
  EXPECT_EQ(out.marriages.size(), 1u);
  EXPECT_TRUE(out.parent_unions.empty());
}

TEST(ModelUnresolved, EntriesOfOneCoupleFuse) {
  UnresolvedLinks stored;
  stored.parents = {uc({"@A@", "@B@"}, {"a", "b"})};
  stored.foster_parents = {uc({"@B@", "@A@", "@C@"}, {"b", "c"})};  // keyed by its first two ids
  CurrentParentCouples now;
  now.by_kind[0] = {{"@B@", "@A@"}};
  now.by_kind[3] = {{"@A@", "@B@"}};  // the first kind in kind order wins
  UnresolvedLinks out = reconcile_unresolved_parent_links(stored, now);
  // The texts are joined in order and a repeated one is kept once: a, b and then b, c give a, b,
  // c.
  EXPECT_EQ(out.parents, (std::vector{uc({"@B@", "@A@"}, {"a", "b", "c"})}));
  EXPECT_TRUE(out.foster_parents.empty());
}

TEST(ModelUnresolved, EntriesWithoutIdsFuseOnlyOnEqualLists) {
  UnresolvedLinks stored;
  // Without ids there is no couple to match on, so the whole list of texts is compared, order
  // included: {b, a} stays apart from {a, b}.
  stored.parents = {uc({}, {"a", "b"}), uc({}, {"a", "b"}), uc({}, {"b", "a"})};
  UnresolvedLinks out = reconcile_unresolved_parent_links(stored, {});
  EXPECT_EQ(out.parents, (std::vector{uc({}, {"a", "b"}), uc({}, {"b", "a"})}));
}

TEST(ModelUnresolved, SingleParentMatchesOnlyASingleParentCouple) {
  UnresolvedLinks stored;
  stored.parents = {uc({"@A@"}, {"t"})};
  CurrentParentCouples now;
  // Sharing one parent is not enough: the entry for @A@ alone passes over this couple and goes to
  // the one in slot 2.
  now.by_kind[0] = {{"@A@", "@B@"}};
  now.by_kind[2] = {{"@A@"}};
  UnresolvedLinks out = reconcile_unresolved_parent_links(stored, now);
  EXPECT_TRUE(out.parents.empty());
  EXPECT_EQ(out.step_parents, (std::vector{uc({"@A@"}, {"t"})}));
}

TEST(ModelUnresolved, EmptyInput) {
  UnresolvedLinks out = reconcile_unresolved_parent_links({}, {});
  EXPECT_EQ(out, UnresolvedLinks{});
}

}  // namespace
}  // namespace corvane::unresolved_test
