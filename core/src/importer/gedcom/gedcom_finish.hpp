#pragma once
// The last steps of a GEDCOM import: child kinds onto the families that
// list the children, and notes that only point to a shared note record
// replaced by its text.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "importer/gedcom/gedcom_persons.hpp"
#include "importer/gedcom/gedcom_reader.hpp"
#include "model/records.hpp"

namespace corvane {

using SharedNotes = std::map<std::string, std::string>;

// Each kind, in order, onto its family when that family lists the child;
// the others are dropped without a word (the membership rebuild has already
// counted links to families that do not name the person).
void apply_pending_child_kinds(FamilyTree& tree, const std::vector<PendingChildKind>& kinds);

// A note whose trimmed text is exactly a shared note's id becomes a copy
// of that note's text; any other note stays.
void resolve_shared_note_reference(const SharedNotes& notes, std::optional<std::string>& note);

// resolve_shared_note_reference on every NOTE line of the records, at any
// level, before the records become persons, families and sources: so each
// of several NOTE pointers of one structure gives its own text. The
// records then view the texts of `notes`, which must outlive them.
void resolve_shared_notes(GedcomRecords& records, const SharedNotes& notes);
// The same for one record.
void resolve_shared_notes(GedcomNode& record, const SharedNotes& notes);

}  // namespace corvane
