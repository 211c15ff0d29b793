#pragma once
// What the rewrite pass needs of the import merge, which lives in a layer
// above it: the counts it reports and the step the caller hands in.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "model/records.hpp"

namespace corvane {

// A fact of a merged person that the file gives otherwise than the vault.
// The vault's value stayed; the file's is kept beside it where the vault
// has room for it (a second date of the event, an alias of the name).
struct MergeDisagreement {
  std::string person;  // the vault's id of the person
  std::string name;    // the person's name as the vault gives it
  std::string fact;    // "name", "sex", or an event's word ("birth", "burial" ...)
  std::string vault;   // the vault's value, empty when it has none
  std::string file;    // the file's value, empty when it has none
  bool operator==(const MergeDisagreement&) const = default;
};

// An imported person that matched several vault persons equally well, and
// whose relatives told them apart no better: added, never merged by a guess.
struct PossibleDuplicate {
  std::string added;                    // the id it was added under
  std::string name;                     // its name
  std::vector<std::string> candidates;  // the vault persons it may be
  bool operator==(const PossibleDuplicate&) const = default;
};

// What one import merge did.
struct ImportMergeReport {
  std::uint64_t added = 0;           // imported persons added under a new id
  std::uint64_t merged = 0;          // imported persons merged into a person of the vault
  std::uint64_t families_added = 0;  // imported families added as new records
  std::vector<MergeDisagreement> disagreements = {};       // in the order of the vault ids
  std::vector<PossibleDuplicate> possible_duplicates = {};  // in the order of the added ids
  bool operator==(const ImportMergeReport&) const = default;
};


// Folds an imported tree into the vault's tree (merge_imported_tree).
using RewriteImportMerge = std::function<ImportMergeReport(FamilyTree& tree, FamilyTree imported)>;

}  // namespace corvane
