#pragma once
// Events, attributes and source citations of the read records as the
// model's facts: the tag tables (the writer's, read backwards), one event,
// one attribute, citations, and a person's birth, death, events and
// attributes with their marks.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// One event structure (a person's or a family's) with its mark.
Event convert_gedcom_event(const GedcomNode& node, EventMark mark);
// One attribute structure; the mark's highlight is not used.
Attribute convert_gedcom_attribute(const GedcomNode& node, EventMark mark);
// One SourceCitation per SOUR child of `node`, in order.
std::vector<SourceCitation> convert_gedcom_citations(const GedcomNode& node);

struct PersonFacts {
  std::optional<Event> birth;
  std::optional<Event> death;
  std::vector<Event> events;
  std::vector<Attribute> attributes;
};

// All BIRT merged into one birth, all DEAT into one death; the other events
// and the attributes in the reader's order.
PersonFacts convert_person_facts(const GedcomNode& individual, const EventMarks& marks);

}  // namespace corvane
