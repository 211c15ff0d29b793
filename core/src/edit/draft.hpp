#pragma once
// The person draft of the edit form: its rows, the conversions of rows back
// into model records, and the hand-over of unions, parent couples and child
// kinds to the person save.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "edit/planner.hpp"
#include "model/ids.hpp"
#include "model/records.hpp"

namespace corvane {

struct EventRow {
  std::string event_type;
  std::string date;   // display form
  std::string place;
  std::vector<SourceCitation> citations;
  std::vector<std::string> participants;
  std::string participant_search;
  std::optional<PlaceRef> place_link;
  std::optional<std::string> value, note, cause, age, agency, address;
  std::optional<NoEvidence> no_evidence;
  CustomFields custom_fields;
  bool highlight = false;
  EventKind kind = EventKind::Other;

  Event to_event() const;
  bool operator==(const EventRow&) const = default;
};

struct ParentCoupleDraft {
  UnionRef union_choice = UnionUnset{};
  CoupleKey choice_key;
  std::vector<std::string> partners;
  std::string search;
  ChildKind kind = ChildKind::Birth;

  // The union choice when it was made for the current partners, else unset.
  UnionRef current_union_choice() const;
  bool operator==(const ParentCoupleDraft&) const = default;
};

struct UnionDraft {
  std::optional<std::uint64_t> union_id;
  std::string partner;
  std::string marriage_date;
  std::string marriage_place;
  std::string marriage_note;
  std::string end_date;
  std::string end_place;
  std::vector<EventRow> event_rows;
  std::vector<Event> loaded_events;
  std::vector<Event> moved_out_events;
  std::vector<Event> moved_in_events;
  std::optional<PlaceRef> marriage_place_link;
  std::optional<PlaceRef> end_place_link;
  std::optional<NoEvidence> marriage_no_evidence;
  std::optional<NoEvidence> end_no_evidence;
  bool is_new = false;
  std::optional<UnionKind> union_kind;
  EventKind end_kind = EventKind::Divorce;
  bool operator==(const UnionDraft&) const = default;
};

// The parts of the person draft that the save hands to the reconciliation.
struct PersonDraftRelations {
  std::string id;
  std::vector<ParentCoupleDraft> parent_couples;
  std::vector<UnionDraft> unions;
  std::vector<std::string> children;
  std::map<std::string, ChildKind> child_kinds;
  bool operator==(const PersonDraftRelations&) const = default;
};

// The trimmed text as a place; keeps the link while its text is unchanged.
std::optional<PlaceRef> place_ref_from_text(std::string_view text, const std::optional<PlaceRef>& link);
// A citation still showing its source's title links to the source again.
void restore_citation_link(SourceCitation& citation);

// Gives new unions their numbers and records which events of an existing
// union of the same partner a new union took over.
void prepare_unions_for_save(PersonDraftRelations& draft, const FamilyTree& tree);
std::vector<ParentCoupleRecord> parent_couples_for_save(const std::vector<ParentCoupleDraft>& couples);
ChildKindChanges child_kind_changes(const PersonDraftRelations& edited, const PersonDraftRelations& first);

// The union number meant by (key, number): the number when given, else the
// couple's lowest number (none when a family of the couple has none).
std::optional<std::uint64_t> couple_union_number(const std::unordered_map<std::string, Family>& families,
                                                 const CoupleKey& key, std::optional<std::uint64_t> union_id);
// The graph family of one union of `person` with `partner`.
const Family* family_of_union(const FamilyTree& tree, const Person& person, const std::string& partner,
                              std::optional<std::uint64_t> union_id);

}  // namespace corvane
