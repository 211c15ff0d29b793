#pragma once
// What the edit form asks of a draft besides plain field assignments: event
// row edits, the save check for a name, the age checks of linked relatives,
// and the lookups of unions and parent-couple unions.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "edit/draft.hpp"
#include "model/quality_thresholds.hpp"

namespace corvane {

namespace event_edit {
struct Kind { EventKind kind; };
struct TypeName { std::string text; };
struct Date { std::string text; };
struct Place { std::string text; };
struct Note { std::string text; };
struct ParticipantSearch { std::string text; };
struct AddParticipant { std::string id; };
struct RemoveParticipant { std::size_t index; };
}  // namespace event_edit

using EventFieldEdit = std::variant<event_edit::Kind, event_edit::TypeName, event_edit::Date, event_edit::Place,
                                    event_edit::Note, event_edit::ParticipantSearch, event_edit::AddParticipant,
                                    event_edit::RemoveParticipant>;

void apply_event_draft_field_edit(std::vector<EventRow>& rows, std::size_t index, EventFieldEdit edit);

// True when the save must stop for want of a name.
bool save_needs_name(const PersonDraft& draft, bool is_new, const Person* stored);

enum class AgeRelative : std::uint8_t { Parent = 0, Partner = 1, Child = 2 };
enum class AgeProblem : std::uint8_t { WrongOrder = 0, TooYoung = 1, TooOld = 2, GapTooLarge = 3 };

struct AgeWarning {
  std::string person;
  std::int32_t years = 0;
  AgeRelative relative = AgeRelative::Parent;
  AgeProblem problem = AgeProblem::WrongOrder;
  bool operator==(const AgeWarning&) const = default;
};

// The age checks use the parent-age and spouse-gap limits of the thresholds
// (by default the process-wide record the quality audit reads too).
std::vector<AgeWarning> age_warnings(const PersonDraft& draft, const FamilyTree& tree,
                                     const QualityThresholds& limits = quality_thresholds());

struct CoupleUnion {
  std::optional<std::uint64_t> union_id;
  bool has_year = false;
  std::int32_t year = 0;
  bool operator==(const CoupleUnion&) const = default;
};

// The couple's unions: one entry per union id among the couple's families
// (families without one share an entry), each with its earliest wedding
// year, by that year (none last), then by id (none first). The first form
// walks every family; the second reads the first partner's family list.
std::vector<CoupleUnion> unions_of_couple(const std::unordered_map<std::string, Family>& families, const CoupleKey& key);
std::vector<CoupleUnion> unions_of_couple(const FamilyTree& tree, const CoupleKey& key);

// The ordinal of each union draft among the unions of the same couple
// (stored ones in the couple's order, then the new drafts of that spouse),
// with the draft's own wedding year or else the stored union's; none when
// the couple has one union only, or a stored draft's union is not found.
struct DraftUnionOrdinal {
  std::uint64_t n = 0;
  std::optional<std::int32_t> year;
  bool operator==(const DraftUnionOrdinal&) const = default;
};
std::vector<std::optional<DraftUnionOrdinal>> union_ordinals(const PersonDraft& draft, const FamilyTree& tree);
std::optional<std::pair<std::optional<std::uint64_t>, std::vector<CoupleUnion>>> parent_couple_family(
    const PersonDraft& draft, std::size_t index, const FamilyTree& tree);
const Family* existing_union_family(const PersonDraft& draft, std::size_t index, const FamilyTree& tree);
std::optional<std::string> second_wedding_date(const PersonDraft& draft, std::size_t index, const FamilyTree& tree);

}  // namespace corvane
