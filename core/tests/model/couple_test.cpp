/*
 * Checks how family records of one couple are fused, first in a bare map and then across a whole
 * tree. The map tests build records, key them by id and pass them to merge_duplicate_couples,
 * which edits the map in place and returns each removed id with the id that took its place. Other
 * tests call the parts of that decision directly: which record is home, whether two may be one
 * union, how marriages sort, and what absorb moves. Expected values are literals, so a changed
 * rule shows up as a changed id, year or number.
 */
#include <gtest/gtest.h>

#include "family_fixture.hpp"
#include "model/couple.hpp"
#include "model/ids.hpp"
#include "vault/next_ids.hpp"

namespace corvane::couple_test {
namespace {

using fixture::dated;
using fixture::family;

using Strings = std::vector<std::string>;

// Takes the list by value, so a test can build a second map from the same records. A repeated id
// would keep only its first record, since emplace does not overwrite.
FamilyMap map_of(std::vector<Family> list) {
  FamilyMap m;
  for (auto& f : list) m.emplace(f.id, std::move(f));
  return m;
}

// Gives the same answer on every call, so any difference between numbers handed out in one run
// comes from the merge itself.
UnionNumberSource fixed(std::uint64_t n) {
  return [n] { return n; };
}

TEST(ModelCouple, RecordsWithoutPartnersOrAloneAreUntouched) {
  Family lone = family("F1", std::nullopt, std::nullopt);
  lone.union_id = UnionId{4};
  Family single = family("F2", "@I1@", "@I2@");
  FamilyMap m = map_of({lone, single});
  FamilyMap before = m;
  EXPECT_TRUE(merge_duplicate_couples(m, fixed(1)).empty());
  EXPECT_EQ(m, before);
}

// The partners are swapped in F2, so a couple must match whichever slot each person is in. With
// nothing else to choose between them the lower id is home, and its children come first.
TEST(ModelCouple, UndatedRecordsOfOneCoupleBecomeOne) {
  Family a = family("F1", "@I1@", "@I2@");
  a.children = {"@I3@"};
  Family b = family("F2", "@I2@", "@I1@");
  b.children = {"@I4@"};
  FamilyMap m = map_of({a, b});
  MergedIdMap merged = merge_duplicate_couples(m, fixed(1));
  EXPECT_EQ(merged, (MergedIdMap{{"F2", "F1"}}));
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m.at("F1").children, (Strings{"@I3@", "@I4@"}));
  EXPECT_FALSE(m.at("F1").union_id.has_value());
}

// Ids run against the dates here: F9 is the later marriage, so numbering by id would fail.
TEST(ModelCouple, MarriagesOf1900And1920StayApartAndTheLaterIsNumbered) {
  Family a = family("F9", "@I1@", "@I2@");
  a.events = {dated(EventKind::Marriage, "1920")};
  Family b = family("F1", "@I1@", "@I2@");
  b.events = {dated(EventKind::Marriage, "1900")};
  Family other = family("F5", "@I7@", std::nullopt);
  other.union_id = UnionId{40};
  FamilyMap m = map_of({a, b, other});
  // The source answers below what the map holds: the merge never reuses a number.
  EXPECT_TRUE(merge_duplicate_couples(m, fixed(3)).empty());
  EXPECT_FALSE(m.at("F1").union_id.has_value());
  EXPECT_EQ(m.at("F9").union_id, UnionId{41});

  // Without F5 no record holds a number, so the source's 77 is used as it stands.
  FamilyMap m2 = map_of({a, b});
  merge_duplicate_couples(m2, fixed(77));
  EXPECT_EQ(m2.at("F9").union_id, UnionId{77});
}

TEST(ModelCouple, TwoNewNumbersInOneRunDiffer) {
  std::vector<Family> list;
  for (int i = 0; i < 3; ++i) {
    Family f = family("F" + std::to_string(i), "@A@", "@B@");
    f.events = {dated(EventKind::Marriage, std::to_string(1900 + 10 * i))};
    list.push_back(f);
  }
  FamilyMap m = map_of(list);
  // The source keeps answering 0, yet 1910 gets 1 and 1920 gets 2: the merge must count the
  // numbers it has just given out.
  merge_duplicate_couples(m, fixed(0));
  EXPECT_FALSE(m.at("F0").union_id.has_value());
  EXPECT_EQ(m.at("F1").union_id, UnionId{1});
  EXPECT_EQ(m.at("F2").union_id, UnionId{2});
}

// Equal numbers fuse F1 and F2 although 1900 and 1950 would otherwise keep them apart, while 6
// stays separate from 5.
TEST(ModelCouple, NumbersDecideFusion) {
  Family a = family("F1", "@I1@", "@I2@");
  a.union_id = UnionId{5};
  a.events = {dated(EventKind::Marriage, "1900")};
  Family b = family("F2", "@I1@", "@I2@");
  b.union_id = UnionId{5};
  b.events = {dated(EventKind::Marriage, "1950")};
  Family c = family("F3", "@I1@", "@I2@");
  c.union_id = UnionId{6};
  Family d = family("F4", "@I1@", "@I2@");  // unnumbered: never fused with numbered ones
  FamilyMap m = map_of({a, b, c, d});
  MergedIdMap merged = merge_duplicate_couples(m, fixed(1));
  EXPECT_EQ(merged, (MergedIdMap{{"F2", "F1"}}));
  EXPECT_EQ(m.size(), 3u);
  EXPECT_EQ(m.at("F1").events.size(), 2u);  // dates cannot overlap, so both stay
  EXPECT_FALSE(m.at("F4").union_id.has_value());
}

// A person paired with themselves counts as that person alone, and an empty first slot makes no
// difference.
TEST(ModelCouple, SelfCoupleGroupsWithOnePartnerRecords) {
  FamilyMap m = map_of({family("F1", "@I1@", "@I1@"), family("F2", std::nullopt, "@I1@")});
  EXPECT_EQ(merge_duplicate_couples(m, fixed(1)).size(), 1u);
}

// A marriage outranks children, children outrank an empty record, and a tie goes to the lower id.
// So F9 survives F1 below and takes over its child.
TEST(ModelCouple, HomePreference) {
  Family married = family("F9", "@A@", "@B@");
  married.events = {dated(EventKind::Marriage, "1900")};
  Family kids = family("F1", "@A@", "@B@");
  kids.children = {"@C@"};
  Family bare = family("F0", "@A@", "@B@");
  EXPECT_TRUE(home_preference(married, kids));
  EXPECT_TRUE(home_preference(kids, bare));
  EXPECT_TRUE(home_preference(bare, family("F5", "@A@", "@B@")));

  FamilyMap m = map_of({married, kids});
  EXPECT_EQ(merge_duplicate_couples(m, fixed(1)), (MergedIdMap{{"F1", "F9"}}));
  EXPECT_EQ(m.at("F9").children, Strings{"@C@"});
}

TEST(ModelCouple, ChildKindsTakeTheHigher) {
  struct Case {
    ChildKind home, other, expected;
  };
  // Together the rows fix the order Birth, Adopted, Step, Foster. The Foster row has the higher
  // kind at home, so simply copying the other record's kind would fail.
  const Case cases[] = {{ChildKind::Birth, ChildKind::Adopted, ChildKind::Adopted},
                        {ChildKind::Adopted, ChildKind::Step, ChildKind::Step},
                        {ChildKind::Foster, ChildKind::Step, ChildKind::Foster},
                        {ChildKind::Birth, ChildKind::Birth, ChildKind::Birth}};
  for (const auto& c : cases) {
    Family home = family("F1", "@A@", "@B@"), other = family("F2", "@A@", "@B@");
    home.children = other.children = {"@C@"};
    home.set_child_kind("@C@", c.home);
    other.set_child_kind("@C@", c.other);
    home.absorb(other);
    EXPECT_EQ(home.children, Strings{"@C@"});
    EXPECT_EQ(home.child_kind("@C@"), c.expected);
    // Birth is the default and leaves no entry in child_kinds.
    EXPECT_EQ(c.expected == ChildKind::Birth, home.child_kinds.empty());
  }
}

TEST(ModelCouple, AbsorbAttachments) {
  SourceCitation s;
  s.target = std::string("x");
  Family home = family("F1", "@A@", "@B@"), other = family("F2", "@A@", "@B@");
  home.sources = {s};
  // Home already holds this citation, so neither copy is added. The bare home further down has no
  // sources and takes the list whole, repeat included.
  other.sources = {s, s};
  other.union_id = UnionId{3};
  other.notes = "n";
  home.media = {"a.jpg"};
  other.media = {"b.jpg", "a.jpg"};
  home.custom_fields = {{"k", YamlValue::integer(1)}};
  other.custom_fields = {{"k", YamlValue::integer(2)}, {"z", YamlValue::integer(3)}};
  home.absorb(other);
  EXPECT_EQ(home.sources.size(), 1u);
  EXPECT_EQ(home.notes, "n");
  EXPECT_EQ(home.media, (Strings{"a.jpg", "b.jpg"}));
  EXPECT_EQ(home.custom_fields.at("k"), YamlValue::integer(1));
  EXPECT_EQ(home.custom_fields.at("z"), YamlValue::integer(3));
  // The donor's number is not carried over; absorb leaves numbering to its caller.
  EXPECT_FALSE(home.union_id.has_value());
  // absorb empties its argument, so anything still needed from the donor must be read beforehand.
  Family left;
  left.id = "F2";
  EXPECT_EQ(other, left);  // only its id is left

  Family bare_home = family("F3", "@A@", "@B@"), donor = family("F4", "@A@", "@B@");
  donor.sources = {s, s};
  bare_home.absorb(donor);
  EXPECT_EQ(bare_home.sources.size(), 2u);
}

// The key starts with the earliest year a marriage could have: no lower bound gives INT32_MIN, a
// reversed range its smaller year, several marriages the earliest. No marriage gives INT32_MAX and
// sorts last.
TEST(ModelCouple, MarriageOrderKey) {
  Family before = family("F2", "@A@", "@B@");
  before.events = {dated(EventKind::Marriage, "BEF 1700")};
  Family plain = family("F1", "@A@", "@B@");
  plain.events = {dated(EventKind::Marriage, "1650"), dated(EventKind::Marriage, "1640")};
  Family between = family("F3", "@A@", "@B@");
  between.events = {dated(EventKind::Marriage, "BET 1760 AND 1755")};
  Family none = family("F4", "@A@", "@B@");
  FamilyMap m = map_of({before, plain, between, none});
  EXPECT_EQ(marriage_order_key(m, "F2").first, INT32_MIN);
  EXPECT_EQ(marriage_order_key(m, "F1").first, 1640);
  EXPECT_EQ(marriage_order_key(m, "F3").first, 1755);
  EXPECT_EQ(marriage_order_key(m, "F4").first, INT32_MAX);
  EXPECT_LT(marriage_order_key(m, "F2"), marriage_order_key(m, "F1"));
}

TEST(ModelCouple, MayBeSameUnion) {
  Family a = family("F1", "@A@", "@B@"), b = family("F2", "@A@", "@B@");
  EXPECT_TRUE(families_may_be_same_union(a, b));
  a.events = {dated(EventKind::Divorce, "1890")};
  b.events = {dated(EventKind::Marriage, "1900")};
  EXPECT_FALSE(families_may_be_same_union(a, b));  // ended before the other began
  EXPECT_FALSE(families_may_be_same_union(b, a));
  // Replaces the divorce as well; an approximate 1900 can overlap the exact one, so the two may be
  // the same union again.
  a.events = {dated(EventKind::Marriage, "ABT 1900")};
  EXPECT_TRUE(families_may_be_same_union(a, b));
}

TEST(ModelCouple, TreePassRewritesPersonsFamilyLists) {
  FamilyTree t;
  t.families.emplace("F1", family("F1", "@A@", "@B@"));
  t.families.emplace("F2", family("F2", "@A@", "@B@"));
  Person a = Person::create("@A@");
  // F2 becomes F1, which would then stand twice, so the repeat is dropped. F3 is not in the tree
  // but stays, as this pass only rewrites merged ids.
  a.families_as_spouse = {"F2", "F1", "F3"};
  t.persons.emplace(a.id, a);
  EXPECT_EQ(remap_merged_ids_in_families(t), 1u);
  EXPECT_EQ(t.persons.at("@A@").families_as_spouse, (Strings{"F1", "F3"}));
  EXPECT_EQ(t.families.size(), 1u);
}

}  // namespace
}  // namespace corvane::couple_test
