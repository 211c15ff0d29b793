#pragma once
// The quality audit: one read-only pass of checks over a loaded vault and
// its place store, giving the sorted list of findings.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/place_uses.hpp"
#include "model/quality_thresholds.hpp"
#include "model/records.hpp"
#include "quality/issue.hpp"

namespace corvane {

// Every finding about the vault, sorted by sort_issues. Reads the tree and
// the place store only; may take a while on a large vault.
std::vector<Issue> run_quality_audit(const FamilyTree& tree, const PlaceLookup& places,
                                     const QualityThresholds& thresholds = quality_thresholds());

// The two wedding dates of one family that cannot be one wedding: the first
// dated one and the first later one that cannot be the same day (what the
// finding conflicting_union_dates names); none when all may be one.
std::optional<std::pair<std::string, std::string>> conflicting_union_dates(const Family& family);

// One place where a note names a person by id; borrows from the tree.
struct PersonReference {
  std::span<const std::string> owners;             // may be empty
  std::string_view key;                            // "relations", "with" or "people"
  std::string_view value;                          // the id as written
  std::optional<std::string_view> research_note;   // set only when owners is empty
};

// Appends one dangling_person_ref finding unless `value` is exactly the id
// of a person of the tree.
void check_person_reference(const FamilyTree& tree, std::vector<Issue>& issues, const PersonReference& reference);

}  // namespace corvane
