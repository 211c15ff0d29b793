#pragma once
// The steps of the quality audit and the making of one finding, shared by
// the audit's source files.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "i18n/text_args.hpp"
#include "model/person_numbers.hpp"
#include "model/place_uses.hpp"
#include "model/quality_thresholds.hpp"
#include "model/records.hpp"
#include "quality/issue.hpp"

namespace corvane::quality_steps {

// What the checks look up over and over, made once per audit: the persons'
// dense numbers with their birth and death years, and the families by id.
struct AuditGraph {
  explicit AuditGraph(const FamilyTree& tree);

  const FamilyTree& tree;
  PersonNumbers persons;
  std::vector<std::optional<std::int32_t>> birth_years;  // by person number
  std::vector<std::optional<std::int32_t>> death_years;
  std::vector<const Family*> families;  // by family number
  IdNumbers family_numbers;
  // The persons partner1 and partner2 of each family by number (kNone
  // when absent or no person's).
  std::vector<std::array<std::uint32_t, 2>> partner_numbers;
};

// A finding with its message from the code's text key.
Issue make_issue(QualityCode code, const TextArgs& args, std::vector<std::string> people);
// The same with the text "quality.<word>" instead of the code's own: a
// finding of that code that another wording says better.
Issue make_worded_issue(QualityCode code, std::string_view word, const TextArgs& args, std::vector<std::string> people);
// The same for a code whose text depends on a count (which also fills {n}).
Issue make_counted_issue(QualityCode code, std::uint64_t count, const TextArgs& args, std::vector<std::string> people);

// Years as plain decimal numbers.
std::string year_text(std::int64_t year);
// The persons' labels joined with `separator`.
std::string joined_labels(const FamilyTree& tree, const std::vector<std::string>& ids, std::string_view separator);

// Chronology, family, union-date and duplicate-couple checks.
void check_persons(const AuditGraph& graph, const QualityThresholds& thresholds, std::vector<Issue>& out);
void check_families(const AuditGraph& graph, const QualityThresholds& thresholds, std::vector<Issue>& out);
void check_union_dates(const FamilyTree& tree, std::vector<Issue>& out);
void check_duplicate_couples(const FamilyTree& tree, std::vector<Issue>& out);

// Links, identities, unreadable notes, person references, places, sources.
void check_unresolved_links(const FamilyTree& tree, std::vector<Issue>& out);
// Wikilinks in the bodies of person, source and research notes that name no
// note of the vault.
void check_body_links(const FamilyTree& tree, std::vector<Issue>& out);
void check_duplicate_identities(const FamilyTree& tree, std::vector<Issue>& out);
void check_unreadable_notes(const FamilyTree& tree, std::vector<Issue>& out);
void check_person_references(const AuditGraph& graph, std::vector<Issue>& out);
void check_place_references(const FamilyTree& tree, const PlaceLookup& places, std::vector<Issue>& out);
void check_guessed_coordinates(const PlaceLookup& places, std::vector<Issue>& out);
void check_source_references(const FamilyTree& tree, std::vector<Issue>& out);
void check_place_groups(const PlaceLookup& places, std::vector<Issue>& out);

// Persons who are their own ancestors.
void check_ancestry_cycles(const AuditGraph& graph, std::vector<Issue>& out);

}  // namespace corvane::quality_steps
