#pragma once
// The evidence scan of a loaded vault: facts with content but no citation
// (unsourced, or explained by a marker or a gap rule) and persons whose
// events of one kind disagree on the year; and the pieces of it that the
// research-health report shares.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gap_rules/gap_rules.hpp"
#include "model/records.hpp"

namespace corvane {

enum class EvidenceConflictKind : std::uint8_t { Unsourced = 0, Conflict = 1, Explained = 2 };

struct EvidenceConflict {
  EvidenceConflictKind kind = EvidenceConflictKind::Unsourced;
  std::string_view code;            // "unsourced_fact", "conflicting_dates", "explained_gap"
  std::vector<std::string> people;  // whom the finding concerns
  std::string message;              // in the current language
  bool operator==(const EvidenceConflict&) const = default;
};

// Every finding of the tree, sorted by kind, code, people (element by
// element, a prefix first) and message, texts in byte order. Research
// persons, and unions all of whose named partners are research persons,
// take no part. Only reads.
std::vector<EvidenceConflict> find_evidence_conflicts(const FamilyTree& tree, const GapRuleContext& context);

// The Unsourced or Explained finding of one fact that has content and no
// citation, naming `people` (their labels joined with " & ").
EvidenceConflict evidence_gap_finding(const FamilyTree& tree, const GapRuleContext& context, FactKind kind,
                                      const Event& fact, const std::vector<std::string>& people);
EvidenceConflict evidence_gap_finding(const FamilyTree& tree, const GapRuleContext& context, const Attribute& fact,
                                      const std::vector<std::string>& people);

// The unions that take part in evidence checks, in the tree's own order:
// all but those that name a partner and whose every named partner is a
// research person of the tree.
std::vector<const Family*> evidence_families(const FamilyTree& tree);

// One place and record kind of the research notes' searches as the health
// report gathers them.
struct SearchCoverageEntry {
  std::string place;                                        // as first written
  std::optional<SearchKind> kind;                           // none: any records
  std::vector<std::pair<std::int32_t, std::int32_t>> ranges;  // (start, end), start not after end
  std::uint64_t attempts = 0;
  std::uint64_t found = 0;
};

struct SearchCoverage {
  std::string place;
  std::optional<SearchKind> kind;
  std::vector<std::pair<std::int32_t, std::int32_t>> ranges;  // merged, ascending
  std::uint64_t attempts = 0;
  std::uint64_t found = 0;
  bool operator==(const SearchCoverage&) const = default;
};

// The entry as a row, its ranges sorted and merged where they overlap or
// touch (1800-1810 and 1811-1820 give 1800-1820).
SearchCoverage merge_search_ranges(SearchCoverageEntry entry);
// The rows' order: lower-case place text (byte order), then births,
// marriages, deaths, any records; stable.
void sort_search_coverage(std::vector<SearchCoverage>& rows);

// "records not kept or lost", "records destroyed", "searched — nothing
// found" in the current language.
std::string search_outcome_gap_label(SearchOutcome outcome);

// The kinds of union event that the union's own citations cover: marriage,
// divorce and annulment.
bool union_sources_cover(EventKind kind);

}  // namespace corvane
