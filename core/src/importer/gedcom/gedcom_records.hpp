#pragma once
// The SOUR, REPO and FAM records of a GEDCOM file as sources and families
// of the new tree.
#include "importer/gedcom/gedcom_media.hpp"
#include "importer/gedcom/gedcom_reader.hpp"
#include "importer/gedcom/gedcom_scans.hpp"
#include "model/records.hpp"

namespace corvane {

// Every SOUR record with an id into `tree.sources`, with the name and call
// number of its first repository citation (repositories are no records of
// their own). A later record with the same id replaces the earlier one.
void build_imported_sources(const GedcomRecords& records, const MediaIndex& media, FamilyTree& tree);

// Every FAM record with an id into `tree.families`: partners and children
// as written, events merged per couple, the union kind and number. A later
// record with the same id replaces the earlier one.
void build_imported_families(const GedcomRecords& records, const EventMarks& marks, const MediaIndex& media,
                             FamilyTree& tree);

// Families with children and no partner (siblings whose parents are not
// known) that have no union number get one above every number in use, in
// id order: their children name them by it in a vault.
void number_partnerless_families(FamilyTree& tree);

}  // namespace corvane
