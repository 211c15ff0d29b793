/*
 * Fills a tree with persons through Builder, runs compute_vault_stats once the tree is ready, and
 * compares single figures or the whole Stats value. Persons are mostly given as bare date texts,
 * so the reading of dates is exercised together with the counting. Tests that need a maiden name,
 * a place or the research flag set it through the reference that add returns, and must do so
 * before the figures are computed.
 */
#include "stats/vault_stats.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "family_fixture.hpp"

namespace vault_stats_test {

namespace {

using namespace corvane;
using corvane::fixture::person;

using Row = std::pair<std::string, std::uint64_t>;

struct Builder {
  FamilyTree tree = FamilyTree::new_empty();
  int next = 1;
  // The counter gives each person a new id, so emplace does not meet an existing key, and the
  // returned reference is to the person stored in the tree. Without a birth date a test that needs
  // a birth has to assign one.
  Person& add(std::optional<std::string> born, std::optional<std::string> died, std::string surname = "Nowak",
              Sex sex = Sex::Unknown) {
    std::string id = "@I" + std::to_string(next++) + "@";
    Person p = person(id, "X", std::move(surname), sex, std::move(born), std::move(died));
    return tree.persons.emplace(id, std::move(p)).first->second;
  }
};

TEST(VaultStats, EmptyVaultHasNoFigures) {
  const Stats s = compute_vault_stats(FamilyTree::new_empty());
  // An empty tree must equal a default Stats: mean and range are absent, not zero, since 0 would
  // read as a real lifespan or year.
  EXPECT_EQ(s, Stats{});
  EXPECT_FALSE(s.mean_lifespan);
  EXPECT_FALSE(s.year_range);
}

TEST(VaultStats, DecadesRoundTowardsMinusInfinity) {
  struct Case {
    std::int32_t year, decade;
  };
  // Plain integer division rounds towards zero and would put -11 in -10 instead of -20. The lowest
  // year would round down to -2147483650, which does not fit in 32 bits, so the result stops at
  // the minimum.
  const Case cases[] = {{1899, 1890}, {1890, 1890}, {0, 0},        {9, 0},
                        {-1, -10},    {-5, -10},    {-10, -10},    {-11, -20},
                        {std::numeric_limits<std::int32_t>::max(), 2147483640},
                        {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::min()}};
  for (const Case& c : cases) EXPECT_EQ(decade_of(c.year), c.decade) << c.year;
}

TEST(VaultStats, YearsLifespansAndDecades) {
  Builder b;
  b.add("1850", "1910");  // 60
  b.add("1899", "1899");  // lifespan 0 counts
  b.add(std::nullopt, "1700");   // death only: range and with_death, no decade
  b.add("1920", "1900");  // death before birth: no lifespan, both years in range
  b.add("garbled", "1930");      // unreadable birth: death only
  const Stats s = compute_vault_stats(b.tree);
  EXPECT_EQ(s.persons, 5u);
  EXPECT_EQ(s.with_birth, 3u);
  EXPECT_EQ(s.with_death, 5u);
  ASSERT_TRUE(s.mean_lifespan);
  // Only the first two persons have a usable lifespan: (60 + 0) / 2 = 30. Counting the 1920 to
  // 1900 pair as -20 would give 13.3.
  EXPECT_DOUBLE_EQ(*s.mean_lifespan, 30.0);
  // Ascending, with the empty decades between 1850 and 1920 left out.
  const std::vector<std::pair<std::int32_t, std::uint64_t>> decades = {{1850, 1}, {1890, 1}, {1920, 1}};
  EXPECT_EQ(s.births_per_decade, decades);
  EXPECT_EQ(s.year_range, (std::pair<std::int32_t, std::int32_t>{1700, 1930}));
}

TEST(VaultStats, ExtremeYearsOfTheDateReader) {
  // Dates read from -9999 to 9999: the widest lifespan is 19998 years.
  Builder b;
  for (int i = 0; i < 4; ++i) b.add("9999 BC", "9999");
  b.add("0001", "0002");
  const Stats s = compute_vault_stats(b.tree);
  ASSERT_TRUE(s.mean_lifespan);
  // "9999 BC" counts as -9999, so 9999 - (-9999) = 19998, with no correction for the missing year
  // zero. The pair 0001 to 0002 adds the 1.
  EXPECT_DOUBLE_EQ(*s.mean_lifespan, (4.0 * 19998.0 + 1.0) / 5.0);
  EXPECT_EQ(s.year_range, (std::pair<std::int32_t, std::int32_t>{-9999, 9999}));
  const std::vector<std::pair<std::int32_t, std::uint64_t>> decades = {{-10000, 4}, {0, 1}};
  EXPECT_EQ(s.births_per_decade, decades);
}

TEST(VaultStats, MeanIsExactBeyondFloatPrecision) {
  // Some twenty million years of lifespans: a 32-bit float mean would read
  // 19997.5; the exact mean is a little below.
  Builder b;
  // Even i gives 19997 years (500 times) and odd i 19998 (499 times): 9998500 + 9979002 =
  // 19977502. That is above 2^24, where a 32-bit float no longer holds every whole number.
  for (int i = 0; i < 999; ++i) b.add("9999 BC", i % 2 == 0 ? "9998" : "9999");
  const Stats s = compute_vault_stats(b.tree);
  ASSERT_TRUE(s.mean_lifespan);
  EXPECT_DOUBLE_EQ(*s.mean_lifespan, 19977502.0 / 999.0);
  EXPECT_LT(*s.mean_lifespan, 19997.5);
}

TEST(VaultStats, TopSurnamesByCountThenBytes) {
  Builder b;
  // Ten names, of which eight are kept, so Iota and Kappa fall out. Ties are listed here out of
  // alphabetical order, so output in insertion order would fail.
  const std::pair<const char*, int> names[] = {{"Zeta", 5}, {"Alpha", 5}, {"Beta", 4}, {"Gamma", 3},
                                               {"Delta", 3}, {"Eps", 3},   {"Eta", 2},  {"Theta", 2},
                                               {"Iota", 1}, {"Kappa", 1}};
  for (const auto& [name, count] : names)
    for (int i = 0; i < count; ++i) b.add(std::nullopt, std::nullopt, name);
  const Stats s = compute_vault_stats(b.tree);
  const std::vector<Row> top = {{"Alpha", 5}, {"Zeta", 5}, {"Beta", 4}, {"Delta", 3},
                                {"Eps", 3},   {"Gamma", 3}, {"Eta", 2}, {"Theta", 2}};
  EXPECT_EQ(s.top_surnames, top);
}

TEST(VaultStats, SurnameAndBirthplaceTexts) {
  Builder b;
  b.add(std::nullopt, std::nullopt, "  ").name.maiden = " Nowak ";  // blank surname: the maiden name
  b.add(std::nullopt, std::nullopt, "Nowak");
  b.add(std::nullopt, std::nullopt, "nowak");                        // case matters
  b.add(std::nullopt, std::nullopt, "No");                           // a prefix sorts first
  Person& no_name = b.add(std::nullopt, std::nullopt, " ");
  // Neither name has visible text, so this person adds no surname row at all.
  no_name.name.maiden = "\t";
  Person& born = b.add(std::nullopt, std::nullopt, "Zed");
  born.birth = Event{};
  // The no-break space must be trimmed like an ordinary one; only then do the two spellings join
  // as one place with a count of 2. This birth has a place but no date.
  born.birth->place = PlaceRef{std::nullopt, " Kraków\u00a0"};
  Person& born2 = b.add("1900", std::nullopt, "Zed");
  born2.birth->place = PlaceRef{std::nullopt, "Kraków"};
  Person& blank_place = b.add("1900", std::nullopt, "Zed");
  blank_place.birth->place = PlaceRef{std::nullopt, "\u2003"};
  const Stats s = compute_vault_stats(b.tree);
  // "No" and "nowak" both count 1, and the capital N has the lower byte value, so it comes first.
  const std::vector<Row> expected = {{"Zed", 3}, {"Nowak", 2}, {"No", 1}, {"nowak", 1}};
  EXPECT_EQ(s.top_surnames, expected);
  EXPECT_EQ(s.top_birthplaces, (std::vector<Row>{{"Kraków", 2}}));
}

TEST(VaultStats, ResearchPersonsChangeNothingButFamiliesCountAll) {
  Builder b;
  b.add("1900", "1950", "Nowak", Sex::Male);
  b.add(std::nullopt, std::nullopt, "Kowalska", Sex::Female);
  const Stats before = compute_vault_stats(b.tree);
  // Each value here would show if it were counted: 1200 and 2500 would widen the year range, and
  // there would be a new decade, lifespan, surname and birthplace.
  Person& r = b.add("1200", "2500", "Research", Sex::Female);
  r.research = true;
  r.birth->place = PlaceRef{std::nullopt, "Nowhere"};
  // The family's only spouse is a research person, yet the family is counted.
  b.tree.families.emplace("F1", corvane::fixture::family("F1", r.id, std::nullopt, {}));
  const Stats after = compute_vault_stats(b.tree);
  Stats expected = before;
  expected.families = 1;
  EXPECT_EQ(after, expected);
  EXPECT_EQ(after.persons, 2u);
  EXPECT_EQ(after.sex, (std::array<std::uint64_t, 3>{1, 1, 0}));
}

}  // namespace

}  // namespace vault_stats_test
