/*
 * Checks how likely duplicate persons are scored, which record of a pair is kept and which pairs
 * the scan lists. Small tables fix the score, the id number and the detail count, the parts that
 * the scan's results rest on. Rec values become persons and trees through make_person and tree_of,
 * and the scan's list is compared in full, order included. all_pairs_reference works out the same
 * list by comparing every two persons, and serves as the yardstick for random trees. The last test
 * uses it to check the pairs returned when the cap cuts the list short.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <set>

#include <fmt/format.h>

#include "duplicates/duplicate_scan.hpp"
#include "duplicates/name_keys.hpp"

namespace corvane::duplicate_scan_test {
namespace {

// Birth and tags have defaults so that a table row can leave them out. Tags play no part in the
// score; they only raise the detail count and so decide which record is kept.
struct Rec {
  std::string id;
  std::optional<std::string> given;
  std::optional<std::string> surname;
  std::optional<std::string> birth = {};  // date text
  std::size_t tags = 0;              // extra recorded detail
};

// A record without a birth text gets no birth event at all. This matters because a birth event
// counts as one detail, so a dated record has one more than an undated one with equal tags.
Person make_person(const Rec& r) {
  Person p = Person::create(r.id);
  p.name.given = r.given;
  p.name.surname = r.surname;
  if (r.birth) {
    Event e;
    e.kind = EventKind::Birth;
    e.date = r.birth;
    p.birth = std::move(e);
  }
  for (std::size_t i = 0; i < r.tags; ++i) p.tags_mut().push_back(fmt::format("t{}", i));
  return p;
}

FamilyTree tree_of(const std::vector<Rec>& recs) {
  FamilyTree tree;
  // emplace keeps the first record when an id comes twice, so callers must pass distinct ids or
  // lose the later ones.
  for (const auto& r : recs) tree.persons.emplace(r.id, make_person(r));
  return tree;
}

TEST(ScoreDuplicateCandidate, GivesEveryListedSumAndItsReason) {
  using Y = std::optional<std::int32_t>;
  struct Case {
    std::string_view a, b;
    Y year_a, year_b;
    std::string_view surname;
    std::optional<DuplicateScore> expected;
  };
  // The sums fall from 100 by fixed steps. A birth one year off costs 12, two or three years 28, a
  // missing birth 45; sharing only the first given word costs 15, a missing given name 40. So
  // "jan" and "jan maria" born two years apart get 100 - 15 - 28 = 57. Four years apart or
  // different first words give no score. The reason quotes the first person's name and year, so
  // swapping the arguments can change it.
  const Case cases[] = {
      {"jan", "jan", 1850, 1850, "kowalski", DuplicateScore{100, "jan kowalski · birth 1850"}},
      {"jan", "jan", 1850, 1851, "kowalski", DuplicateScore{88, "jan kowalski · birth ~1850"}},
      {"jan", "jan", 1851, 1850, "kowalski", DuplicateScore{88, "jan kowalski · birth ~1851"}},
      {"jan", "jan", 1850, 1853, "kowalski", DuplicateScore{72, "jan kowalski · birth ≈1850"}},
      {"jan", "jan", 1850, {}, "kowalski", DuplicateScore{55, "jan kowalski · no birth date"}},
      {"jan", "jan maria", 1850, 1850, "kowalski", DuplicateScore{85, "jan kowalski · birth 1850"}},
      {"jan maria", "jan", 1850, 1849, "kowalski", DuplicateScore{73, "jan maria kowalski · birth ~1850"}},
      {"jan", "jan maria", 1850, 1852, "kowalski", DuplicateScore{57, "jan kowalski · birth ≈1850"}},
      {"jan", "jan maria", {}, {}, "kowalski", DuplicateScore{40, "jan kowalski · no birth date"}},
      {"", "jan", 1850, 1850, "kowalski", DuplicateScore{60, "kowalski · birth 1850"}},
      {"jan", "", 1850, 1850, "kowalski", DuplicateScore{60, "jan kowalski · birth 1850"}},
      {"", "", 1850, 1850, "", DuplicateScore{60, " · birth 1850"}},
      {"jan", "", 1850, 1850, "", DuplicateScore{60, "jan · birth 1850"}},
      {"", "", 1850, 1851, "kowalski", DuplicateScore{48, "kowalski · birth ~1850"}},
      {"", "", {}, {}, "kowalski", DuplicateScore{15, "kowalski · no birth date"}},
      {"jan", "jan", -12, -10, "kowalski", DuplicateScore{72, "jan kowalski · birth ≈-12"}},
      {"jan", "jan", 1850, 1854, "kowalski", std::nullopt},
      {"", "", 1854, 1850, "kowalski", std::nullopt},
      {"joanna", "anna", 1850, 1850, "kowalski", std::nullopt},
      {"jan", "jana", 1850, 1850, "kowalski", std::nullopt},
      // Years at the ends of the range are far apart, not close by overflow.
      {"jan", "jan", std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(), "k",
       std::nullopt},
  };
  // value_or(0) only serves the failure message, where a missing year prints as 0.
  for (const auto& c : cases)
    EXPECT_EQ(score_duplicate_candidate(c.a, c.b, c.year_a, c.year_b, c.surname), c.expected)
        << c.a << "/" << c.b << " " << c.year_a.value_or(0) << "/" << c.year_b.value_or(0);
}

TEST(PersonIdNumber, ReadsTheDigitsAfterTheLetters) {
  // The largest uint64 marks an id without a number, so such ids sort after all numbered ones. The
  // highest number tested is one below it, and 18446744073709551616 no longer fits in 64 bits and
  // gives the marker too. Digits must run to the end of the id; a plus before them is accepted, a
  // minus is not.
  constexpr std::uint64_t none = std::numeric_limits<std::uint64_t>::max();
  const std::pair<std::string_view, std::uint64_t> cases[] = {
      {"@I12@", 12},     {"I12", 12},      {"@@I12@@", 12},  {"@12@", 12},   {"@I+7@", 7},
      {"@XYZ0042@", 42}, {"@I@", none},    {"@I+@", none},   {"", none},     {"@@@", none},
      {"@I12a@", none},  {"@I-1@", none},  {"@I 12@", none}, {"@I1@2@", none},
      {"@I18446744073709551614@", 18446744073709551614ULL}, {"@I18446744073709551616@", none},
  };
  for (const auto& [id, number] : cases) EXPECT_EQ(person_id_number(id), number) << id;
}

TEST(PersonDetailCount, CountsEveryKindOfRecordedDetail) {
  Person p = Person::create("@I1@");
  p.events.resize(2);
  p.attributes.resize(1);
  p.sources.resize(3);
  p.set_tags({"a"});
  p.families_as_child = {"@F1@"};
  p.families_as_spouse = {"@F2@", "@F3@"};
  p.birth = Event{};
  p.death = Event{};
  // Notes count once they are set, even when the text is empty.
  p.notes = "";
  // Media, aliases and relations are not counted.
  p.media = {"x.jpg"};
  p.aliases = {"Johnny"};
  FamilyTree tree;
  tree.persons.emplace(p.id, p);
  tree.persons.emplace("@I2@", Person::create("@I2@"));
  // The sum is 2 events, 1 attribute, 3 sources, 1 tag, 1 family as child, 2 as spouse, birth,
  // death and notes: 13.
  EXPECT_EQ(person_detail_count(tree, "@I1@"), 13u);
  EXPECT_EQ(person_detail_count(tree, "@I2@"), 0u);
  // An unknown id gives 0, the same as a person with nothing recorded, so the count cannot tell
  // whether someone exists.
  EXPECT_EQ(person_detail_count(tree, "@I9@"), 0u);
}

TEST(ScanDuplicatePersons, ListsScoresReasonsAndTheKeptRecord) {
  struct Case {
    std::string_view name;
    std::vector<Rec> recs;
    std::vector<DuplicatePair> expected;
  };
  // A pair at 40 is left out and one at 55 is listed, so the listing score lies between them.
  // Names are not details: with equal detail, @I1@ is kept even when it has no given name. In the
  // last case @I2@ is kept over @I3@, so that reason quotes 1851 and not 1850.
  const Case cases[] = {
      {"spacing and case fold away",
       {{"@I1@", "Jan", "Kowalski", "1850"}, {"@I2@", "JAN ", " KOWALSKI", "1850"}},
       {{"@I1@", "@I2@", 100, "jan kowalski · birth 1850"}}},
      {"same first word, births two years apart",
       {{"@I1@", "Jan", "Kowalski", "1850"}, {"@I2@", "Jan Maria", "Kowalski", "1852"}},
       {{"@I1@", "@I2@", 57, "jan kowalski · birth ≈1850"}}},
      {"the kept record's given key and year are quoted",
       {{"@I1@", "Jan Maria", "Kowalski", "1852"}, {"@I2@", "Jan", "Kowalski", "1850"}},
       {{"@I1@", "@I2@", 57, "jan maria kowalski · birth ≈1852"}}},
      {"same first word without births is not listed",
       {{"@I1@", "Jan", "Kowalski"}, {"@I2@", "Jan Maria", "Kowalski"}},
       {}},
      {"same given key without births is listed",
       {{"@I1@", "Jan", "Kowalski"}, {"@I2@", "Jan", "Kowalski"}},
       {{"@I1@", "@I2@", 55, "jan kowalski · no birth date"}}},
      {"births four years apart never pair",
       {{"@I1@", "Jan", "Kowalski", "1850"}, {"@I2@", "Jan", "Kowalski", "1854"},
        {"@I3@", {}, "Kowalski", "1854"}},
       {{"@I2@", "@I3@", 60, "jan kowalski · birth 1854"}}},
      {"a record without a given name, kept",
       {{"@I1@", {}, "Kowalski", "1850"}, {"@I2@", "Jan", "Kowalski", "1850"}},
       {{"@I1@", "@I2@", 60, "kowalski · birth 1850"}}},
      {"a record without a given name, dropped",
       {{"@I1@", {}, "Kowalski", "1850"}, {"@I2@", "Jan", "Kowalski", "1850", 1}},
       {{"@I2@", "@I1@", 60, "jan kowalski · birth 1850"}}},
      {"two records without any name",
       {{"@I1@", {}, {}, "1850"}, {"@I2@", {}, {}, "1850"}, {"@I3@", {}, {}}},
       {{"@I1@", "@I2@", 60, " · birth 1850"}}},
      {"different first words never pair",
       {{"@I1@", "Joanna", "Kowalska", "1850"}, {"@I2@", "Anna", "Kowalska", "1850"}},
       {}},
      {"different surnames never pair",
       {{"@I1@", "Jan", "Kowalski", "1850"}, {"@I2@", "Jan", "Nowak", "1850"}},
       {}},
      {"more detail is kept",
       {{"@I7@", "Jan", "Kowalski", "1850"}, {"@I12@", "Jan", "Kowalski", "1850", 1}},
       {{"@I12@", "@I7@", 100, "jan kowalski · birth 1850"}}},
      {"equal detail keeps the lower number",
       {{"@I12@", "Jan", "Kowalski", "1850"}, {"@I7@", "Jan", "Kowalski", "1850"}},
       {{"@I7@", "@I12@", 100, "jan kowalski · birth 1850"}}},
      {"an id without a number loses ties",
       {{"@IX@", "Jan", "Kowalski", "1850"}, {"@I3@", "Jan", "Kowalski", "1850"}},
       {{"@I3@", "@IX@", 100, "jan kowalski · birth 1850"}}},
      {"sorted by score, then keep and drop",
       {{"@I1@", "Jan", "Kowalski", "1850"}, {"@I2@", "Jan", "Kowalski", "1851"},
        {"@I3@", "Jan", "Kowalski", "1850"}, {"@I4@", "Ewa", "Nowak"}, {"@I5@", "Ewa", "Nowak"}},
       {{"@I1@", "@I3@", 100, "jan kowalski · birth 1850"},
        {"@I1@", "@I2@", 88, "jan kowalski · birth ~1850"},
        {"@I2@", "@I3@", 88, "jan kowalski · birth ~1851"},
        {"@I4@", "@I5@", 55, "ewa nowak · no birth date"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(scan_duplicate_persons(tree_of(c.recs)), c.expected) << c.name;
}

// The plain rule: every pair of persons with the same surname key, either
// both named with the same first given word or born the same year with a
// given name missing on a side, that scores at least the listing score.
std::vector<DuplicatePair> all_pairs_reference(const FamilyTree& tree) {
  struct Entry {
    std::string id, given, surname;
    std::optional<std::int32_t> year;
  };
  std::vector<Entry> entries;
  for (const auto& [id, p] : tree.persons) {
    // Persons without a name get empty keys, so they share the empty surname and can still pair
    // when born in the same year.
    NameKeys keys = person_name_keys(p).value_or(NameKeys{});
    entries.push_back({id, keys.given, keys.surname, p.birth_year()});
  }
  // Sorting by id makes the result independent of the order in which the map is walked, and it
  // decides ties further down.
  std::ranges::sort(entries, {}, &Entry::id);
  std::vector<DuplicatePair> out;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    for (std::size_t j = i + 1; j < entries.size(); ++j) {
      const Entry& a = entries[i];
      const Entry& b = entries[j];
      if (a.surname != b.surname) continue;
      // Two empty given names would have equal first words, so both must be filled in here. Pairs
      // with a name missing have to pass the stricter test of the same birth year on the next
      // line.
      bool named = !a.given.empty() && !b.given.empty() && first_word(a.given) == first_word(b.given);
      bool same_year = a.year && b.year && *a.year == *b.year && (a.given.empty() || b.given.empty());
      if (!named && !same_year) continue;
      std::size_t da = person_detail_count(tree, a.id), db = person_detail_count(tree, b.id);
      // More detail wins, then the lower id number. When both ids lack a number the numbers are
      // equal, and <= keeps a, whose id comes first in text order.
      bool keep_a = da > db || (da == db && person_id_number(a.id) <= person_id_number(b.id));
      const Entry& keep = keep_a ? a : b;
      const Entry& drop = keep_a ? b : a;
      // The kept record goes first because the reason is written from the first person's name and
      // year.
      auto scored = score_duplicate_candidate(keep.given, drop.given, keep.year, drop.year, a.surname);
      if (scored && scored->score >= kDuplicateListingScore)
        out.push_back({keep.id, drop.id, scored->score, scored->reason});
    }
  }
  std::ranges::stable_sort(out, [](const DuplicatePair& x, const DuplicatePair& y) {
    // The scores are swapped between the two sides, which puts high scores first, while keep and
    // drop stay in rising order. Ids compare as text here, so @I12@ comes before @I7@.
    return std::tie(y.score, x.keep, x.drop) < std::tie(x.score, y.keep, y.drop);
  });
  return out;
}

TEST(ScanDuplicatePersons, SmallRandomVaultsMatchTheAllPairsRule) {
  // Several spellings differ only in case or spacing and so fold to the same key. That makes pairs
  // common in small trees.
  const std::vector<std::optional<std::string>> givens = {
      {}, "", "Jan", "JAN", "Jan Maria", "jan  maria", "Jana", "Anna", "Anna Jan", "Łucja", "Lucja"};
  // Births span 1850 to 1857, so gaps fall both inside and outside the three years that still
  // score. The two empty entries make undated persons more frequent.
  const std::vector<std::optional<std::string>> surnames = {{}, "Nowak", "NOWAK", "Kowalski", "Wójcik", "Wojcik"};
  const std::vector<std::optional<std::string>> births = {{},     {},     "1850", "1851", "1852", "1853",
                                                          "1854", "1856", "1857", "abt 1850", "-3"};
  // The fixed seed gives a build the same rounds on each run, so a round number in a failure
  // message can be found again.
  std::mt19937 rng(20261217);
  auto pick = [&](const auto& pool) { return pool[rng() % pool.size()]; };
  std::size_t listed = 0;
  for (int round = 0; round < 300; ++round) {
    std::vector<Rec> recs;
    // Between 2 and 41 draws. Repeated ids are skipped, so the tree may end up smaller.
    std::size_t count = 2 + rng() % 40;
    std::set<std::string> used;
    for (std::size_t i = 0; i < count; ++i) {
      // Mostly numbered ids; a few without a number, which tie on it; a
      // few long ones that share their first sixteen bytes and more.
      std::string id = rng() % 8 == 0 ? fmt::format("@X{}Y@", rng() % 100) : fmt::format("@I{}@", rng() % 500);
      // The hyphen after the letter leaves these ids without a number, so equal detail between two
      // of them is settled by the text of the id, which differs only late.
      if (rng() % 10 == 0) id = fmt::format("@I-imported-from-{}-{}@", rng() % 3 == 0 ? "a" : "ab", rng() % 40);
      if (!used.insert(id).second) continue;
      // Draws inside braces are made from left to right. About two thirds of the records get no
      // tag, so ties in detail stay common.
      recs.push_back({id, pick(givens), pick(surnames), pick(births), rng() % 3 == 0 ? std::size_t{rng() % 2} : 0});
    }
    FamilyTree tree = tree_of(recs);
    auto expected = all_pairs_reference(tree);
    listed += expected.size();
    EXPECT_EQ(scan_duplicate_persons(tree), expected) << "round " << round;
  }
  // Two empty lists would also be equal, so the rounds must produce enough pairs for the
  // comparison to mean something.
  EXPECT_GT(listed, 1000u);  // the rounds do find pairs
}

TEST(ScanDuplicatePersons, StopsAtTheCapWithTheSamePairsEveryTime) {
  // Three surnames of 100 namesakes each born within a year: 14,850
  // qualifying pairs.
  std::vector<Rec> recs;
  // Each surname gives 100 * 99 / 2 = 4,950 pairs. The births are at most one year apart, so each
  // pair scores 100 or 88 and none is lost to the listing score.
  for (int s = 0; s < 3; ++s)
    for (int i = 0; i < 100; ++i)
      recs.push_back({fmt::format("@I{}@", s * 100 + i), "Jan", fmt::format("Surname{}", s),
                      i % 2 == 0 ? "1850" : "1851"});
  FamilyTree forward = tree_of(recs);
  // Both the insertion order and the bucket count differ from the first tree, so a scan that
  // stopped at the cap in walk order could return other pairs.
  std::ranges::reverse(recs);
  FamilyTree backward;
  backward.persons.reserve(1000);  // another bucket layout, so another walk order
  for (const auto& r : recs) backward.persons.emplace(r.id, make_person(r));

  auto first = scan_duplicate_persons(forward);
  // Stops the test unless the cap is reached exactly; a shorter list would say nothing about which
  // pairs are cut.
  ASSERT_EQ(first.size(), kMaxDuplicatePairs);
  EXPECT_EQ(scan_duplicate_persons(forward), first);
  EXPECT_EQ(scan_duplicate_persons(backward), first);

  auto all = all_pairs_reference(forward);
  ASSERT_EQ(all.size(), 14850u);
  std::set<std::pair<std::string, std::string>> qualifying, seen;
  for (const auto& p : all) qualifying.emplace(p.keep, p.drop);
  for (const auto& p : first) {
    // The test does not fix which qualifying pairs make it into the list, only that each one
    // qualifies. The ids are compared in keep and drop order, so a pair the wrong way round fails
    // as well.
    EXPECT_TRUE(qualifying.contains({p.keep, p.drop})) << p.keep << " " << p.drop;
    // insertion into the set reports false for a pair already present, which catches a pair listed
    // twice.
    EXPECT_TRUE(seen.emplace(p.keep, p.drop).second) << "repeated " << p.keep << " " << p.drop;
  }
}

}  // namespace
}  // namespace corvane::duplicate_scan_test
