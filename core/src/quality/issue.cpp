/*
 * Keeps the fixed table of audit codes and turns findings into sorted, printable lines. The
 * enumerator's value is the row index into the table, which is how quality_code_info finds a
 * code's word, severity and plural flag. The sorting and formatting functions work on the Issue
 * values they are given and never consult the table, so severity and code must already be filled
 * in.
 */
#include "quality/issue.hpp"

#include <algorithm>

#include <fmt/format.h>

namespace corvane {

// Rows stand in the order of the QualityCode enumerators, because quality_code_info uses the
// enumerator as an index: AncestryCycle has value 25 and is the last of 26 rows. A new code needs
// its row at the matching position, and kQualityCodeCount raised with it.
const std::array<QualityCodeInfo, kQualityCodeCount> kQualityCodes = {{
    {QualityCode::EventBeforeBirth, "event_before_birth", Severity::Error, false},
    {QualityCode::EventBeforeDeath, "event_before_death", Severity::Error, false},
    {QualityCode::EventAfterDeath, "event_after_death", Severity::Warning, false},
    {QualityCode::DeathBeforeBirth, "death_before_birth", Severity::Error, false},
    {QualityCode::LifespanTooLong, "lifespan_too_long", Severity::Warning, true},
    {QualityCode::DanglingMember, "dangling_member", Severity::Error, false},
    {QualityCode::SpouseAgeGap, "spouse_age_gap", Severity::Warning, true},
    {QualityCode::MarriageBeforeBirth, "marriage_before_birth", Severity::Error, false},
    {QualityCode::MarriageAfterDeath, "marriage_after_death", Severity::Warning, false},
    {QualityCode::ChildAfterParentDeath, "child_after_parent_death", Severity::Warning, false},
    {QualityCode::ChildBeforeParent, "child_before_parent", Severity::Error, false},
    {QualityCode::ParentTooYoung, "parent_too_young", Severity::Warning, true},
    {QualityCode::ParentTooOld, "parent_too_old", Severity::Warning, true},
    {QualityCode::ConflictingUnionDates, "conflicting_union_dates", Severity::Warning, false},
    {QualityCode::DuplicateCoupleRecord, "duplicate_couple_record", Severity::Warning, true},
    {QualityCode::UnresolvedLink, "unresolved_link", Severity::Warning, false},
    {QualityCode::UnresolvedLinkByTitle, "unresolved_link_by_title", Severity::Warning, false},
    {QualityCode::DuplicateIdentity, "duplicate_identity", Severity::Warning, false},
    {QualityCode::UnreadableNote, "unreadable_note", Severity::Error, false},
    {QualityCode::DanglingPersonRef, "dangling_person_ref", Severity::Warning, false},
    {QualityCode::AmbiguousPlaceReference, "ambiguous_place_reference", Severity::Warning, true},
    {QualityCode::GuessedPlaceCoordinate, "guessed_place_coordinate", Severity::Warning, false},
    {QualityCode::AmbiguousSourceReference, "ambiguous_source_reference", Severity::Warning, true},
    {QualityCode::IndistinguishablePlaceNotes, "indistinguishable_place_notes", Severity::Warning, true},
    {QualityCode::PossibleSamePlace, "possible_same_place", Severity::Warning, true},
    {QualityCode::AncestryCycle, "ancestry_cycle", Severity::Error, false},
}};

const QualityCodeInfo& quality_code_info(QualityCode code) { return kQualityCodes[static_cast<std::size_t>(code)]; }

// The first key that differs decides. Ids compare as bytes, not as numbers, so I10 comes before
// I2, and a finding about I1 alone comes before one about I1 and I2.
void sort_issues(std::vector<Issue>& issues) {
  std::stable_sort(issues.begin(), issues.end(), [](const Issue& a, const Issue& b) {
    if (a.severity != b.severity) return a.severity < b.severity;
    if (int c = a.code.compare(b.code)) return c < 0;
    // std::string's order is byte order; a prefix list comes first.
    if (a.people != b.people) return a.people < b.people;
    return a.message < b.message;
  });
}

// The words are repeated here as literals, so a word changed in kQualityCodes must change here
// too.
bool is_place_issue_code(std::string_view code) {
  return code == "possible_same_place" || code == "indistinguishable_place_notes" ||
         code == "ambiguous_place_reference" || code == "guessed_place_coordinate";
}

std::string format_issue_line(const Issue& issue) {
  // An issue without people ends in empty parentheses.
  return fmt::format("{} [{}] {} ({})", issue.severity == Severity::Error ? "ERROR" : "warn ", issue.code,
                     issue.message, fmt::join(issue.people, ", "));
}

std::string format_issue_total_line(const std::vector<Issue>& issues) {
  auto errors = static_cast<std::size_t>(
      std::count_if(issues.begin(), issues.end(), [](const Issue& i) { return i.severity == Severity::Error; }));
  // Whatever is not an error counts as a warning, so the two numbers add up to the total: 5 issues
  // with 2 errors leave 3 warnings.
  return fmt::format("{} issues ({} errors, {} warnings)", issues.size(), errors, issues.size() - errors);
}

}  // namespace corvane
