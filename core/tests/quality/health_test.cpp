/*
 * Builds small family trees in memory, computes their research health and compares the counts,
 * fact coverage, search spans and evidence findings with fixed or separately computed values. The
 * builders return references into the tree's own maps, so a test fills a record in place after
 * adding it. Table tests start each case from a new empty tree, which keeps the rows independent
 * of each other.
 */
#include "quality/health.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "family_fixture.hpp"

namespace health_test {

namespace {

using namespace corvane;
using Ranges = std::vector<std::pair<std::int32_t, std::int32_t>>;

// The gap rule context is default-built, so a test that compares with find_evidence_conflicts has
// to pass an equal one.
Health health_of(const FamilyTree& tree) { return compute_research_health(tree, GapRuleContext{}); }

// The date stays unset and the place has text but no id, so the place text is the one thing that
// can make such an event a fact.
Event placed(EventKind kind, std::string place) {
  Event e;
  e.kind = kind;
  e.place = PlaceRef{std::nullopt, std::move(place)};
  return e;
}

// Without an argument the certainty stays empty: the citation still adds to the total but falls
// into none of the four certainty counts.
SourceCitation citation(std::optional<Certainty> certainty = std::nullopt) {
  SourceCitation c;
  c.certainty = certainty;
  return c;
}

// The id is copied twice, not moved, because the order in which the two arguments are evaluated is
// unspecified. emplace keeps an existing entry, so a repeated id returns the person already
// stored.
Person& add_person(FamilyTree& tree, std::string id) {
  return tree.persons.emplace(id, Person::create(id)).first->second;
}

// The years are stored as given, even when reversed or half open. A found attempt names source S1,
// which the tree need not hold: the coverage test by place and kind expects a found count of 1
// without adding it.
SearchAttempt attempt(std::string place, std::vector<SearchKind> kinds, std::optional<std::int32_t> from,
                      std::optional<std::int32_t> to, bool found = false) {
  SearchAttempt a;
  a.place = std::move(place);
  a.kinds = std::move(kinds);
  a.year_from = from;
  a.year_to = to;
  if (found) a.outcome = SearchAttemptFound{SourceId{"S1"}};
  return a;
}

// The note takes a copy of the id, since the same string is still needed as the map key. The
// reference returned is to the stored note, which is why callers can assign searches directly.
ResearchNote& add_note(FamilyTree& tree, std::string id, ResearchStatus status = ResearchStatus::Open) {
  ResearchNote n;
  n.id = id;
  n.status = status;
  return tree.research_notes.emplace(id, std::move(n)).first->second;
}

TEST(ResearchHealth, EmptyVaultIsAllZeros) { EXPECT_EQ(health_of(FamilyTree::new_empty()), Health{}); }

TEST(ResearchHealth, FactCoverageTable) {
  struct Case {
    const char* what;
    // A plain function pointer is enough, as the builders capture nothing; each gets all it
    // changes through the tree argument.
    void (*build)(FamilyTree&);
    // The first number counts facts, the second those that a citation covers.
    Coverage expected;
  };
  const Case cases[] = {
      {"birth with a place only, person cited",
       [](FamilyTree& t) {
         // The person's own citation covers an event held in the birth field, and a place without
         // a date already makes it a fact: 1 of 1.
         Person& p = add_person(t, "@I1@");
         p.birth = placed(EventKind::Birth, "Kraków");
         p.sources.push_back(citation());
       },
       {1, 1}},
      {"the same event in the event list is not covered by the person",
       [](FamilyTree& t) {
         // Same event and same citation, but held in the event list, where an event needs a
         // citation of its own: 1 fact, 0 covered.
         Person& p = add_person(t, "@I1@");
         p.events.push_back(placed(EventKind::Birth, "Kraków"));
         p.sources.push_back(citation());
       },
       {1, 0}},
      {"blank birth and attribute are no facts",
       [](FamilyTree& t) {
         // Spaces and tabs count as blank. The attribute's citation does not help it, since a
         // value that is no fact cannot be covered either, so both numbers stay 0.
         Person& p = add_person(t, "@I1@");
         p.birth = Event{};
         p.birth->date = "  ";
         Attribute a;
         a.value = "\t";
         a.sources.push_back(citation());
         p.attributes.push_back(a);
       },
       {0, 0}},
      {"attribute with a value and a citation; death cited by itself",
       [](FamilyTree& t) {
         Person& p = add_person(t, "@I1@");
         Attribute a;
         a.value = "miller";
         a.sources.push_back(citation());
         p.attributes.push_back(a);
         p.death = corvane::fixture::dated(EventKind::Death, "1900");
         p.death->sources.push_back(citation());
       },
       {2, 2}},
      {"unresolved marriage events count like list events",
       [](FamilyTree& t) {
         // Both marriages are facts, but just the one from 1901 carries a citation of its own,
         // which gives 2 and 1.
         Person& p = add_person(t, "@I1@");
         UnresolvedUnion u;
         u.events.push_back(corvane::fixture::dated(EventKind::Marriage, "1900"));
         Event cited = corvane::fixture::dated(EventKind::Marriage, "1901");
         cited.sources.push_back(citation());
         u.events.push_back(cited);
         u.sources.push_back(citation());  // does not cover the events
         p.unresolved_links_mut().marriages.push_back(u);
       },
       {2, 1}},
      {"family citation covers marriage but not residence",
       [](FamilyTree& t) {
         // Neither spouse is in the tree, yet the family's events still count. Its citation
         // reaches the marriage and not the residence, hence 2 and 1.
         Family f = corvane::fixture::family("F1", "@I1@", "@I2@", {});
         f.sources.push_back(citation());
         f.events.push_back(corvane::fixture::dated(EventKind::Marriage, "1900"));
         f.events.push_back(corvane::fixture::dated(EventKind::Residence, "1901"));
         t.families.emplace("F1", f);
       },
       {2, 1}},
      {"research person contributes nothing",
       [](FamilyTree& t) {
         // The research flag takes the person out of both numbers, even with a dated birth and a
         // primary citation that would otherwise give 1 and 1.
         Person& p = add_person(t, "@I1@");
         p.research = true;
         p.birth = corvane::fixture::dated(EventKind::Birth, "1900");
         p.sources.push_back(citation(Certainty::Primary));
       },
       {0, 0}},
  };
  for (const Case& c : cases) {
    FamilyTree tree = FamilyTree::new_empty();
    c.build(tree);
    EXPECT_EQ(health_of(tree).coverage, c.expected) << c.what;
  }
}

TEST(ResearchHealth, CitationsByCertainty) {
  FamilyTree tree = FamilyTree::new_empty();
  Person& p = add_person(tree, "@I1@");
  p.sources = {citation(Certainty::Primary), citation()};
  Event e = corvane::fixture::dated(EventKind::Residence, "1900");
  e.sources = {citation(Certainty::Secondary), citation(Certainty::Unreliable)};
  p.events.push_back(e);
  Attribute a;
  a.sources = {citation(Certainty::Questionable)};
  p.attributes.push_back(a);
  // Not counted: birth, death, unresolved links, families, research persons.
  p.birth = corvane::fixture::dated(EventKind::Birth, "1880");
  p.birth->sources = {citation(Certainty::Primary)};
  Family f = corvane::fixture::family("F1", "@I1@", std::nullopt, {});
  f.sources = {citation(Certainty::Primary)};
  tree.families.emplace("F1", f);
  Person& r = add_person(tree, "@I2@");
  r.research = true;
  r.sources = {citation(Certainty::Primary)};

  const Health h = health_of(tree);
  // Two on the person, two on the residence and one on the attribute make 5. One of the person's
  // has no certainty, so the four buckets add up to 4.
  EXPECT_EQ(h.citations, 5u);
  EXPECT_EQ(h.by_certainty, (std::array<std::uint64_t, 4>{1, 1, 1, 1}));
}

TEST(ResearchHealth, QuestionsAndAttempts) {
  FamilyTree tree = FamilyTree::new_empty();
  // Two attempts on one note, one of them found. With no place and no portal they reach the totals
  // but have nothing to be keyed by in the coverage list.
  add_note(tree, "R1", ResearchStatus::Open).searches = {attempt("", {}, 1900, 1910, true), attempt("", {}, {}, {})};
  add_note(tree, "R2", ResearchStatus::Solved);
  add_note(tree, "R3", ResearchStatus::Abandoned);
  add_note(tree, "R4", ResearchStatus::Open);
  tree.sources.emplace("S1", Source{});
  const Health h = health_of(tree);
  EXPECT_EQ(h.questions_open, 2u);
  EXPECT_EQ(h.questions_solved, 1u);
  EXPECT_EQ(h.questions_abandoned, 1u);
  EXPECT_EQ(h.search_attempts, 2u);
  EXPECT_EQ(h.search_found, 1u);
  EXPECT_EQ(h.sources, 1u);
  // Neither place nor portal: counted above, but no coverage entry.
  EXPECT_TRUE(h.search_coverage.empty());
}

TEST(ResearchHealth, SearchCoverageKeysByLowerCasePlaceAndKind) {
  FamilyTree tree = FamilyTree::new_empty();
  // Surrounding spaces are trimmed and case is ignored in the key, but each kind has an entry of
  // its own. An attempt without kinds forms a separate entry, which therefore keeps its own
  // spelling "paris" and sorts after the two with a kind. A start year without an end becomes the
  // one-year span 1900 to 1900.
  add_note(tree, "R1").searches = {attempt("  Paris ", {SearchKind::Birth, SearchKind::Death}, {}, {}),
                                   attempt("paris", {}, 1900, std::nullopt, true)};
  const Health h = health_of(tree);
  const std::vector<SearchCoverage> expected = {
      {"Paris", SearchKind::Birth, {}, 1, 0},
      {"Paris", SearchKind::Death, {}, 1, 0},
      {"paris", std::nullopt, {{1900, 1900}}, 1, 1},
  };
  EXPECT_EQ(h.search_coverage, expected);
}

TEST(ResearchHealth, FirstSpellingFollowsNoteIdOrder) {
  // Two notes spell the place differently; the note with the smaller id
  // names the entry, however the hash map happens to order them.
  for (int round = 0; round < 2; ++round) {
    FamilyTree tree = FamilyTree::new_empty();
    const char* ids[] = {"R2", "R1"};
    // The second round inserts R1 first, so the expected spelling cannot come from insertion order
    // alone.
    if (round == 1) std::swap(ids[0], ids[1]);
    for (const char* id : ids)
      add_note(tree, id).searches = {attempt(std::string(id) == "R1" ? "WARSZAWA" : "Warszawa", {}, {}, {})};
    const Health h = health_of(tree);
    ASSERT_EQ(h.search_coverage.size(), 1u);
    EXPECT_EQ(h.search_coverage[0].place, "WARSZAWA");
    EXPECT_EQ(h.search_coverage[0].attempts, 2u);
  }
}

TEST(ResearchHealth, PortalStandsInForAMissingPlace) {
  FamilyTree tree = FamilyTree::new_empty();
  // A place of blanks counts as missing, so the trimmed portal names the entry. The years are
  // given in reverse, 1870 to 1860, and must come out as 1860 to 1870.
  SearchAttempt a = attempt(" ", {SearchKind::Marriage}, 1870, 1860);
  a.portal = " FamilySearch ";
  add_note(tree, "R1").searches = {a};
  const Health h = health_of(tree);
  const std::vector<SearchCoverage> expected = {{"FamilySearch", SearchKind::Marriage, {{1860, 1870}}, 1, 0}};
  EXPECT_EQ(h.search_coverage, expected);
}

// Spans that overlap or follow each other without a gap become one, and the result is in ascending
// order. 1860 and 1861 touch, so they join; 1860 and 1862 leave 1861 unsearched, so they stay
// apart.
TEST(ResearchHealth, RangesMergeTable) {
  // The rows at the ends of the 32-bit range matter because a merge that tests for "end plus one"
  // would overflow a signed integer at this value.
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  struct Case {
    Ranges spans;
    Ranges merged;
  };
  const Case cases[] = {
      {{{1850, 1860}, {1861, 1870}, {1855, 1858}}, {{1850, 1870}}},
      {{{1850, 1860}, {1862, 1870}}, {{1850, 1860}, {1862, 1870}}},
      {{{1900, 1900}, {1800, 1810}}, {{1800, 1810}, {1900, 1900}}},
      {{{10, kMax}, {kMax, kMax}}, {{10, kMax}}},
      {{{kMax, kMax}, {kMax - 1, kMax - 1}}, {{kMax - 1, kMax}}},
      {{{std::numeric_limits<std::int32_t>::min(), 0}, {1, 1}}, {{std::numeric_limits<std::int32_t>::min(), 1}}},
  };
  for (const Case& c : cases) {
    FamilyTree tree = FamilyTree::new_empty();
    ResearchNote& note = add_note(tree, "R1");
    // Place and kind are the same for each span, so all of them land in one entry. Merging
    // shortens its ranges but not its attempt count: three spans that become one still count 3.
    for (const auto& [from, to] : c.spans) note.searches.push_back(attempt("Lwów", {SearchKind::Death}, from, to));
    const Health h = health_of(tree);
    ASSERT_EQ(h.search_coverage.size(), 1u);
    EXPECT_EQ(h.search_coverage[0].ranges, c.merged);
    EXPECT_EQ(h.search_coverage[0].attempts, c.spans.size());
  }
}

TEST(ResearchHealth, RepeatedKindIsVisitedTwice) {
  FamilyTree tree = FamilyTree::new_empty();
  // The kind list is walked as it stands, so a kind named twice adds 2 to the entry's attempts and
  // found counts. The total over the vault counts the attempt itself, once, and the identical
  // spans merge into one.
  add_note(tree, "R1").searches = {attempt("Lwów", {SearchKind::Birth, SearchKind::Birth}, 1800, 1801, true)};
  const Health h = health_of(tree);
  const std::vector<SearchCoverage> expected = {{"Lwów", SearchKind::Birth, {{1800, 1801}}, 2, 2}};
  EXPECT_EQ(h.search_coverage, expected);
  EXPECT_EQ(h.search_attempts, 1u);
}

TEST(ResearchHealth, EvidenceFindingsByKind) {
  FamilyTree tree = FamilyTree::new_empty();
  Person& p = add_person(tree, "@I1@");
  p.name.given = "Jan";
  p.birth = corvane::fixture::dated(EventKind::Birth, "1900");  // unsourced
  Event baptism = corvane::fixture::dated(EventKind::Baptism, "1890");
  baptism.sources.push_back(citation());
  p.events.push_back(baptism);
  Event christening = corvane::fixture::dated(EventKind::Residence, "1950");
  // The recorded outcome makes this gap count as explained and not as unsourced, although the
  // event has no citation.
  christening.no_evidence = NoEvidence{std::nullopt, SearchOutcome::Destroyed};  // explained
  p.events.push_back(christening);
  Event second_birth = corvane::fixture::dated(EventKind::Birth, "1901");
  second_birth.sources.push_back(citation());
  p.events.push_back(second_birth);
  const Health h = health_of(tree);
  // The expected numbers come from the finder itself, run with an equal context, so the test
  // checks how health sorts the findings by kind and not which findings exist.
  const std::vector<EvidenceConflict> all = find_evidence_conflicts(tree, GapRuleContext{});
  std::uint64_t unsourced = 0, explained = 0;
  std::vector<EvidenceConflict> conflicts;
  for (const auto& f : all) {
    if (f.kind == EvidenceConflictKind::Unsourced) ++unsourced;
    if (f.kind == EvidenceConflictKind::Explained) ++explained;
    if (f.kind == EvidenceConflictKind::Conflict) conflicts.push_back(f);
  }
  // Without these two checks, equal counts of zero would satisfy the comparisons below.
  EXPECT_GE(unsourced, 1u);
  EXPECT_GE(explained, 1u);
  EXPECT_EQ(h.unsourced, unsourced);
  EXPECT_EQ(h.explained, explained);
  EXPECT_EQ(h.conflicts, conflicts.size());
  // The details must keep the order in which the finder reported them, since vectors compare
  // element by element.
  EXPECT_EQ(h.conflict_details, conflicts);
}

}  // namespace

}  // namespace health_test
