#pragma once
// A person's name from the individual's NAME structures: the surname the
// person carries, the birth surname (maiden) and the display form, from
// the first NAME, its _MAIDEN and _MARNM sub-tags, and the typed or
// further NAME structures of the raw name scan.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "importer/gedcom/gedcom_reader.hpp"
#include "importer/gedcom/gedcom_scans.hpp"
#include "model/records.hpp"

namespace corvane {

// The part strictly between the first and the last slash when there are
// two, else the whole text; trimmed (possibly empty).
std::string surname_part(std::string_view text);

// SURN when not blank (a blank SURN gives none); else the trimmed text
// between the first and last slash of the value, when not empty.
std::optional<std::string> raw_name_surname(const RawNameRecord& name);

// TYPE containing "maiden", or equal to "birth name" or "birth" (ASCII case ignored).
bool is_maiden_name_type(const RawNameRecord& name);
// TYPE containing "married" (ASCII case ignored).
bool is_married_name_type(const RawNameRecord& name);

// surname_part of the first user sub-tag `tag` (ASCII case ignored) of the
// individual's first NAME; none when absent, without value or empty.
std::optional<std::string> name_tag_surname(const GedcomNode& individual, std::string_view tag);

// The display form of a NAME value: slashes as spaces, words joined by
// single spaces.
std::string name_display_form(std::string_view value);

// `raw` is the individual's entry of the raw name scan, or null.
PersonName assemble_person_name(const GedcomNode& individual, const std::vector<RawNameRecord>* raw);

}  // namespace corvane
