/*
 * Runs find_evidence_conflicts over one hand-built tree and compares the printed list with a
 * stored fixture, then checks the helpers that pick families, label search outcomes and tidy
 * search coverage. The small builders return records by value, scan_tree joins them into a
 * FamilyTree, and both the golden test and the family test start from that tree. A change to
 * scan_tree therefore affects the fixture as well as the id list in the family test.
 */
#include "gap_rules/evidence_scan.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "i18n/locale.hpp"
#include "support/fake_place_store.hpp"
#include "test_support.hpp"

namespace evidence_scan_test {

namespace {

using namespace corvane;
using corvane::testing::FakePlaceStore;
using corvane::testing::slurp;
using corvane::testing::source_dir;

// The place gets a text but no linked id, so a rule can reach it only when the store resolves that
// text, as the golden test sets up for "Kraków".
Event event(EventKind kind, std::optional<std::string> date, std::optional<std::string> place = std::nullopt) {
  Event e;
  e.kind = kind;
  e.date = std::move(date);
  if (place) e.place = PlaceRef{std::nullopt, *place};
  return e;
}

Event other(std::string type, std::string date) {
  Event e = event(EventKind::Other, std::move(date));
  e.event_type = std::move(type);
  return e;
}

// A default citation with no details is enough: the tests count an event as sourced because it has
// a citation, whatever the citation says.
Event cited(Event e) {
  e.sources.push_back(SourceCitation{});
  return e;
}

Person person(std::string id, std::string given, std::string surname) {
  Person p = Person::create(std::move(id));
  p.name.given = std::move(given);
  p.name.surname = std::move(surname);
  return p;
}

// Partners are plain ids and nothing here checks that they exist; @F8@ below relies on that.
Family family(std::string id, std::optional<std::string> p1, std::optional<std::string> p2) {
  Family f;
  f.id = std::move(id);
  f.partner1 = std::move(p1);
  f.partner2 = std::move(p2);
  return f;
}

// A small tree with one case of each rule of the scan.
FamilyTree scan_tree() {
  FamilyTree tree;
  // The map's pair builds its key before its value, so p.id is still whole when it is copied.
  // emplace keeps the first entry, so a second record with the same id would be dropped without
  // notice.
  auto add = [&](Person p) { tree.persons.emplace(p.id, std::move(p)); };
  auto add_family = [&](Family f) { tree.families.emplace(f.id, std::move(f)); };

  Person jan = person("@I1@", "Jan", "Kowalski");
  jan.birth = event(EventKind::Birth, "1850");
  jan.death = cited(event(EventKind::Death, "1900"));
  // Real differences stand beside near misses: censuses ten years apart, one custom type in two
  // spellings that differ only in case, an exact repeat for 1851, a Birth event of 1852 against
  // the birth record's 1850, and a date with no year in it.
  jan.events = {
      event(EventKind::Census, "1850"),     event(EventKind::Census, "1860"),
      event(EventKind::Residence, "1850"),  event(EventKind::Residence, "1870"),
      other("Mill work", "1851"),           other("mill WORK", "1850"),
      other("Mill work", "1851"),           event(EventKind::Birth, "1852"),
      event(EventKind::Burial, "someday"),  cited(event(EventKind::Graduation, "1870")),
  };
  Attribute trade;
  trade.kind = AttributeKind::Occupation;
  trade.value = "miller";
  Attribute empty;
  // A date and a place but no value: the matcher rows in gap_rules_test.cpp expect such an
  // attribute to count as empty.
  empty.kind = AttributeKind::Religion;
  empty.date = "1860";
  empty.place = PlaceRef{std::nullopt, "Kraków"};
  jan.attributes = {trade, empty};
  add(jan);

  // Person-level citations cover her birth but not her events; the
  // baptism is explained by a rule, the christening by its own marker.
  Person anna = person("@I2@", "Anna", "Nowak");
  anna.sources.push_back(SourceCitation{});
  anna.birth = event(EventKind::Birth, "1855");
  Event baptism = event(EventKind::Baptism, "1855", "Kraków");
  Event valued = event(EventKind::Census, std::nullopt);
  valued.value = "household of 5";
  Event marked = event(EventKind::Confirmation, "1867");
  marked.no_evidence = NoEvidence{std::nullopt, SearchOutcome::NotKept};
  anna.events = {baptism, valued, marked};
  UnresolvedUnion earlier;
  earlier.spouse = "[[Piotr Lis]]";
  earlier.events = {event(EventKind::Marriage, "1872"), cited(event(EventKind::Divorce, "1873"))};
  anna.unresolved_links_mut().marriages.push_back(earlier);
  add(anna);

  Person research = person("@I3@", "Ignacy", "Badany");
  // The flag matters for families too: @F6@, whose only partner is this person, does not take
  // part, while @F7@ does because its other partner is an ordinary person.
  research.research = true;
  research.birth = event(EventKind::Birth, "1800");
  research.events = {event(EventKind::Census, "1820"), event(EventKind::Census, "1830")};
  add(research);

  // Byte order puts "@I10@" before "@I2@" and number order puts it after, so a list sorted by id
  // comes out differently under the two.
  Person tenth = person("@I10@", "Zofia", "Kowalska");
  tenth.birth = event(EventKind::Birth, "-44");
  tenth.events = {event(EventKind::Census, "-44"), event(EventKind::Census, "12")};
  add(tenth);

  add(person("@I4@", "Piotr", "Kowalski"));
  add(person("@I5@", "Ewa", "Kowalska"));

  // Two records of one couple: each uncited event carries its union's ordinal.
  Family first = family("@F1@", "@I1@", "@I2@");
  first.union_id = UnionId{1};
  // This citation sits on the family record; the two events below still have no sources of their
  // own.
  first.sources.push_back(SourceCitation{});
  first.events = {event(EventKind::Marriage, "1875"), event(EventKind::Engagement, "1874")};
  add_family(first);
  Family second = family("@F2@", "@I1@", "@I2@");
  second.union_id = UnionId{2};
  second.events = {event(EventKind::Marriage, "1880")};
  add_family(second);

  Family partner_two = family("@F3@", std::nullopt, "@I10@");
  partner_two.events = {event(EventKind::Marriage, "1890")};
  add_family(partner_two);

  Family children_only = family("@F4@", std::nullopt, std::nullopt);
  children_only.children = {"@I4@", "@I5@"};
  children_only.events = {event(EventKind::Residence, "1900")};
  add_family(children_only);

  Family nobody = family("@F5@", std::nullopt, std::nullopt);
  nobody.events = {event(EventKind::Marriage, "1901")};
  add_family(nobody);

  Family research_only = family("@F6@", "@I3@", std::nullopt);
  research_only.events = {event(EventKind::Marriage, "1825")};
  add_family(research_only);

  Family half_research = family("@F7@", "@I3@", "@I4@");
  half_research.events = {event(EventKind::Divorce, "1830")};
  add_family(half_research);

  Family stranger = family("@F8@", "@I99@", std::nullopt);
  stranger.events = {event(EventKind::Annulment, "1840")};
  add_family(stranger);

  // Has to come last, since it works from the persons and families already in the tree.
  tree.rebuild_family_memberships();
  return tree;
}

std::string_view kind_word(EvidenceConflictKind kind) {
  switch (kind) {
    case EvidenceConflictKind::Unsourced: return "Unsourced";
    case EvidenceConflictKind::Conflict: return "Conflict";
    case EvidenceConflictKind::Explained: return "Explained";
  }
  // Reached only by a value outside the three enumerators. With no default label, a compiler can
  // still warn when an enumerator is added.
  return "?";
}

TEST(EvidenceScan, GoldenListOfATree) {
  ThreadLocaleOverride english(build_locale_table("en"));
  FakePlaceStore store;
  store.records["L12"] = PlaceHierarchy{std::nullopt, "Mazowieckie", "Poland", std::nullopt};
  store.resolutions["Kraków"] = PlaceResolution{PlaceResolution::Kind::One, {"L12"}};
  // Only Anna's baptism fits: its text "Kraków" resolves to L12, L12 lies in Poland, and a baptism
  // counts as a birth. Jan's uncited birth has no place, so the rule cannot reach it.
  std::vector<GapRule> rules = {GapRule{GapScope{GapScopeKind::Country, "Poland"}, {GapEventKind::Birth},
                                        NoEvidence{"Fire in the parish office", SearchOutcome::Destroyed},
                                        std::nullopt, std::nullopt, {}}};
  const FamilyTree tree = scan_tree();
  std::vector<EvidenceConflict> found = find_evidence_conflicts(tree, GapRuleContext{rules, &store});
  std::string text;
  for (const auto& f : found)
    text += fmt::format("{} {} [{}] {}\n", kind_word(f.kind), f.code, fmt::join(f.people, " "), f.message);
  EXPECT_EQ(text, slurp(source_dir() / "core/tests/fixtures/gap_rules/evidence_scan.expected")) << text;

  // The same tree in another map order gives the same list.
  FamilyTree shuffled;
  shuffled.persons.rehash(97);
  shuffled.families.rehash(97);
  for (const auto& [id, p] : tree.persons) shuffled.persons.emplace(id, p);
  for (const auto& [id, f] : tree.families) shuffled.families.emplace(id, f);
  // The vectors are compared element by element, so the scan must order its results itself and not
  // pass on the order of the maps.
  EXPECT_EQ(find_evidence_conflicts(shuffled, GapRuleContext{rules, &store}), found);
}

TEST(EvidenceScan, EmptyAndFullyCitedTreesGiveNothing) {
  EXPECT_TRUE(find_evidence_conflicts(FamilyTree{}, GapRuleContext{}).empty());
  FamilyTree tree;
  Person p = person("@I1@", "Jan", "Kowalski");
  p.birth = cited(event(EventKind::Birth, "1850"));
  p.events = {cited(event(EventKind::Census, "1850"))};
  tree.persons.emplace(p.id, p);
  Family f = family("@F1@", "@I1@", std::nullopt);
  f.events = {cited(event(EventKind::Census, "1860"))};
  tree.families.emplace(f.id, f);
  EXPECT_TRUE(find_evidence_conflicts(tree, GapRuleContext{}).empty());
}

TEST(EvidenceScan, FamiliesThatTakePart) {
  const FamilyTree tree = scan_tree();
  std::vector<std::string> ids;
  for (const Family* f : evidence_families(tree)) ids.push_back(f->id);
  std::sort(ids.begin(), ids.end());
  // Only @F6@ is missing. A family with nobody in it (@F5@) and one whose partner id has no record
  // (@F8@) both stay in.
  EXPECT_EQ(ids, (std::vector<std::string>{"@F1@", "@F2@", "@F3@", "@F4@", "@F5@", "@F7@", "@F8@"}));
  // With no persons at all, every union takes part.
  FamilyTree unions_only;
  // Without person records nothing marks @I3@ as research, so @F6@ counts as well.
  unions_only.families = tree.families;
  EXPECT_EQ(evidence_families(unions_only).size(), tree.families.size());
}

TEST(EvidenceScan, GapLabels) {
  ThreadLocaleOverride english(build_locale_table("en"));
  EXPECT_EQ(search_outcome_gap_label(SearchOutcome::NotKept), "records not kept or lost");
  EXPECT_EQ(search_outcome_gap_label(SearchOutcome::Destroyed), "records destroyed");
  EXPECT_EQ(search_outcome_gap_label(SearchOutcome::SearchedNothing), "searched — nothing found");
}

TEST(SearchCoverage, RangesMergeAndRowsSort) {
  using Ranges = std::vector<std::pair<std::int32_t, std::int32_t>>;
  struct Row {
    Ranges in;
    Ranges out;
  };
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  // Years are whole numbers, so 1810 and 1811 touch and join, while 1810 and 1812 leave 1811 open.
  // A range inside another must not pull the end back from 1850 to 1820. In the kMax row, adding
  // one to an end would overflow.
  const Row rows[] = {
      {{{1820, 1830}, {1800, 1810}, {1805, 1815}}, {{1800, 1815}, {1820, 1830}}},
      {{{1800, 1810}, {1811, 1820}}, {{1800, 1820}}},
      {{{1800, 1810}, {1812, 1820}}, {{1800, 1810}, {1812, 1820}}},
      {{{1800, 1850}, {1810, 1820}}, {{1800, 1850}}},
      {{{kMax - 1, kMax}, {kMax, kMax}}, {{kMax - 1, kMax}}},
      {{}, {}},
  };
  for (const auto& row : rows) {
    SearchCoverage merged = merge_search_ranges(SearchCoverageEntry{"Kraków", SearchKind::Birth, row.in, 3, 1});
    EXPECT_EQ(merged.ranges, row.out);
    EXPECT_EQ(merged.place, "Kraków");
    EXPECT_EQ(merged.attempts, 3u);
    EXPECT_EQ(merged.found, 1u);
  }

  // The attempts number doubles as a tag, so the sorted order can be read off as plain numbers.
  auto row = [](std::string place, std::optional<SearchKind> kind, std::uint64_t attempts) {
    return SearchCoverage{std::move(place), kind, {}, attempts, 0};
  };
  std::vector<SearchCoverage> coverage = {
      row("warszawa", std::nullopt, 1), row("Kraków", SearchKind::Death, 2), row("kraków", SearchKind::Birth, 3),
      row("Kraków", std::nullopt, 4),   row("KRAKÓW", SearchKind::Death, 5), row("Łódź", SearchKind::Marriage, 6),
  };
  sort_search_coverage(coverage);
  std::vector<std::uint64_t> order;
  for (const auto& c : coverage) order.push_back(c.attempts);
  // Places compare without regard to case, even for Ó; then Birth comes before Death and a missing
  // kind last. Rows 2 and 5 are equal and keep their input order. "Łódź" follows "warszawa", so
  // this is not the Polish alphabet.
  EXPECT_EQ(order, (std::vector<std::uint64_t>{3, 2, 5, 4, 1, 6}));
}

}  // namespace

}  // namespace evidence_scan_test
