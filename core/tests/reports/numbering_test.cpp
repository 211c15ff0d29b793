/*
 * Checks how reports title and number people: ancestors by doubling numbers, descendants by dotted
 * ones such as 1.2.1. The tests build a small tree from persons and the families linking them, run
 * one function on it and mostly compare the whole returned list, so order, gaps and repeats count
 * as much as the members. Many trees hold ids that name no person or family, because the functions
 * must cope with such links. The birth-year comparison tested last gives the order in which
 * siblings are numbered.
 */
#include "reports/numbering.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "reports/pdf_tools.hpp"

namespace corvane::numbering_test {
namespace {

using testing::add_family;
using testing::full_ancestry;
using testing::add_person;
using testing::person_of;

// Keeps the order and any repeats, so a comparison also checks how the entries are sorted.
std::vector<std::uint64_t> numbers_of(const std::vector<AhnentafelEntry>& entries) {
  std::vector<std::uint64_t> out;
  for (const auto& e : entries) out.push_back(e.number);
  return out;
}


TEST(ReportTitles, NameWithLifeLines) {
  FamilyTree t;
  add_person(t, person_of("@I1@", "Jan", "Kowalski", Sex::Male));
  // Without a birth only the death part stands in the brackets, with no dash.
  add_person(t, person_of("@I2@", "Anna", "Nowak", Sex::Female, std::nullopt, "1920"));
  Person both = person_of("@I3@", "Ewa", "Lis", Sex::Female, "1850", "1920");
  both.birth->place = PlaceRef{std::nullopt, "Warsaw"};
  add_person(t, both);
  EXPECT_EQ(report_title_of_person(t, "@I1@"), "Jan Kowalski");
  EXPECT_EQ(report_title_of_person(t, "@I2@"), "Anna Nowak (d. 1920)");
  EXPECT_EQ(report_title_of_person(t, "@I3@"), "Ewa Lis (b. 1850 Warsaw – d. 1920)");
  // An id that is no person becomes the title itself, without its @ signs; the next line shows
  // that doubled signs go as well.
  EXPECT_EQ(report_title_of_person(t, "@I99@"), "I99");
  EXPECT_EQ(report_title_of_person(FamilyTree{}, "@@I5@@"), "I5");
}

// The limit counts generations above the starting person, so a full tree gives 2^(limit + 1) − 1
// entries: limit 3 gives 1 + 2 + 4 + 8 = 15.
TEST(AhnentafelNumbers, LargestNumberFollowsTheGenerationLimit) {
  FamilyTree t = full_ancestry(7);
  struct Case {
    unsigned limit;
    std::size_t count;
    std::uint64_t largest;
  };
  for (const Case c : {Case{3, 15, 15}, Case{4, 31, 31}, Case{6, 127, 127}}) {
    auto entries = ahnentafel_numbers(t, "@A1@", c.limit);
    ASSERT_EQ(entries.size(), c.count) << c.limit;
    EXPECT_EQ(entries.back().number, c.largest);
    for (const auto& e : entries) EXPECT_EQ(e.id, fmt::format("@A{}@", e.number));  // father 2n, mother 2n + 1
  }
  // Ids must match exactly: "A1" without its @ signs finds nobody and gives an empty list, whereas
  // a person with no listed parents still gets entry 1.
  EXPECT_TRUE(ahnentafel_numbers(t, "A1", 3).empty());
  EXPECT_EQ(ahnentafel_numbers(t, "@A255@", 3), (std::vector<AhnentafelEntry>{{1, "@A255@"}}));
}

TEST(AhnentafelNumbers, MotherOnlyAndFirstExistingFamily) {
  FamilyTree t;
  add_person(t, person_of("@I1@", "Child", "X", Sex::Male));
  add_person(t, person_of("@I2@", "Mother", "X", Sex::Female));
  add_person(t, person_of("@I3@", "Adoptive", "Y", Sex::Male));
  // This assignment replaces the whole list, so it has to come before add_family links the child
  // to its real families.
  t.persons.at("@I1@").families_as_child = {"@F9@"};  // names no family
  add_family(t, "@F1@", "@I2@", std::nullopt, {"@I1@"});
  add_family(t, "@F2@", "@I3@", std::nullopt, {"@I1@"});
  // @F9@ is skipped and @F1@ is used; @F2@ is not consulted, or @I3@ would appear as 2. The mother
  // keeps 3 although there is no 2, so numbers may have gaps.
  EXPECT_EQ(ahnentafel_numbers(t, "@I1@", 3), (std::vector<AhnentafelEntry>{{1, "@I1@"}, {3, "@I2@"}}));
}

TEST(AhnentafelNumbers, CousinMarriageListsTheSharedAncestorsTwiceExpandedOnce) {
  // @G1@ × @G2@ have @S1@ and @D1@; their children @S2@ and @D2@ (cousins)
  // have @C@. @G1@'s parents are @P1@ and @P2@.
  FamilyTree t;
  // The sexes matter, as they go with the numbers: men get the even ones and women the odd ones.
  // Only the first pair is spelled out; the braces after it take its type.
  for (auto [id, sex] : {std::pair{"@C@", Sex::Male}, {"@S2@", Sex::Male}, {"@D2@", Sex::Female},
                         {"@S1@", Sex::Male}, {"@X1@", Sex::Female}, {"@D1@", Sex::Female}, {"@X2@", Sex::Male},
                         {"@G1@", Sex::Male}, {"@G2@", Sex::Female}, {"@P1@", Sex::Male}, {"@P2@", Sex::Female}})
    add_person(t, person_of(id, id, "", sex));
  add_family(t, "@F1@", "@S2@", "@D2@", {"@C@"});
  add_family(t, "@F2@", "@S1@", "@X1@", {"@S2@"});
  add_family(t, "@F3@", "@X2@", "@D1@", {"@D2@"});
  add_family(t, "@F4@", "@G1@", "@G2@", {"@S1@", "@D1@"});
  add_family(t, "@F5@", "@P1@", "@P2@", {"@G1@"});
  auto entries = ahnentafel_numbers(t, "@C@", 6);
  // The mother's line is walked first: @G1@ is expanded as 14, not as 8.
  EXPECT_EQ(numbers_of(entries), (std::vector<std::uint64_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 14, 15, 28, 29}));
  // Index 7 holds number 8 and index 9 number 14, both @G1@. Index 11 holds 28 = 2 × 14, his
  // father; expanding 8 as well would have added 16 and 17.
  EXPECT_EQ(entries[7].id, "@G1@");
  EXPECT_EQ(entries[9].id, "@G1@");
  EXPECT_EQ(entries[11].id, "@P1@");
}

TEST(NumberedDescendants, ChildrenByBirthYearEachPersonOnce) {
  FamilyTree t;
  add_person(t, person_of("@I1@", "Root", "R", Sex::Male));
  add_person(t, person_of("@I2@", "Wife", "W", Sex::Female));
  add_person(t, person_of("@I3@", "B1850", "R", Sex::Male, "1850"));
  add_person(t, person_of("@I4@", "B1848", "R", Sex::Female, "1848"));
  add_person(t, person_of("@I5@", "Undated", "R", Sex::Male));
  add_person(t, person_of("@I10@", "Twin10", "R", Sex::Male, "1849"));
  add_person(t, person_of("@I9@", "Twin9", "R", Sex::Male, "1849"));
  // Children of all the person's families are put in one sequence by birth year, so @I9@ from @F2@
  // falls between two children of @F1@. The twins of 1849 are ordered by id bytes: "@I10@"
  // precedes "@I9@" because '1' sorts before '9'.
  add_family(t, "@F1@", "@I1@", "@I2@", {"@I3@", "@I5@", "@I4@", "@I10@"});
  add_family(t, "@F2@", "@I1@", std::nullopt, {"@I3@", "@I9@", "@I77@"});  // @I3@ again; @I77@ is no person
  // A family link that leads nowhere must add no entry and not stop the walk.
  t.persons.at("@I1@").families_as_spouse.push_back("@F404@");
  auto list = numbered_descendants(t, "@I1@");
  const std::vector<DescendantEntry> expected = {
      {"1", "@I1@", 0},     {"1.1", "@I4@", 1}, {"1.2", "@I10@", 1}, {"1.3", "@I9@", 1},
      {"1.4", "@I3@", 1},   {"1.5", "@I5@", 1}, {"1.6", "@I77@", 1},
  };
  EXPECT_EQ(list, expected);
  EXPECT_TRUE(numbered_descendants(t, "I1").empty());
  // Starting from the wife, only @F1@ counts, so @I9@ and @I77@ are gone and @I3@ moves up from
  // 1.4 to 1.3.
  EXPECT_EQ(numbered_descendants(t, "@I2@"), (std::vector<DescendantEntry>{{"1", "@I2@", 0}, {"1.1", "@I4@", 1},
                                                                           {"1.2", "@I10@", 1}, {"1.3", "@I3@", 1},
                                                                           {"1.4", "@I5@", 1}}));
}

TEST(NumberedDescendants, DepthSixIsListedButNotExpanded) {
  // A chain of nine generations: depth 6 is listed, its child is not.
  FamilyTree chain;
  for (int i = 0; i < 9; ++i) add_person(chain, person_of(fmt::format("@C{}@", i), "C", "", Sex::Male));
  for (int i = 0; i < 8; ++i)
    add_family(chain, fmt::format("@F{}@", i), fmt::format("@C{}@", i), std::nullopt, {fmt::format("@C{}@", i + 1)});
  auto deep = numbered_descendants(chain, "@C0@");
  // Depths 0 to 6 make seven entries, @C0@ to @C6@, though the chain goes on to @C8@.
  ASSERT_EQ(deep.size(), 7u);
  EXPECT_EQ(deep.back(), (DescendantEntry{"1.1.1.1.1.1.1", "@C6@", 6}));
}

TEST(NumberedDescendants, AChildOfTwoDescendantsTakesItsNumberUnderBoth) {
  // @K@ is the child of the cousins @A1@ (1.1.1) and @B1@ (1.2.1); under
  // @B1@ its number 1 is used up, so @B1@'s next child is 1.2.1.2.
  FamilyTree t;
  for (auto [id, year] : {std::pair{"@R@", "1800"}, {"@A@", "1830"}, {"@B@", "1832"}, {"@A1@", "1860"},
                          {"@B1@", "1861"}, {"@K@", "1890"}, {"@L@", "1895"}})
    add_person(t, person_of(id, id, "", Sex::Unknown, std::string(year)));
  add_family(t, "@F1@", "@R@", std::nullopt, {"@A@", "@B@"});
  add_family(t, "@F2@", "@A@", std::nullopt, {"@A1@"});
  add_family(t, "@F3@", "@B@", std::nullopt, {"@B1@"});
  add_family(t, "@F4@", "@A1@", "@B1@", {"@K@"});
  // @L@ is born after @K@, so @K@ takes the first number among the children of @B1@.
  add_family(t, "@F5@", "@B1@", std::nullopt, {"@L@"});
  const std::vector<DescendantEntry> expected = {
      {"1", "@R@", 0},        {"1.1", "@A@", 1},    {"1.1.1", "@A1@", 2}, {"1.1.1.1", "@K@", 3},
      {"1.2", "@B@", 1},      {"1.2.1", "@B1@", 2}, {"1.2.1.2", "@L@", 3},
  };
  EXPECT_EQ(numbered_descendants(t, "@R@"), expected);
}

TEST(CompareByBirthYear, UnknownYearsLastThenIdBytes) {
  FamilyTree t;
  add_person(t, person_of("@I1@", "a", "", Sex::Male, "1850"));
  // "ABT 1849" counts as 1849, so this person sorts before the one born in 1850.
  add_person(t, person_of("@I2@", "b", "", Sex::Male, "ABT 1849"));
  add_person(t, person_of("@I3@", "c", "", Sex::Male, "unknown"));
  add_person(t, person_of("@I4@", "d", "", Sex::Male));
  EXPECT_TRUE(compare_by_birth_year(t, "@I2@", "@I1@"));
  EXPECT_FALSE(compare_by_birth_year(t, "@I1@", "@I2@"));
  EXPECT_TRUE(compare_by_birth_year(t, "@I1@", "@I3@"));
  EXPECT_TRUE(compare_by_birth_year(t, "@I3@", "@I4@"));  // both unknown: by id
  EXPECT_TRUE(compare_by_birth_year(t, "@I4@", "@I9@"));  // no person: unknown
  // An id never comes before itself, as std::sort requires of a comparison.
  EXPECT_FALSE(compare_by_birth_year(t, "@I4@", "@I4@"));
}

}  // namespace
}  // namespace corvane::numbering_test
