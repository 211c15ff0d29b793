// One family run through couple merging, membership rebuild, the privacy
// view, year snapshots and the relationship graph; expected values worked
// out by hand (see family_fixture.hpp for the family).
#include <gtest/gtest.h>

#include "family_fixture.hpp"
#include "model/graph.hpp"
#include "i18n/locale.hpp"
#include "model/couple.hpp"
#include "vault/next_ids.hpp"
#include "model/privacy.hpp"
#include "model/snapshot.hpp"

namespace corvane::family_fixture_test {
namespace {

using Strings = std::vector<std::string>;

// The fixture after couple merging and membership rebuild, as every later
// stage sees it.
FamilyTree merged_tree() {
  FamilyTree t = fixture::family_tree();
  remap_merged_ids_in_families(t);
  t.rebuild_family_memberships();
  return t;
}

TEST(FamilyFixture, CoupleMergingFusesTheUndatedRecordIntoThe1900Union) {
  FamilyTree t = fixture::family_tree();
  EXPECT_EQ(remap_merged_ids_in_families(t), 1u);

  ASSERT_EQ(t.families.size(), 5u);
  EXPECT_FALSE(t.families.contains("F2"));
  const Family& f1 = t.families.at("F1");
  EXPECT_EQ(f1.children, (Strings{"@I3@", "@I4@", "@I6@"}));
  // Birth child in F1, adoptive in F2: adoptive wins.
  EXPECT_EQ(f1.child_kinds, (std::map<std::string, ChildKind>{{"@I4@", ChildKind::Adopted}}));
  EXPECT_EQ(f1.union_kind, UnionKind::Civil);
  EXPECT_FALSE(f1.union_id.has_value());  // the first unnumbered union stays unnumbered
  ASSERT_EQ(f1.events.size(), 1u);
  EXPECT_EQ(f1.events[0].date, "1900");
  ASSERT_EQ(f1.sources.size(), 1u);  // F1 had none, so it takes F2's
  EXPECT_EQ(f1.notes, "first record");
  EXPECT_EQ(f1.media, Strings{"wedding.jpg"});
  EXPECT_EQ(f1.custom_fields.count("colour"), 1u);
  EXPECT_EQ(f1.partner1, "@I1@");
  EXPECT_EQ(f1.partner2, "@I2@");

  // The 1920 record keeps its own number and stays apart.
  const Family& f3 = t.families.at("F3");
  EXPECT_EQ(f3.union_id, UnionId{7});
  EXPECT_EQ(f3.children, Strings{"@I5@"});

  // References to F2 now lead to F1, without repeats.
  EXPECT_EQ(t.persons.at("@I1@").families_as_spouse, (Strings{"F1", "F9"}));
  EXPECT_EQ(t.persons.at("@I4@").families_as_child, Strings{"F1"});
}

TEST(FamilyFixture, MembershipRebuildKeepsOrderDropsStaleAndAppendsNew) {
  FamilyTree t = fixture::family_tree();
  remap_merged_ids_in_families(t);
  EXPECT_EQ(t.rebuild_family_memberships(), 1u);  // only F9 of I1

  struct Row {
    const char* id;
    Strings spouse;
    Strings child;
  };
  const Row rows[] = {
      {"@I1@", {"F1", "F3"}, {}},
      {"@I2@", {"F3", "F1"}, {"F5"}},  // F3 was listed first and keeps its place
      {"@I3@", {"F4"}, {"F1"}},
      {"@I4@", {}, {"F1"}},
      {"@I5@", {"F6"}, {"F3"}},
      {"@I6@", {}, {"F1"}},
      {"@I7@", {"F4"}, {}},
      {"@I8@", {}, {"F4"}},
      {"@I9@", {}, {"F4"}},
      {"@I10@", {}, {}},
      {"@I11@", {"F5"}, {}},
      {"@I12@", {"F5"}, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.id);
    EXPECT_EQ(t.persons.at(row.id).families_as_spouse, row.spouse);
    EXPECT_EQ(t.persons.at(row.id).families_as_child, row.child);
  }
}

TEST(FamilyFixture, PrivacyViewIn2000HidesTheLivingAndLeavesTheInputAlone) {
  auto shared = std::make_shared<const FamilyTree>(merged_tree());
  const FamilyTree before = *shared;
  SharedTree keep = shared;  // another reader still holds the tree
  SharedTree view = build_privacy_view(shared, 2000);

  ASSERT_NE(view.get(), keep.get());
  EXPECT_EQ(*keep, before);  // the input is never changed

  // Living in 2000: I4 (1905), I5 (1921), I8 (1926), research I10 (1950).
  for (const char* id : {"@I4@", "@I5@", "@I8@", "@I10@"}) {
    SCOPED_TRACE(id);
    const Person& p = view->persons.at(id);
    const Person& orig = before.persons.at(id);
    Person expected = Person::create(id);
    expected.name.full = lookup_text("privacy.living");
    expected.name.given = "Living";
    expected.sex = orig.sex;
    expected.research = orig.research;
    expected.families_as_child = orig.families_as_child;
    expected.families_as_spouse = orig.families_as_spouse;
    EXPECT_EQ(p, expected);
    EXPECT_FALSE(view->note_paths.contains(id));
    EXPECT_FALSE(view->note_titles.contains(id));
    EXPECT_FALSE(view->person_mtimes.contains(id));
    EXPECT_TRUE(before.note_paths.contains(id));
  }
  EXPECT_FALSE(view->duplicate_notes.contains("@I4@"));
  EXPECT_TRUE(before.duplicate_notes.contains("@I4@"));

  // Dead persons and the person without dates stay whole.
  for (const char* id : {"@I1@", "@I2@", "@I6@", "@I7@", "@I9@", "@I11@", "@I12@"})
    EXPECT_EQ(view->persons.at(id), before.persons.at(id)) << id;

  // Relations towards living persons go; towards the dead they stay.
  const Person& i3 = view->persons.at("@I3@");
  EXPECT_TRUE(i3.relations.empty());
  EXPECT_EQ(i3.name, before.persons.at("@I3@").name);
  EXPECT_EQ(view->persons.at("@I1@").relations.size(), 1u);

  // F1: dead partners, kept whole but for the living child's kind.
  Family f1 = before.families.at("F1");
  f1.child_kinds.clear();
  EXPECT_EQ(view->families.at("F1"), f1);
  // F6: a living partner, so its facts go; structure stays.
  const Family& f6 = view->families.at("F6");
  EXPECT_EQ(f6.partner1, "@I5@");
  EXPECT_EQ(f6.union_id, UnionId{3});
  EXPECT_EQ(f6.union_kind, UnionKind::Partners);
  EXPECT_TRUE(f6.events.empty());
  EXPECT_TRUE(f6.sources.empty());
  EXPECT_FALSE(f6.notes.has_value());
  for (const char* id : {"F3", "F4", "F5"}) EXPECT_EQ(view->families.at(id), before.families.at(id)) << id;
}

TEST(FamilyFixture, PrivacyViewIsTheSameObjectWhenNobodyIsLiving) {
  auto shared = std::make_shared<const FamilyTree>(merged_tree());
  const FamilyTree* raw = shared.get();
  EXPECT_EQ(build_privacy_view(shared, std::nullopt).get(), raw);
  // The youngest without a death event is I10, born 1950: 100 years in 2050.
  EXPECT_EQ(build_privacy_view(shared, 2050).get(), raw);
  EXPECT_NE(build_privacy_view(shared, 2049).get(), raw);
  EXPECT_EQ(*shared, merged_tree());
}

SnapshotMember m(const char* id, const char* name, std::optional<int> age, std::optional<int> born) {
  return SnapshotMember{id, name, age, born};
}

TEST(FamilyFixture, YearSnapshotsOf1899And1910And1930) {
  const FamilyTree t = merged_tree();

  YearSnapshot s1899 = compute_year_snapshot(t, 1899, 60, PresenceMode::All);
  YearSnapshot e1899;
  e1899.year = 1899;
  e1899.units = {SnapshotUnit{{m("@I11@", "Karol Nowak", 59, 1840), m("@I12@", "Agnieszka Nowak", 54, 1845)},
                              {m("@I2@", "Anna Kowalska", 21, 1878)},
                              1865}};
  e1899.singles = {m("@I1@", "Jan Kowalski", 29, 1870)};
  e1899.alive_count = 4;
  EXPECT_EQ(s1899, e1899);

  YearSnapshot s1910 = compute_year_snapshot(t, 1910, 60, PresenceMode::All);
  YearSnapshot e1910;
  e1910.year = 1910;
  e1910.units = {
      SnapshotUnit{{m("@I1@", "Jan Kowalski", 40, 1870), m("@I2@", "Anna Kowalska", 32, 1878)},
                   {m("@I3@", "Piotr Kowalski", 9, 1901), m("@I4@", "Maria Kowalska", 5, 1905)},
                   1900},
      // Anna has left home: her own union has started.
      SnapshotUnit{{m("@I11@", "Karol Nowak", 70, 1840), m("@I12@", "Agnieszka Nowak", 65, 1845)}, {}, 1865}};
  e1910.singles = {m("@I7@", "Helena Wiśniewska", 7, 1903)};
  e1910.alive_count = 7;
  EXPECT_EQ(s1910, e1910);

  // In 1930 the 1920 union is the couple's current one; the present children
  // of the 1900 record who have not left home (Maria) join that household.
  YearSnapshot s1930 = compute_year_snapshot(t, 1930, 60, PresenceMode::All);
  YearSnapshot e1930;
  e1930.year = 1930;
  e1930.units = {
      SnapshotUnit{{m("@I1@", "Jan Kowalski", 60, 1870), m("@I2@", "Anna Kowalska", 52, 1878)},
                   {m("@I4@", "Maria Kowalska", 25, 1905), m("@I5@", "Stefan Kowalski", 9, 1921)},
                   1920},
      SnapshotUnit{{m("@I3@", "Piotr Kowalski", 29, 1901), m("@I7@", "Helena Wiśniewska", 27, 1903)},
                   {m("@I8@", "Adam Kowalski", 4, 1926), m("@I9@", "Ewa Kowalska", 2, 1928)},
                   1925}};
  e1930.alive_count = 8;
  EXPECT_EQ(s1930, e1930);
}

TEST(FamilyFixture, FullRelationshipGraph) {
  const FamilyTree t = merged_tree();
  NetworkGraph g = build_full_relationship_graph(t);

  // Persons in byte order of their ids ("@I11@" before "@I1@"), research
  // person I10 left out; then the families.
  const Strings ids = {"I11", "I12", "I1", "I2", "I3", "I4", "I5", "I6", "I7", "I8", "I9",
                       "F1", "F3", "F4", "F5", "F6"};
  ASSERT_EQ(g.nodes.size(), ids.size());
  for (std::size_t i = 0; i < ids.size(); ++i) {
    EXPECT_EQ(g.nodes[i].id, ids[i]);
    EXPECT_EQ(g.nodes[i].key, i);
    EXPECT_EQ(g.nodes[i].kind, i < 11 ? "Person" : "Family");
  }
  EXPECT_EQ(g.nodes[2].label, "Jan Kowalski");
  EXPECT_FALSE(g.nodes[11].label.has_value());

  const std::vector<NetworkEdge> expected = {
      {"SPOUSE_IN", 0, 14}, {"SPOUSE_IN", 1, 14},  {"SPOUSE_IN", 2, 11}, {"SPOUSE_IN", 2, 12},
      {"SPOUSE_IN", 3, 12}, {"SPOUSE_IN", 3, 11},  {"CHILD_OF", 3, 14},  {"SPOUSE_IN", 4, 13},
      {"CHILD_OF", 4, 11},  {"CHILD_OF", 5, 11},   {"SPOUSE_IN", 6, 15}, {"CHILD_OF", 6, 12},
      {"CHILD_OF", 7, 11},  {"SPOUSE_IN", 8, 13},  {"CHILD_OF", 9, 13},  {"CHILD_OF", 10, 13},
      {"HAS_CHILD", 11, 4}, {"HAS_CHILD", 11, 5},  {"HAS_CHILD", 11, 7}, {"HAS_CHILD", 12, 6},
      {"HAS_CHILD", 13, 9}, {"HAS_CHILD", 13, 10}, {"HAS_CHILD", 14, 3},
      {"RELATED_TO", 2, 8},  // Jan -> Helena; Piotr's friend is a research person, Helena's self-link gives none
      {"RELATED_TO", 4, 6},
  };
  EXPECT_EQ(g.edges, expected);
}

TEST(FamilyFixture, FocusGraphOfMariaTwoSteps) {
  const FamilyTree t = merged_tree();
  NetworkGraph g = build_relationship_graph(t, "@I4@", 2);
  std::vector<std::uint64_t> keys;
  for (const auto& n : g.nodes) keys.push_back(n.key);
  EXPECT_EQ(keys, (std::vector<std::uint64_t>{2, 3, 4, 5, 7, 11}));
  const std::vector<NetworkEdge> expected = {
      {"SPOUSE_IN", 2, 11}, {"SPOUSE_IN", 3, 11}, {"CHILD_OF", 4, 11},  {"CHILD_OF", 5, 11},
      {"CHILD_OF", 7, 11},  {"HAS_CHILD", 11, 4}, {"HAS_CHILD", 11, 5}, {"HAS_CHILD", 11, 7},
  };
  EXPECT_EQ(g.edges, expected);
}

}  // namespace
}  // namespace corvane::family_fixture_test
