#pragma once
// What the rewrite pass needs of the import merge, which lives in a layer
// above it: the counts it reports and the step the caller hands in.
#include <cstdint>
#include <functional>

#include "model/records.hpp"

namespace corvane {

// The counts of one import merge.
struct ImportMergeReport {
  std::uint64_t added = 0;           // imported persons added under a new id
  std::uint64_t merged = 0;          // imported persons merged into a person of the vault
  std::uint64_t families_added = 0;  // imported families added as new records
  bool operator==(const ImportMergeReport&) const = default;
};

// Folds an imported tree into the vault's tree (merge_imported_tree).
using RewriteImportMerge = std::function<ImportMergeReport(FamilyTree& tree, FamilyTree imported)>;

}  // namespace corvane
