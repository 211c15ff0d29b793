#pragma once
// The research health report: how many facts carry citations, the evidence
// findings by kind, citations by certainty, the state of the research
// questions and which places and record kinds were searched over which years.
#include <array>
#include <cstdint>
#include <vector>

#include "gap_rules/evidence_scan.hpp"
#include "gap_rules/gap_rules.hpp"
#include "model/records.hpp"

namespace corvane {

struct Coverage {
  std::uint64_t facts = 0;
  std::uint64_t sourced = 0;
  bool operator==(const Coverage&) const = default;
};

// SearchCoverage (gap_rules/evidence_scan.hpp) is one row of search_coverage:
// place as first met, kind (none: an attempt naming no kind), merged ranges,
// attempts and found.
struct Health {
  Coverage coverage;
  std::uint64_t unsourced = 0;
  std::uint64_t conflicts = 0;
  std::uint64_t explained = 0;
  std::vector<EvidenceConflict> conflict_details;  // in the evidence scan's order
  std::uint64_t sources = 0;
  std::uint64_t citations = 0;
  std::array<std::uint64_t, 4> by_certainty{};     // primary, secondary, questionable, unreliable
  std::uint64_t questions_open = 0;
  std::uint64_t questions_solved = 0;
  std::uint64_t questions_abandoned = 0;
  std::vector<SearchCoverage> search_coverage;     // lower-case place, then kind
  std::uint64_t search_attempts = 0;
  std::uint64_t search_found = 0;
  bool operator==(const Health&) const = default;
};

// The report of the tree under the gap rules. The context's place lookup may
// be null: it only serves gap rules scoped to a region or country. Research
// notes are visited in id order, so a place written in several cases keeps
// the form of the note with the smallest id.
Health compute_research_health(const FamilyTree& tree, const GapRuleContext& gaps);

}  // namespace corvane
