#pragma once
// The fact lines of GEDCOM records: events, attributes, places with their
// coordinates and wider names, fact details, marks, citations and media
// links. Each appends lines to the document; none can fail.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exporter/export_context.hpp"
#include "model/gedcom_event_tags.hpp"
#include "model/records.hpp"

namespace corvane {

// The event written as `kind` (a person's birth and death fields pass
// Birth and Death); `in_family` picks the tags a family record allows.
void write_gedcom_event(std::string& out, EventKind kind, const Event& event, const ExportContext& context,
                        bool in_family);
void write_gedcom_attribute(std::string& out, const Attribute& attribute, const ExportContext& context);
// 2 PLAC with the trimmed text and the wider names it does not already
// hold, then MAP with LATI/LONG when the coordinates are known.
void write_gedcom_place(std::string& out, std::string_view place_text, const ExportContext& context);
void write_gedcom_fact_details(std::string& out, const EventTexts& texts);
void write_gedcom_marks(std::string& out, const HeapOptional<NoEvidence>& gap, bool highlight);
void write_gedcom_citations(std::string& out, const std::vector<SourceCitation>& citations, int level);
// The record's media links, then the structures of `fields` (at level 1,
// as write_gedcom_structures writes them): an OBJE entry of `fields` whose
// FILE is a media path gives that path's link its FORM and TITL instead of
// being written on its own.
void write_media_and_kept_structures(std::string& out, const std::vector<std::string>& media,
                                     const CustomFields& fields,
                                     const std::map<std::string, std::string>& media_file_paths);

// The GEDCOM DATE of a stored date: gedcom_date_value, with the forms
// nearly every date has ("1850", "1850-03-04", either after ABT, EST, CAL,
// BEF or AFT) turned without the date parser; the fast form must give
// exactly what gedcom_date_value gives.
std::string gedcom_date_text(std::string_view stored);

// The tag of an attribute kind (those of the event kinds are in
// model/gedcom_event_tags.hpp). The import reads its tags through these, so
// that both directions agree.
std::string_view gedcom_attribute_tag(AttributeKind kind);

// A christening is held as a baptism whose type is "Christening" (CHR) or
// "Adult christening" (CHRA): the type of a tag, and the tag of a
// baptism's type (any ASCII case, trimmed; empty for any other type).
std::string_view gedcom_christening_type(std::string_view tag);

// The source note's key for the medium of its call number (REPO / CALN /
// MEDI: "Book", "Microfilm").
inline constexpr std::string_view kSourceMediumKey = "call_number_medium";
std::string_view gedcom_christening_tag(OptionalTextRef event_type);

// "N50.06", "W19.5", "N0": the hemisphere letter and the shortest decimal
// that reads back to the same value, never with an exponent.
std::string gedcom_coordinate(double value, char positive, char negative);

}  // namespace corvane
