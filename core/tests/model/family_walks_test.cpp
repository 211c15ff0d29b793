/*
 * Checks the family walks on small trees built in code: which relatives a person reaches, which
 * place a union has among those of one couple, and how families, persons and note stems are looked
 * up. TreeBuilder fills a FamilyTree directly, and the tests compare whole lists, so they fix the
 * order of results as well as their content. Persons have to be added before the families that
 * name them, because family() links a partner only when that person is already in the tree.
 */
#include "model/family_walks.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "note_stem.hpp"

namespace corvane::family_walks_test {
namespace {

// A small family built in code: persons with their spouse families, and
// families with partners and children.
struct TreeBuilder {
  FamilyTree tree;

  TreeBuilder& person(const std::string& id, bool research = false) {
    Person p = Person::create(id);
    p.research = research;
    tree.persons.insert_or_assign(id, std::move(p));
    return *this;
  }
  // Stores the partner link in both directions: the family names the partner, and the partner's
  // families_as_spouse names the family. A partner id with no person in the tree stays in the
  // family but gets no link back. Children get no link to the family at all. A second call with
  // the same id replaces the family but leaves the lists of earlier partners as they were.
  TreeBuilder& family(const std::string& id, std::optional<std::string> p1,
                      std::optional<std::string> p2, std::vector<std::string> children = {},
                      std::optional<std::uint64_t> union_id = std::nullopt,
                      std::vector<std::string> marriage_dates = {}) {
    Family f;
    f.id = id;
    f.partner1 = p1;
    f.partner2 = p2;
    f.children = std::move(children);
    if (union_id) f.union_id = UnionId{*union_id};
    for (auto& date : marriage_dates) {
      Event e;
      e.kind = EventKind::Marriage;
      e.date = date;
      f.events.push_back(e);
    }
    for (const auto& partner : {p1, p2}) {
      if (partner && tree.persons.contains(*partner)) {
        auto& list = tree.persons.at(*partner).families_as_spouse;
        // The search keeps an id from being listed twice when both partners are one person, as
        // with "A" and "A" in F1 of the last union test.
        if (std::find(list.begin(), list.end(), id) == list.end()) list.push_back(id);
      }
    }
    tree.families.insert_or_assign(id, std::move(f));
    return *this;
  }
};

using Entries = std::vector<RelativeEntry>;
const std::nullopt_t none = std::nullopt;

TEST(ReachableRelatives, MissingStartAndLonePerson) {
  TreeBuilder b;
  b.person("A");
  EXPECT_TRUE(reachable_relatives(b.tree, "X", true, true).empty());
  // An entry holds the id, the listed person it was reached through, and the generation. The start
  // person has nobody before it and generation 0.
  EXPECT_EQ(reachable_relatives(b.tree, "A", true, true), (Entries{{"A", none, 0}}));
}

TEST(ReachableRelatives, ChildOfTwoFamiliesIsListedOnce) {
  TreeBuilder b;
  b.person("A").person("B").person("C").person("K");
  b.family("F1", "A", "B", {"K"}).family("F2", "A", "C", {"K", "Missing"});
  // K is met in F1 and again in F2 but gives one entry, and "Missing", which has no person in the
  // tree, gives none. B and C are absent because the first flag leaves partners out.
  EXPECT_EQ(reachable_relatives(b.tree, "A", false, true),
            (Entries{{"A", none, 0}, {"K", "A", 1}}));
}

TEST(ReachableRelatives, PartnersAreListedButNotWalkedOn) {
  TreeBuilder b;
  b.person("A").person("S").person("K1").person("K2").person("T").person("G");
  b.family("F1", "S", "A", {"K1"});
  b.family("F2", "S", "T", {"K2"});   // the spouse's other family
  b.family("F3", "K1", none, {"G"});
  // S stands at generation 0 like A, with nobody named as the way there. T and K2 hang only on S's
  // family F2, so their absence shows that a partner's own families are not followed.
  EXPECT_EQ(reachable_relatives(b.tree, "A", true, true),
            (Entries{{"A", none, 0}, {"S", none, 0}, {"K1", "A", 1}, {"G", "K1", 2}}));
  EXPECT_EQ(reachable_relatives(b.tree, "A", false, true),
            (Entries{{"A", none, 0}, {"K1", "A", 1}, {"G", "K1", 2}}));
}

TEST(ReachableRelatives, ResearchPersonsAreWalkedThroughButNotListed) {
  TreeBuilder b;
  b.person("A").person("R", true).person("G").person("RS", true).person("H");
  b.family("F1", "A", "RS", {"R"});
  b.family("F2", "R", none, {"G"});
  b.family("F3", "H", "RS");
  // G keeps generation 2 although R is hidden, because R still counts as a step; the person it was
  // reached through becomes A, the nearest one listed. With research persons shown, the same entry
  // names R instead. H is a partner of RS only, so neither call reaches it.
  EXPECT_EQ(reachable_relatives(b.tree, "A", true, false),
            (Entries{{"A", none, 0}, {"G", "A", 2}}));
  EXPECT_EQ(reachable_relatives(b.tree, "A", true, true),
            (Entries{{"A", none, 0}, {"RS", none, 0}, {"R", "A", 1}, {"G", "R", 2}}));
  // The start person is listed whatever its flag.
  EXPECT_EQ(reachable_relatives(b.tree, "R", false, false).front(), (RelativeEntry{"R", none, 0}));
}

TEST(ReachableRelatives, ResearchSpouseIsNotMarkedVisited) {
  // RS is skipped as A's partner in F1; met again as a child in F2 it is
  // still walked through, so its child G is reached.
  TreeBuilder b;
  b.person("A").person("RS", true).person("X").person("G");
  b.family("F1", "A", "RS");
  b.family("F2", "A", "X", {"RS"});
  b.family("F3", "RS", none, {"G"});
  EXPECT_EQ(reachable_relatives(b.tree, "A", true, false),
            (Entries{{"A", none, 0}, {"X", none, 0}, {"G", "A", 2}}));
}

TEST(UnionOrdinal, CountsTheUnionsOfOneCouple) {
  TreeBuilder b;
  b.person("A").person("B").person("C");
  b.family("F1", "A", "B", {}, 3, {"1905"});
  b.family("F2", "B", "A", {}, 5, {"1890", "1895"});
  b.family("F3", "A", "C", {}, 7, {"1880"});  // another couple
  const FamilyTree& t = b.tree;
  // F1 and F2 are the same couple with the partners swapped. A union counts by its earliest
  // marriage year, so number 5 has 1890 and comes before number 3 with 1905. F3 is the only union
  // of A and C and therefore gets no ordinal.
  EXPECT_EQ(union_ordinal_of_couple(t, t.families.at("F1")), (UnionOrdinal{2, 1905}));
  EXPECT_EQ(union_ordinal_of_couple(t, t.families.at("F2")), (UnionOrdinal{1, 1890}));
  EXPECT_EQ(union_ordinal_of_couple(t, t.families.at("F3")), std::nullopt);
}

TEST(UnionOrdinal, FamiliesWithoutNumberFormOneUnion) {
  TreeBuilder b;
  b.person("A").person("B");
  b.family("F1", "A", "B", {}, none, {"1900"});
  b.family("F2", "A", "B", {}, none, {"1890"});
  // Two families without a number count as one union, and a couple with a single union has no
  // ordinal to show. Adding F3 with number 9 makes two unions, so both get one.
  EXPECT_EQ(union_ordinal_of_couple(b.tree, b.tree.families.at("F1")), std::nullopt);
  b.family("F3", "A", "B", {}, 9, {"1895"});
  // The unnumbered union takes the smaller year of its two records.
  EXPECT_EQ(union_ordinal_of_couple(b.tree, b.tree.families.at("F1")), (UnionOrdinal{1, 1890}));
  EXPECT_EQ(union_ordinal_of_couple(b.tree, b.tree.families.at("F3")), (UnionOrdinal{2, 1895}));
}

TEST(UnionOrdinal, UndatedUnionsComeLastByNumber) {
  TreeBuilder b;
  b.person("A").person("B");
  b.family("F1", "A", "B", {}, 8, {"not a date"});
  b.family("F2", "A", "B", {}, 4);
  b.family("F3", "A", "B", {}, 6, {"1950"});
  const FamilyTree& t = b.tree;
  // The dated union leads although its number 6 is not the smallest. A date that yields no year
  // counts as undated, so F1 with number 8 follows F2 with number 4.
  EXPECT_EQ(union_ordinal_of_couple(t, t.families.at("F3")), (UnionOrdinal{1, 1950}));
  EXPECT_EQ(union_ordinal_of_couple(t, t.families.at("F2")), (UnionOrdinal{2, none}));
  EXPECT_EQ(union_ordinal_of_couple(t, t.families.at("F1")), (UnionOrdinal{3, none}));
}

TEST(UnionOrdinal, SamePartnerTwiceIsTheSingleFamilyCouple) {
  TreeBuilder b;
  b.person("A");
  b.family("F1", "A", "A", {}, 1, {"1900"});
  b.family("F2", none, "A", {}, 2, {"1910"});
  // A family with A in both places has the same couple key as one with A alone, whichever place A
  // takes. F1 from 1900 and F2 from 1910 are thus two unions of one couple.
  EXPECT_EQ(union_ordinal_of_couple(b.tree, b.tree.families.at("F2")), (UnionOrdinal{2, 1910}));
  Family lonely;
  // A family without partners belongs to no couple, and a partner id unknown to the tree leads to
  // no unions either. Both give no ordinal instead of failing.
  EXPECT_EQ(union_ordinal_of_couple(b.tree, lonely), std::nullopt);
  Family stranger;
  stranger.partner1 = "Nobody";
  EXPECT_EQ(union_ordinal_of_couple(b.tree, stranger), std::nullopt);
}

TEST(FamilyRecords, UniqueIdsInByteOrder) {
  TreeBuilder b;
  b.family("a", none, none).family("b", none, none).family("ab", none, none);
  std::vector<std::string> ids{"b", "a", "b", "zz", "ab"};
  std::vector<std::string> seen;
  for (const Family& f : iter_vault_records_by_unique_ids(b.tree, ids)) seen.push_back(f.id);
  // The repeated "b" yields one family and "zz", which the tree lacks, yields none. Results follow
  // the bytes of the ids, not the order in which they were asked for.
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "ab", "b"}));
  std::vector<std::string> nothing;
  auto empty = iter_vault_records_by_unique_ids(b.tree, nothing);
  EXPECT_TRUE(empty.begin() == empty.end());
}

