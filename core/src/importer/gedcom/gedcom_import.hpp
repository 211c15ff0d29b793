#pragma once
// A GEDCOM text turned into a new, self-contained family graph, and the
// finishing step that reports dropped links and merges duplicate couples.
#include <cstdint>
#include <expected>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "importer/gedcom/gedcom_error.hpp"
#include "importer/gedcom/gedcom_kept.hpp"
#include "importer/import_outcome.hpp"
#include "model/records.hpp"

namespace corvane {

struct GedcomImport {
  FamilyTree tree;
  // FAMS and FAMC pointers skipped while family memberships were rebuilt.
  std::uint64_t skipped_family_links = 0;
  // The structures the tree has no place for, by tag.
  LeftOutTags left_out;
};

// `shared_notes`: shared note record id with its "@" signs -> the note's
// text, gathered by the caller from the same file. Keeps no state.
std::expected<GedcomImport, GedcomError> import_gedcom(
    std::string_view text, const std::map<std::string, std::string>& shared_notes);

// Appends the importer's own warnings to `warnings` (dropped links, merged
// duplicate family records, then what was not kept, by tag). Cannot fail.
ImportOutcome finish_gedcom_import(GedcomImport imported, std::vector<std::string> warnings);

}  // namespace corvane
