#pragma once
// The individuals of a GEDCOM file as persons of the new tree, with the
// non-birth child links that wait for the families, and the conversion of
// user-defined tags into custom fields.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "importer/gedcom/gedcom_kept.hpp"
#include "importer/gedcom/gedcom_media.hpp"
#include "importer/gedcom/gedcom_reader.hpp"
#include "importer/gedcom/gedcom_scans.hpp"
#include "model/records.hpp"

namespace corvane {

// A FAMC link whose pedigree is adopted, foster or step (PEDI step or a
// _STEP sub-tag), or an adoption (ADOP) naming the family; applied once
// the families exist (ids as written).
struct PendingChildKind {
  // Which partners the kind is the child's link to: an adoption by one of
  // them (ADOP HUSB, ADOP WIFE) leaves the other's link as it is by birth.
  enum class Partners : std::uint8_t { Both, Husband, Wife };
  std::string person;
  std::string family;
  ChildKind kind = ChildKind::Birth;
  Partners partners = Partners::Both;
};

// A user tag as a YAML value: its value as a string without sub-tags;
// with sub-tags a mapping of "value" (when not empty) and then the
// sub-tags in sorted order, repeated ones as sequences. The reader's level
// cap bounds the recursion.
YamlValue custom_tag_value(const GedcomNode& tag);

// What a person's record is read with besides its own lines: the text's
// scans.
struct PersonPhaseInput {
  const RawNameIndex& raw_names;
  const EventMarks& marks;
  const MediaIndex& media;
};

// An INDI record with an id into `tree.persons` (a later record with the
// same id replaces the earlier person); its pending child kinds added in
// order. Called for each record in file order as the reader ends it.
//
// What the person has no field for is kept in its custom fields under the
// GEDCOM tag (REFN, ALIA, ANCI, the LDS ordinances ...), and every further
// NAME whole under "NAME" (its display form also among the aliases), but
// for the typed one the name step reads as the birth or married surname.
// What cannot be kept is counted in `left_out`.
void build_imported_person(const GedcomNode& individual, const PersonPhaseInput& input, FamilyTree& tree,
                           std::vector<PendingChildKind>& child_kinds, LeftOutTags& left_out);

}  // namespace corvane
