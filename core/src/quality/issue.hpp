#pragma once
// A finding of the quality audit, the fixed codes with their severities, the
// order in which findings are listed and the one-line form of a finding.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// Errors sort before warnings.
enum class Severity : std::uint8_t { Error = 0, Warning = 1 };

// The fields are declared in the order of the sort keys.
struct Issue {
  Severity severity = Severity::Warning;
  std::string_view code;            // a static text: one of kQualityCodes' words
  std::vector<std::string> people;  // person ids, in the order each code gives
  std::string message;              // rendered in the current language
  bool operator==(const Issue&) const = default;
};

enum class QualityCode : std::uint8_t {
  EventBeforeBirth, EventBeforeDeath, EventAfterDeath, DeathBeforeBirth, LifespanTooLong,
  DanglingMember, SpouseAgeGap, MarriageBeforeBirth, MarriageAfterDeath, ChildAfterParentDeath,
  ChildBeforeParent, ParentTooYoung, ParentTooOld, ConflictingUnionDates, DuplicateCoupleRecord,
  UnresolvedLink, UnresolvedLinkByTitle, DuplicateIdentity, UnreadableNote, DanglingPersonRef,
  AmbiguousPlaceReference, GuessedPlaceCoordinate, AmbiguousSourceReference,
  IndistinguishablePlaceNotes, PossibleSamePlace, AncestryCycle,
};

struct QualityCodeInfo {
  QualityCode code;
  std::string_view word;  // also the last part of its text key, "quality." + word
  Severity severity;
  bool plural;            // the message takes a count
};

inline constexpr std::size_t kQualityCodeCount = 26;
extern const std::array<QualityCodeInfo, kQualityCodeCount> kQualityCodes;

const QualityCodeInfo& quality_code_info(QualityCode code);

// Orders findings in place, stably: severity, code, people (element by
// element, a prefix first), message; texts by bytes. Nothing is dropped.
void sort_issues(std::vector<Issue>& issues);

// One of the four codes of place findings, compared whole and byte-exact.
bool is_place_issue_code(std::string_view code);

// "ERROR [code] message (id1, id2)"; warnings start with "warn " (five
// characters, like "ERROR"). No line end.
std::string format_issue_line(const Issue& issue);
// "{n} issues ({e} errors, {w} warnings)", always in the plural. No line end.
std::string format_issue_total_line(const std::vector<Issue>& issues);

}  // namespace corvane
