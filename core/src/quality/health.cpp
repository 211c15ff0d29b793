/*
 * Sums up a family tree's research state in one Health record: how many facts have a source, how
 * certain the citations are, which evidence conflicts stand, and where searches were made.
 * compute_research_health drives it in one pass over persons, families, conflicts and research
 * notes, with the helpers adding to the same record. Searches are first gathered in a hash table
 * by place and kind, then merged and sorted, so the table's order does not reach the result. The
 * tree is only read.
 */
#include "quality/health.hpp"

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "text.hpp"

namespace corvane {
namespace {

bool non_blank(OptionalTextRef s) { return s && !text::is_blank(*s); }

// A fact is an event or attribute with some content of its own.
bool is_fact(const EventFields& e) {
  // An event that has only a kind or citations is no fact, and so lowers no one's share of sourced
  // facts.
  return non_blank(e.date) || (e.place && !text::is_blank(e.place->text)) || non_blank(e.value);
}

// `sourced` is looked at only for a fact, which keeps coverage.sourced from passing
// coverage.facts.
void count_fact(Coverage& coverage, const EventFields& e, bool sourced) {
  if (!is_fact(e)) return;
  ++coverage.facts;
  if (sourced) ++coverage.sourced;
}

// Gives the index into Health::by_certainty, so the numbers here must match the order its readers
// expect.
std::size_t certainty_bucket(Certainty c) {
  switch (c) {
    case Certainty::Primary: return 0;
    case Certainty::Secondary: return 1;
    case Certainty::Questionable: return 2;
    case Certainty::Unreliable: return 3;
  }
  // Reached only by a value outside the enum; it counts as the least certain and keeps the index
  // in range.
  return 3;
}

// A citation without a certainty counts in the total only, so the buckets may add up to less than
// health.citations.
void count_citations(Health& health, const std::vector<SourceCitation>& citations) {
  for (const SourceCitation& c : citations) {
    ++health.citations;
    if (c.certainty) ++health.by_certainty[certainty_bucket(*c.certainty)];
  }
}

void person_coverage(Coverage& coverage, const Person& person) {
  const bool person_cited = !person.sources.empty();
  // Person-level citations cover birth and death only.
  for (const auto* vital : {&person.birth, &person.death})
    if (*vital) count_fact(coverage, **vital, !(*vital)->sources.empty() || person_cited);
  // Other events need a citation of their own: a person with one person-level source, a birth and
  // an occupation event has two facts, one of them sourced.
  for (const Event& e : person.events) count_fact(coverage, e, !e.sources.empty());
  for (const Attribute& a : person.attributes)
    if (non_blank(a.value)) {
      ++coverage.facts;
      if (!a.sources.empty()) ++coverage.sourced;
    }
  // These unions belong to no family in the tree, so their events would be left out if only the
  // family loop counted them.
  for (const UnresolvedUnion& marriage : person.unresolved_links().marriages)
    for (const Event& e : marriage.events) count_fact(coverage, e, !e.sources.empty());
}

struct CoverageKey {
  std::string place;  // lower case
  // Searches for any kind get a row of their own; they are not spread over the rows of the single
  // kinds.
  int kind = 0;       // SearchKind value, 3 for any kind
  bool operator==(const CoverageKey&) const = default;
};

struct CoverageKeyHash {
  std::size_t operator()(const CoverageKey& k) const {
    return std::hash<std::string>{}(k.place) * 31u + static_cast<std::size_t>(k.kind);
  }
};

// Falls back to the portal for a search without a place, so an online search still gets a row. The
// view borrows from the attempt.
std::string_view attempt_place(const SearchAttempt& attempt) {
  std::string_view place = text::trim(attempt.place);
  if (!place.empty()) return place;
  return text::trim(attempt.portal);
}

// Years given in reverse are swapped: 1890 to 1870 becomes 1870 to 1890. One year alone, 1880,
// becomes 1880 to 1880, and no year gives no span.
std::optional<std::pair<std::int32_t, std::int32_t>> attempt_span(const SearchAttempt& attempt) {
  if (attempt.year_from && attempt.year_to)
    return std::pair{std::min(*attempt.year_from, *attempt.year_to), std::max(*attempt.year_from, *attempt.year_to)};
  if (attempt.year_from) return std::pair{*attempt.year_from, *attempt.year_from};
  if (attempt.year_to) return std::pair{*attempt.year_to, *attempt.year_to};
  return std::nullopt;
}

}  // namespace

Health compute_research_health(const FamilyTree& tree, const GapRuleContext& gaps) {
  Health health;

  for (const auto& [id, person] : tree.persons) {
    // A person with `research` set adds neither facts nor citations.
    if (person.research) continue;
    person_coverage(health.coverage, person);
    count_citations(health, person.sources);
    for (const Event& e : person.events) count_citations(health, e.sources);
    for (const Attribute& a : person.attributes) count_citations(health, a.sources);
  }
  for (const auto& [id, family] : tree.families) {
    const bool family_cited = !family.sources.empty();
    // The family's own sources count only for the event kinds that union_sources_cover accepts;
    // other events need their own citation.
    for (const Event& e : family.events)
      count_fact(health.coverage, e, !e.sources.empty() || (family_cited && union_sources_cover(e.kind)));
  }

  for (EvidenceConflict& finding : find_evidence_conflicts(tree, gaps)) {
    switch (finding.kind) {
      case EvidenceConflictKind::Unsourced: ++health.unsourced; break;
      case EvidenceConflictKind::Explained: ++health.explained; break;
      case EvidenceConflictKind::Conflict:
        ++health.conflicts;
        // Only standing conflicts keep their details; unsourced and explained ones are just
        // counted. The finding is moved, so it must not be read after this.
        health.conflict_details.push_back(std::move(finding));
        break;
    }
  }

  health.sources = tree.sources.size();

  // Id order, so that the first-met spelling of a place does not depend on
  // the hash map's order.
  std::vector<const ResearchNote*> notes;
  notes.reserve(tree.research_notes.size());
  for (const auto& [id, note] : tree.research_notes) notes.push_back(&note);
  std::sort(notes.begin(), notes.end(), [](const ResearchNote* a, const ResearchNote* b) { return a->id < b->id; });

  std::unordered_map<CoverageKey, SearchCoverageEntry, CoverageKeyHash> table;
  for (const ResearchNote* note : notes) {
    switch (note->status) {
      case ResearchStatus::Open: ++health.questions_open; break;
      case ResearchStatus::Solved: ++health.questions_solved; break;
      // Any status other than open or solved counts as abandoned.
      default: ++health.questions_abandoned; break;
    }
    for (const SearchAttempt& attempt : note->searches) {
      const bool found = std::holds_alternative<SearchAttemptFound>(attempt.outcome);
      ++health.search_attempts;
      if (found) ++health.search_found;

      const std::string_view place = attempt_place(attempt);
      // The attempt is already in the totals above; without a place or portal it just gets no
      // coverage row.
      if (place.empty()) continue;
      const auto span = attempt_span(attempt);
      std::string lower = text::to_lower(place);
      auto visit = [&](std::optional<SearchKind> kind) {
        // `lower` is copied, not moved, because visit runs once for each kind of the attempt.
        CoverageKey key{lower, kind ? static_cast<int>(*kind) : 3};
        auto [it, fresh] = table.try_emplace(std::move(key));
        SearchCoverageEntry& entry = it->second;
        if (fresh) {
          entry.place = std::string(place);
          entry.kind = kind;
        }
        // An attempt with two kinds counts in two rows, so the rows can add up to more than
        // health.search_attempts.
        ++entry.attempts;
        if (found) ++entry.found;
        if (span) entry.ranges.push_back(*span);
      };
      if (attempt.kinds.empty()) visit(std::nullopt);
      for (SearchKind kind : attempt.kinds) visit(kind);
    }
  }

  health.search_coverage.reserve(table.size());
  // Moves the entries out, leaving the table of no further use.
  for (auto& [key, entry] : table) health.search_coverage.push_back(merge_search_ranges(std::move(entry)));
  sort_search_coverage(health.search_coverage);
  return health;
}

}  // namespace corvane
