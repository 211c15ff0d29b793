#pragma once
// The person draft of the edit form: its rows, the conversions of rows back
// into model records, and the hand-over of unions, parent couples and child
// kinds to the person save.
#include <array>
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

// The texts (EventTexts) are edited as the event has them.
struct EventRow : EventTexts {
  std::string event_type;
  std::string date;   // display form
  std::string place;
  std::vector<SourceCitation> citations;
  std::vector<std::string> participants;
  std::string participant_search;
  std::optional<PlaceRef> place_link;
  std::optional<std::string> value;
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

// The texts (EventTexts) are edited as the fact has them.
struct AttributeRow : EventTexts {
  std::string attribute_type;
  std::string value;
  std::vector<SourceCitation> citations;
  std::optional<std::string> date;  // display form
  std::optional<std::string> place;
  std::optional<PlaceRef> place_link;
  std::optional<NoEvidence> no_evidence;
  CustomFields custom_fields;
  AttributeKind kind = AttributeKind::Other;
  bool operator==(const AttributeRow&) const = default;
};

struct RelationRow {
  std::string kind;  // display label
  std::string target;
  std::string note;
  std::string search;
  CustomFields custom_fields;
  bool operator==(const RelationRow&) const = default;
};

struct CustomFieldRow {
  std::string key;
  std::string value;
  bool operator==(const CustomFieldRow&) const = default;
};

// The editable copy of one person, in the edit form's own notation. Beside
// several edited lists it keeps the list as loaded, so that entries that
// reached the stored person from elsewhere meanwhile survive a save.
struct PersonDraft {
  std::string id;
  std::string given, surname, maiden, nickname;
  std::string birth_date, birth_note, birth_place;
  std::string death_date, death_place, death_note, death_cause;
  std::vector<SourceCitation> birth_citations;
  std::vector<SourceCitation> death_citations;
  std::vector<SourceCitation> citations;
  std::vector<SourceCitation> loaded_citations;
  std::vector<std::string> loaded_media;
  std::vector<Relation> loaded_relations;
  std::string notes;
  std::vector<EventRow> event_rows;
  std::vector<AttributeRow> attribute_rows;
  std::vector<std::string> tags;
  std::vector<ParentCoupleDraft> parent_couples;
  std::vector<UnionDraft> unions;
  std::string partner_search;
  std::vector<std::string> children;
  std::string child_search;
  std::vector<RelationRow> relation_rows;
  std::vector<CustomFieldRow> custom_rows;
  std::vector<std::string> media;
  std::optional<PlaceRef> birth_place_link;
  std::optional<PlaceRef> death_place_link;
  std::optional<NoEvidence> birth_no_evidence;
  std::optional<NoEvidence> death_no_evidence;
  std::map<std::string, ChildKind> child_kinds;
  CustomFields loaded_custom_fields;
  bool deceased = false;
  bool birth_highlight = false;
  bool death_highlight = false;
  bool research = false;
  bool no_descendants = false;
  Sex sex = Sex::Unknown;

  static PersonDraft from_person(const Person& person, const FamilyTree& tree);
  // A new person built from the stored one (or Person::create(id) for a new one).
  Person apply(const Person& stored) const;
  bool operator==(const PersonDraft&) const = default;
};

// The keys of the person note's own fields; custom fields may not use them.
bool is_reserved_front_matter_key(std::string_view key);

EventRow event_row_from_event(const Event& event, const FamilyTree& tree);
UnionDraft union_draft_from_family(const Family& family, const std::string& partner, const FamilyTree& tree);
// Citations of known sources shown by title, remembering the link.
std::vector<SourceCitation> citation_drafts_from_citations(const std::vector<SourceCitation>& citations,
                                                           const FamilyTree& tree);
// The text the form shows for a stored custom value.
std::string custom_value_text(const YamlValue& value);

// The trimmed text as a place; keeps the link while its text is unchanged.
std::optional<PlaceRef> place_ref_from_text(std::string_view text, const std::optional<PlaceRef>& link);
// A citation still showing its source's title links to the source again.
void restore_citation_link(SourceCitation& citation);

// Gives new unions their numbers and records which events of an existing
// union of the same partner a new union took over.
void prepare_unions_for_save(PersonDraft& draft, const FamilyTree& tree);
std::vector<ParentCoupleRecord> parent_couples_for_save(const std::vector<ParentCoupleDraft>& couples);
ChildKindChanges child_kind_changes(const PersonDraft& edited, const PersonDraft& first);

// The union number meant by (key, number): the number when given, else the
// couple's lowest number (none when a family of the couple has none).
std::optional<std::uint64_t> couple_union_number(const std::unordered_map<std::string, Family>& families,
                                                 const CoupleKey& key, std::optional<std::uint64_t> union_id);
// The graph family of one union of `person` with `partner`.
const Family* family_of_union(const FamilyTree& tree, const Person& person, const std::string& partner,
                              std::optional<std::uint64_t> union_id);

}  // namespace corvane
