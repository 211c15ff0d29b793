/*
 * Builds small family trees in memory and checks who is present in a given year, and how those
 * people fall into households and singles. The helpers make persons and families from plain year
 * texts, and a test with families calls rebuild_family_memberships after the last one is added and
 * before it asks for a snapshot. Household tests then compare member ids in order, so they fix the
 * sorting as well as the grouping. The alive count is checked beside the lists because one person
 * can appear in two households.
 */
#include <gtest/gtest.h>

#include <limits>

#include "model/snapshot.hpp"

namespace corvane::snapshot_test {
namespace {

// Without a date the event itself stays unset, so a person made with nullopt has no birth or death
// at all, not an undated one.
Person life(std::string id, std::optional<std::string> born, std::optional<std::string> died) {
  Person p = Person::create(std::move(id));
  if (born) {
    p.birth = Event{};
    p.birth->kind = EventKind::Birth;
    p.birth->date = born;
  }
  if (died) {
    p.death = Event{};
    p.death->kind = EventKind::Death;
    p.death->date = died;
  }
  return p;
}

// The key is built from p.id before the person is moved into the value, since a pair constructs
// its first member first. Ids must differ: emplace keeps the first person of an id and drops a
// later one.
FamilyTree tree_of(std::vector<Person> persons) {
  FamilyTree t;
  for (auto& p : persons) t.persons.emplace(p.id, std::move(p));
  return t;
}

TEST(Snapshot, PresenceSettingsClampSpan) {
  // The span is held between 1 and 300 years: 0 and -5 become 1, 500 becomes 300, and values
  // inside the range stay as they are.
  const std::pair<int, int> cases[] = {{0, 1}, {-5, 1}, {1, 1}, {300, 300}, {500, 300}, {60, 60}};
  for (auto [in, out] : cases) {
    set_presence_settings(in, PresenceMode::DeathRequired);
    EXPECT_EQ(presence_settings(), (PresenceSettings{out, PresenceMode::DeathRequired})) << in;
  }
  // The settings are read back through a free function and so outlast this test; the last call
  // leaves 60 years and All in force for the process.
  set_presence_settings(60, PresenceMode::All);
  EXPECT_EQ(presence_mode_name(PresenceMode::BothRequired), "BothRequired");
  EXPECT_EQ(presence_mode_from_name("BirthRequired"), PresenceMode::BirthRequired);
  // Names are matched with their case, so "all" names no mode and gives nullopt.
  EXPECT_EQ(presence_mode_from_name("all"), std::nullopt);
}

// Where one date is missing, the span of 60 years stands in for it and both ends count. B, born
// 1850, is present from 1850 through 1910; D, who died in 1900, from 1840 through 1900.
TEST(Snapshot, Presence) {
  Person research = life("R", "1850", std::nullopt);
  research.research = true;
  FamilyTree t = tree_of({life("B", "1850", std::nullopt), life("D", std::nullopt, "1900"),
                          life("X", "1850", "1840"), life("N", std::nullopt, std::nullopt), research});
  struct Case {
    const char* id;
    int year;
    PresenceMode mode;
    bool present;
  };
  const auto All = PresenceMode::All;
  // X has a death before the birth and is absent even between the two years. N has no dates, R is
  // a research person and Q is not in the tree: all three are absent. The stricter modes drop a
  // person who lacks the date they require, so D in 1890 counts under DeathRequired but not under
  // BirthRequired.
  const Case cases[] = {
      {"B", 1850, All, true},  {"B", 1910, All, true},  {"B", 1849, All, false}, {"B", 1911, All, false},
      {"D", 1840, All, true},  {"D", 1900, All, true},  {"D", 1839, All, false}, {"X", 1845, All, false},
      {"N", 1900, All, false}, {"R", 1850, All, false}, {"Q", 1850, All, false},
      {"D", 1890, PresenceMode::BirthRequired, false},  {"B", 1860, PresenceMode::BirthRequired, true},
      {"B", 1860, PresenceMode::BothRequired, false},   {"D", 1890, PresenceMode::DeathRequired, true},
      // Years at the ends of the range do not wrap around.
      {"B", std::numeric_limits<int>::max(), All, false}, {"D", std::numeric_limits<int>::min(), All, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(present_in_year(t, c.year, 60, c.mode, c.id), c.present) << c.id << " " << c.year;
}

// With nullopt for the wedding the family gets no marriage event at all, which the snapshot treats
// differently from a wedding in a later year.
Family fam(std::string id, std::optional<std::string> a, std::optional<std::string> b, std::vector<std::string> kids,
           std::optional<std::string> married) {
  Family f;
  f.id = std::move(id);
  f.partner1 = std::move(a);
  f.partner2 = std::move(b);
  f.children = std::move(kids);
  if (married) {
    Event e;
    e.kind = EventKind::Marriage;
    e.date = married;
    f.events.push_back(e);
  }
  return f;
}

// Keeps the order of the members, so a comparison with a list of ids checks the sorting too.
std::vector<std::string> ids(const std::vector<SnapshotMember>& members) {
  std::vector<std::string> out;
  for (const auto& m : members) out.push_back(m.id);
  return out;
}

using Strings = std::vector<std::string>;

TEST(Snapshot, WidowWhoRemarried) {
  FamilyTree t = tree_of({life("H1", "1800", "1840"), life("W", "1805", "1880"), life("H2", "1800", "1870"),
                          life("K1", "1830", std::nullopt), life("K2", "1845", std::nullopt)});
  t.families.emplace("F1", fam("F1", "H1", "W", {"K1"}, "1825"));
  t.families.emplace("F2", fam("F2", "H2", "W", {"K2"}, "1842"));
  t.rebuild_family_memberships();
  // W has weddings in 1825 and 1842, and the latest one not after 1850 decides her household. She
  // therefore appears once, with H2, and her first marriage forms no unit of its own.
  YearSnapshot s = compute_year_snapshot(t, 1850, 60, PresenceMode::All);
  ASSERT_EQ(s.units.size(), 1u);
  EXPECT_EQ(ids(s.units[0].partners), (Strings{"H2", "W"}));
  EXPECT_EQ(ids(s.units[0].children), Strings{"K2"});
  EXPECT_EQ(s.units[0].married, 1842);
  EXPECT_EQ(ids(s.singles), Strings{"K1"});  // not placed with the second household
  // H2, W, K1 and K2 are counted; H1 died in 1840.
  EXPECT_EQ(s.alive_count, 4u);

  // Before the second wedding her first union is still her current one,
  // and she heads it alone with its child.
  YearSnapshot s1841 = compute_year_snapshot(t, 1841, 60, PresenceMode::All);
  ASSERT_EQ(s1841.units.size(), 1u);
  EXPECT_EQ(ids(s1841.units[0].partners), Strings{"W"});
  EXPECT_EQ(ids(s1841.units[0].children), Strings{"K1"});
  // His wedding is a year ahead, so H2 still stands alone. K2, born in 1845, appears nowhere yet.
  EXPECT_EQ(ids(s1841.singles), Strings{"H2"});
}

TEST(Snapshot, ChildrenLeavingHomeAndUndatedUnions) {
  FamilyTree t = tree_of({life("A", "1800", "1880"), life("B", "1802", "1880"), life("C1", "1825", std::nullopt),
                          life("C2", "1826", std::nullopt), life("S1", "1824", std::nullopt),
                          life("S2", "1824", std::nullopt), life("C3", std::nullopt, "1860")});
  t.families.emplace("F1", fam("F1", "A", "B", {"C1", "C2", "C3"}, std::nullopt));
  t.families.emplace("F2", fam("F2", "C1", "S1", {}, "1860"));      // after the year: still at home
  t.families.emplace("F3", fam("F3", "C2", "S2", {}, std::nullopt));  // no marriage event: left home
  t.rebuild_family_memberships();
  // C3 has only a death in 1860, so the 60 years reach back to 1800 and C3 is present in 1850.
  YearSnapshot s = compute_year_snapshot(t, 1850, 60, PresenceMode::All);
  ASSERT_EQ(s.units.size(), 2u);
  EXPECT_EQ(ids(s.units[0].partners), (Strings{"A", "B"}));
  EXPECT_EQ(ids(s.units[0].children), (Strings{"C1", "C3"}));  // no birth year: last
  // An age needs a birth year; being present through a death date gives none.
  EXPECT_EQ(s.units[0].children[1].age, std::nullopt);
  // Partners are sorted by birth year and not by their place in the record: S2, born 1824, comes
  // before C2, born 1826, though C2 is partner1.
  EXPECT_EQ(ids(s.units[1].partners), (Strings{"S2", "C2"}));
  // S1 marries C1 only in 1860, so in 1850 neither has left for a shared household: C1 is at home
  // and S1 is single.
  EXPECT_EQ(ids(s.singles), Strings{"S1"});
  EXPECT_EQ(s.alive_count, 7u);
}

TEST(Snapshot, TwoRecordsOfOneCoupleShareAHousehold) {
  FamilyTree t = tree_of({life("A", "1800", "1880"), life("B", "1802", "1880"), life("C1", "1830", std::nullopt),
                          life("C2", "1828", std::nullopt)});
  // Born in 1829, R would sort between C2 and C1. As a research person R is missing from the
  // children and from the count, even though F1 names R as a child.
  Person r = life("R", "1829", std::nullopt);
  r.research = true;
  t.persons.emplace("R", r);
  t.families.emplace("F1", fam("F1", "A", "B", {"C1", "R"}, std::nullopt));
  t.families.emplace("F2", fam("F2", "B", "A", {"C2", "C1"}, std::nullopt));
  t.rebuild_family_memberships();
  YearSnapshot s = compute_year_snapshot(t, 1840, 60, PresenceMode::All);
  ASSERT_EQ(s.units.size(), 1u);  // F2, the greater id, is the current union
  // C1 is a child in both records but is listed once, after C2, who was born two years earlier.
  EXPECT_EQ(ids(s.units[0].children), (Strings{"C2", "C1"}));
  EXPECT_TRUE(s.singles.empty());
  EXPECT_EQ(s.alive_count, 4u);
}

// The two families have different couples, so neither household gives way and K is shown in both.
// The count is of persons, not of places: four partners and K make 5, not 6.
TEST(Snapshot, AChildInTwoUnitsCountsOnce) {
  FamilyTree t = tree_of({life("A", "1800", "1880"), life("B", "1802", "1880"), life("C", "1800", "1880"),
                          life("D", "1802", "1880"), life("K", "1830", std::nullopt)});
  t.families.emplace("F1", fam("F1", "A", "B", {"K"}, "1825"));
  t.families.emplace("F2", fam("F2", "C", "D", {"K"}, "1826"));
  t.rebuild_family_memberships();
  YearSnapshot s = compute_year_snapshot(t, 1840, 60, PresenceMode::All);
  ASSERT_EQ(s.units.size(), 2u);
  EXPECT_EQ(ids(s.units[0].children), Strings{"K"});
  EXPECT_EQ(ids(s.units[1].children), Strings{"K"});
  EXPECT_EQ(s.alive_count, 5u);
}

TEST(Snapshot, EmptyVaultAndPartnerlessOrFutureFamilies) {
  // Without persons the result still carries the year asked for, with a count of zero and both
  // lists empty.
  EXPECT_EQ(compute_year_snapshot(FamilyTree{}, 1900, 60, PresenceMode::All), (YearSnapshot{1900, 0, {}, {}}));

  FamilyTree t = tree_of({life("A", "1800", "1880"), life("B", "1802", "1880"), life("K", "1830", std::nullopt),
                          life("O", "1825", std::nullopt)});
  t.families.emplace("F1", fam("F1", "A", "B", {"K"}, "1850"));                  // married after the year
  t.families.emplace("F2", fam("F2", std::nullopt, std::nullopt, {"O"}, std::nullopt));  // names no partner
  t.rebuild_family_memberships();
  YearSnapshot s = compute_year_snapshot(t, 1840, 60, PresenceMode::All);
  EXPECT_TRUE(s.units.empty());
  // The future couple, their child and O, whose family names no partner, all end up as singles,
  // sorted by birth year: 1800, 1802, 1825, 1830.
  EXPECT_EQ(ids(s.singles), (Strings{"A", "B", "O", "K"}));
  EXPECT_EQ(s.alive_count, 4u);

  // In the wedding year itself the couple is a household.
  YearSnapshot wed = compute_year_snapshot(t, 1850, 60, PresenceMode::All);
  ASSERT_EQ(wed.units.size(), 1u);
  EXPECT_EQ(wed.units[0].married, 1850);
  EXPECT_EQ(ids(wed.units[0].children), Strings{"K"});
}

TEST(Snapshot, PresenceWithAHundredYearSpan) {
  Person research = life("R", "1800", std::nullopt);
  research.research = true;
  FamilyTree t = tree_of({life("B", "1800", std::nullopt), life("N", std::nullopt, std::nullopt), research});
  // The span is added to the birth year and its last year counts: 1800 plus 100 keeps B present in
  // 1900 and absent in 1901. N and R share the tree to show that they never enter the list or the
  // count.
  const std::pair<int, bool> cases[] = {{1799, false}, {1800, true}, {1900, true}, {1901, false}};
  for (auto [year, present] : cases) {
    YearSnapshot s = compute_year_snapshot(t, year, 100, PresenceMode::All);
    EXPECT_EQ(ids(s.singles), present ? Strings{"B"} : Strings{}) << year;
    EXPECT_EQ(s.alive_count, present ? 1u : 0u) << year;
  }
}

TEST(Snapshot, ChildMarriedInTheYearItselfHasLeftHome) {
  FamilyTree t = tree_of({life("A", "1800", "1880"), life("B", "1802", "1880"), life("C", "1825", std::nullopt),
                          life("S", "1826", std::nullopt)});
  t.families.emplace("F1", fam("F1", "A", "B", {"C"}, "1822"));
  // The wedding year is the year asked for below. A wedding counts from its own year on, so C
  // moves out of the parents' unit and is counted once, as a partner.
  t.families.emplace("F2", fam("F2", "C", "S", {}, "1845"));
  t.rebuild_family_memberships();
  YearSnapshot s = compute_year_snapshot(t, 1845, 60, PresenceMode::All);
  ASSERT_EQ(s.units.size(), 2u);
  EXPECT_TRUE(s.units[0].children.empty());
  EXPECT_EQ(ids(s.units[1].partners), (Strings{"C", "S"}));
  EXPECT_EQ(s.alive_count, 4u);
}

TEST(Snapshot, DeferredFamilyChildrenJoinTheFirstUnitOfTheCouple) {
  // F1 and F3 are two records of the couple A+B; F3 is their current union
  // (later wedding), so F1 takes no partner and is deferred: its children
  // not placed yet join F3's household, once.
  FamilyTree t = tree_of({life("A", "1800", "1880"), life("B", "1802", "1880"), life("K1", "1832", std::nullopt),
                          life("K2", "1830", std::nullopt), life("K3", "1834", std::nullopt)});
  // K1 is a child in both records and K2 only in this one, so the deferred family has one child
  // already placed and one still to place.
  t.families.emplace("F1", fam("F1", "A", "B", {"K1", "K2"}, "1825"));
  t.families.emplace("F3", fam("F3", "B", "A", {"K3", "K1"}, "1826"));
  t.rebuild_family_memberships();
  YearSnapshot s = compute_year_snapshot(t, 1840, 60, PresenceMode::All);
  ASSERT_EQ(s.units.size(), 1u);
  EXPECT_EQ(s.units[0].married, 1826);
  // The joined children are sorted in with the others by birth year, 1830, 1832, 1834, and not
  // appended at the end.
  EXPECT_EQ(ids(s.units[0].children), (Strings{"K2", "K1", "K3"}));
  EXPECT_TRUE(s.singles.empty());
  EXPECT_EQ(s.alive_count, 5u);
}

TEST(Snapshot, MemberOrderAndAgesAtTheLimits) {
  // Persons without a birth year come after the latest birth; ties by id.
  FamilyTree t = tree_of({life("Z", "9999", std::nullopt), life("A", std::nullopt, "9999"),
                          life("M", "9992", std::nullopt), life("B", std::nullopt, "9999"),
                          life("Y", "9999", std::nullopt), life("O", "9999 BC", "9999")});
  // A and B have only a death in 9999 and are present in that last year. O has both dates, so the
  // span of 60 does not cut the long life short.
  YearSnapshot s = compute_year_snapshot(t, 9999, 60, PresenceMode::All);
  // O's year BC sorts as a negative number, before M. Y and Z share 9999 and fall back to their
  // ids, as do A and B, who have no birth year.
  EXPECT_EQ(ids(s.singles), (Strings{"O", "M", "Y", "Z", "A", "B"}));
  // The BC year counts as -9999 with no correction for a missing year zero: 9999 - (-9999) =
  // 19998.
  EXPECT_EQ(s.singles[0].age, 19998);
  EXPECT_EQ(s.singles[1].age, 7);
  EXPECT_EQ(s.singles[2].age, 0);
  EXPECT_EQ(s.singles[4].age, std::nullopt);
  EXPECT_EQ(s.alive_count, 6u);
}

}  // namespace
}  // namespace corvane::snapshot_test
