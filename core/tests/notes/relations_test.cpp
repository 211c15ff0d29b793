/*
 * Checks what person_relations_for_note puts into a person's note. It walks the person's family
 * ids, sorts parents by the child's kind and unions into marriages and remarriages, then adds the
 * unresolved links kept from loading. Ids turn into links such as [[I2|Anna]] through the title
 * table. A small helper, family_other_partner, is checked at the end.
 */
#include <gtest/gtest.h>

#include "notes/relations.hpp"

namespace relations_test {

namespace {

using namespace corvane;

Family family(std::string id, std::optional<std::string> a, std::optional<std::string> b,
              std::optional<std::uint64_t> number = {}) {
  Family f;
  f.id = std::move(id);
  f.partner1 = std::move(a);
  f.partner2 = std::move(b);
  // Without a number union_id stays unset, which is how the tests build unions that have no number
  // to be ordered by.
  if (number) f.union_id = UnionId{*number};
  return f;
}

Event marriage(std::string date) {
  Event e;
  e.kind = EventKind::Marriage;
  e.date = std::move(date);
  return e;
}

// Has no entry for @I9@, so a link to that person comes out without a label, as [[I9]].
const NoteTitles kTitles{{"@I1@", "Jan"}, {"@I2@", "Anna"}, {"@I3@", "Piotr"}, {"@I4@", "Ewa"}, {"@I5@", "Zofia"}};

TEST(RelationLists, ParentsByKindWithKeptLinks) {
  std::unordered_map<std::string, Family> families;
  families["@F1@"] = family("@F1@", "@I2@", "@I1@", 4);  // stored (mother, father)
  families["@F1@"].children = {"@I3@"};
  // The same couple as @F1@ with the partners swapped: it adds no second group, and the order of
  // @F1@ is the one written.
  families["@F2@"] = family("@F2@", "@I1@", "@I2@");
  families["@F2@"].children = {"@I3@"};
  families["@F3@"] = family("@F3@", "@I4@", std::nullopt);
  families["@F3@"].children = {"@I3@"};
  // The kind is set per child, and it moves this couple from parents to adoptive_parents.
  families["@F3@"].set_child_kind("@I3@", ChildKind::Adopted);
  // With no partner there is no group to write, yet its number still appears as U9.
  families["@F4@"] = family("@F4@", std::nullopt, std::nullopt, 9);
  families["@F4@"].children = {"@I3@"};

  Person p = Person::create("@I3@");
  // @F404@ is not in the map and is passed over without an error.
  p.families_as_child = {"@F1@", "@F2@", "@F3@", "@F4@", "@F404@"};
  // Matched at load to Ewa, now her couple sits under adoptive parents.
  p.unresolved_links_mut().parents.push_back(UnresolvedCouple{{"@I4@"}, {"[[Ewa's husband]]"}});
  p.unresolved_links_mut().step_parents.push_back(UnresolvedCouple{{}, {"[[Somebody]]"}});
  p.unresolved_links_mut().parent_unions = {"U4", "U77"};

  NoteRelations r = person_relations_for_note(p, families, kTitles, {});
  EXPECT_EQ(r.parents, (LinkGroups{{"[[I2|Anna]]", "[[I1|Jan]]"}}));
  // The kept link joins the couple through the id @I4@, although it was recorded under parents and
  // the couple is now adoptive.
  EXPECT_EQ(r.adoptive_parents, (LinkGroups{{"[[I4|Ewa]]", "[[Ewa's husband]]"}}));
  EXPECT_EQ(r.step_parents, (LinkGroups{{"[[Somebody]]"}}));
  // Numbers of the families come first, in family order; U4 is not repeated, and U77, which no
  // family here has, is kept at the end.
  EXPECT_EQ(r.parent_unions, (std::vector<std::string>{"U4", "U9", "U77"}));
}

TEST(RelationLists, UnionsMarriagesAndRemarriages) {
  std::unordered_map<std::string, Family> families;
  // Two records of one couple without numbers: merged, the one with
  // events is the base.
  families["@F1@"] = family("@F1@", "@I1@", "@I2@");
  families["@F1@"].children = {"@I3@"};
  families["@F2@"] = family("@F2@", "@I1@", "@I2@");
  families["@F2@"].events = {marriage("1900")};
  // A couple numbered 3 and 5.
  families["@F3@"] = family("@F3@", "@I1@", "@I4@", 5);
  // @F3@ is listed first but has number 5, so @F4@ with number 3 becomes the marriage and this one
  // the remarriage.
  families["@F3@"].union_kind = UnionKind::Civil;
  families["@F4@"] = family("@F4@", "@I1@", "@I4@", 3);
  families["@F4@"].notes = "first";
  // No spouse, only children: not written.
  families["@F5@"] = family("@F5@", "@I1@", std::nullopt, 1);
  families["@F5@"].children = {"@I3@"};
  // The person alone, with events.
  families["@F6@"] = family("@F6@", "@I1@", std::nullopt);
  Event with = marriage("1930");
  with.participants = {"@I5@", "@I9@"};
  families["@F6@"].events = {with};

  Person p = Person::create("@I1@");
  p.families_as_spouse = {"@F1@", "@F2@", "@F3@", "@F4@", "@F5@", "@F6@"};
  // Unions with a spouse no note answers to (one that cannot be read): the
  // couple's first union stays a marriage, its later ones remarriages.
  UnresolvedUnion lost;
  lost.spouse = "[[Nobody]]";
  lost.union_id = UnionId{8};
  UnresolvedUnion again = lost;
  again.union_id = UnionId{9};
  UnresolvedUnion earlier = lost;
  // The label differs but the target is the same, so this union belongs to the same couple as 8
  // and 9, and its 7 makes it the first.
  earlier.spouse = "[[Nobody|N.]]";
  earlier.union_id = UnionId{7};
  UnresolvedUnion alone = lost;
  alone.spouse = "[[Lost]]";
  alone.union_id = UnionId{12};
  p.unresolved_links_mut().marriages = {alone, lost, again, earlier};

  NoteRelations r = person_relations_for_note(p, families, kTitles, {});
  // Couples keep the order in which they are given, known ones before unresolved: [[Lost]] with 12
  // precedes [[Nobody]] with 7. Numbers decide only within a couple.
  ASSERT_EQ(r.marriages.size(), 5u);
  EXPECT_EQ(r.marriages[0].spouse, "[[I2|Anna]]");
  ASSERT_EQ(r.marriages[0].events.size(), 1u);
  EXPECT_EQ(r.marriages[1].spouse, "[[I4|Ewa]]");
  EXPECT_EQ(r.marriages[1].union_id, "U3");
  EXPECT_EQ(r.marriages[1].note, "first");
  // @F5@ was left out, so the third entry is @F6@, whose missing spouse is written as an empty
  // string.
  EXPECT_EQ(r.marriages[2].spouse, "");
  EXPECT_EQ(r.marriages[3].spouse, "[[Lost]]");
  EXPECT_EQ(r.marriages[3].union_id, "U12");
  EXPECT_EQ(r.marriages[4].spouse, "[[Nobody|N.]]");
  EXPECT_EQ(r.marriages[4].union_id, "U7");
  ASSERT_EQ(r.remarriages.size(), 3u);
  EXPECT_EQ(r.remarriages[0].union_id, "U5");
  EXPECT_EQ(r.remarriages[0].union_kind, "civil");
  EXPECT_EQ(r.remarriages[1].spouse, "[[Nobody]]");
  EXPECT_EQ(r.remarriages[1].union_id, "U8");
  EXPECT_EQ(r.remarriages[2].union_id, "U9");
  // Participants of events get their links here too, keyed by id, even when they belong to none of
  // the families.
  EXPECT_EQ(r.person_links.at("@I5@"), "[[I5|Zofia]]");
  EXPECT_EQ(r.person_links.at("@I9@"), "[[I9]]");
  EXPECT_EQ(r.marriages[2].events[0].with, (std::vector<std::string>{"[[I5|Zofia]]", "[[I9]]"}));

  // Nothing is returned in two cases: the family has no second partner, or the given id is not a
  // partner in it.
  EXPECT_EQ(family_other_partner(families["@F6@"], "@I1@"), std::nullopt);
  EXPECT_EQ(family_other_partner(families["@F1@"], "@I2@"), "@I1@");
  EXPECT_EQ(family_other_partner(families["@F1@"], "@I7@"), std::nullopt);
}

}  // namespace

}  // namespace relations_test
