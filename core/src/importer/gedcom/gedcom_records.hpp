#pragma once
// The SOUR, REPO and FAM records of a GEDCOM file as sources and families
// of the new tree.
#include "importer/gedcom/gedcom_kept.hpp"
#include "importer/gedcom/gedcom_media.hpp"
#include "importer/gedcom/gedcom_reader.hpp"
#include "importer/gedcom/gedcom_scans.hpp"
#include "model/records.hpp"

namespace corvane {

// Every SOUR record with an id into `tree.sources`, with the name and call
// number of its first repository citation (repositories are no records of
// their own). A later record with the same id replaces the earlier one.
// A source's other structures (DATA, REFN ...) go into its custom fields;
// what a repository holds besides its name is counted in `left_out`.
void build_imported_sources(const GedcomRecords& records, const MediaIndex& media, FamilyTree& tree,
                            LeftOutTags& left_out);

// Every FAM record with an id into `tree.families`: partners and children
// as written, events merged per couple, the union kind and number, the
// kinds of a child's links to the father and the mother its _FREL / _MREL
// give (adopted, step, foster; each partner's own where they differ). A later
// record with the same id replaces the earlier one. The family's other
// structures (NCHI, REFN, SLGS ...) go into its custom fields.
void build_imported_families(const GedcomRecords& records, const EventMarks& marks, const MediaIndex& media,
                             FamilyTree& tree, LeftOutTags& left_out);

// Families with children and no partner (siblings whose parents are not
// known) that have no union number get one above every number in use, in
// id order: their children name them by it in a vault.
void number_partnerless_families(FamilyTree& tree);

}  // namespace corvane