TEST(PersonsSorted, ConfirmedPersonsByIdBytes) {
  TreeBuilder b;
  b.person("@I2@").person("@I10@").person("@I1@", true).person("@I3@");
  std::vector<std::string> ids;
  for (const Person* p : persons_sorted_excluding_research(b.tree.persons)) ids.push_back(p->id);
  // Ids sort as bytes and not as numbers: at the third character "1" is below "2", so "@I10@"
  // comes before "@I2@". The research person "@I1@" is left out.
  EXPECT_EQ(ids, (std::vector<std::string>{"@I10@", "@I2@", "@I3@"}));
}

TEST(NoteStems, RecordedStemOrOneFromTheId) {
  FamilyTree tree;
  tree.source_stems["@S1@"] = "Parish book";
  tree.research_stems["@R1@"] = "Who was Jan";
  EXPECT_EQ(note_stem_of_id(tree, NoteKind::Source, "@S1@"), "Parish book");
  EXPECT_EQ(note_stem_of_id(tree, NoteKind::Research, "@R1@"), "Who was Jan");
  // Stems are kept apart by kind. "@S1@" is recorded as a source only, so asking for it as
  // research falls back to the stem made from the id.
  EXPECT_EQ(note_stem_of_id(tree, NoteKind::Research, "@S1@"), note_stem_from_id("@S1@"));
  EXPECT_EQ(note_stem_of_id(tree, NoteKind::Source, "@S2@"), note_stem_from_id("@S2@"));
}

}  // namespace
}  // namespace corvane::family_walks_test
