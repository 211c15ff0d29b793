#pragma once
// Events, attributes and source citations of the read records as the
// model's facts: the tag tables (the writer's, read backwards), one event,
// one attribute, citations, and a person's birth, death, events and
// attributes with their marks.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "importer/gedcom/gedcom_kept.hpp"
#include "importer/gedcom/gedcom_reader.hpp"
#include "importer/gedcom/gedcom_scans.hpp"
#include "model/records.hpp"

namespace corvane {

// The event kind of a tag: the writer's tags, DIVF, CHR and CHRA; EVEN is
// Other. None for any other tag.
std::optional<EventKind> gedcom_event_kind(std::string_view tag);
// The attribute kind of a tag (OCCU ... FACT); none for any other tag.
std::optional<AttributeKind> gedcom_attribute_kind(std::string_view tag);
// Which level-1 lines of an INDI or a FAM record are events.
bool is_individual_event_tag(std::string_view tag);
bool is_family_event_tag(std::string_view tag);

// An AGE value in GEDCOM age form ("< 3y 2m", "CHILD"); a value that is
// not an age is kept as written.
std::string gedcom_age_text(std::string_view value);

// One event structure (a person's or a family's) with its mark. Its
// sub-structures of no field of the event go into its custom fields under
// their tag; those below its date, place, address, associations and notes
// are counted in `left_out`.
Event convert_gedcom_event(const GedcomNode& node, EventMark mark, LeftOutTags& left_out);
// One attribute structure, the same way; the mark's highlight is not used.
Attribute convert_gedcom_attribute(const GedcomNode& node, EventMark mark, LeftOutTags& left_out);
// One SourceCitation per SOUR child of `node`, in order, then those under
// its NOTE structures (a note's own citations have no place of their own).
// A citation's sub-structures of no field go into its custom fields.
std::vector<SourceCitation> convert_gedcom_citations(const GedcomNode& node, LeftOutTags& left_out);

struct PersonFacts {
  std::optional<Event> birth;
  std::optional<Event> death;
  std::vector<Event> events;
  std::vector<Attribute> attributes;
};

// The BIRT structures merged into one birth, the DEAT into one death, as
// far as nothing is lost by it: a further BIRT or DEAT that says otherwise
// (another date, place or citation) stays an event of its kind among the
// others. The other events and the attributes in the reader's order. The
// sub-structures that the birth and death keys of a person note cannot
// hold are counted in `left_out`.
PersonFacts convert_person_facts(const GedcomNode& individual, const EventMarks& marks, LeftOutTags& left_out);

// True when merging `incoming` into `existing` loses none of its facts.
bool events_merge_without_loss(const Event& existing, const Event& incoming);

}  // namespace corvane
