#pragma once
// Folding a family graph read from an import file into the open vault's:
// persons that confidently match a vault person are merged into it, the
// others added under new ids; sources match by title, families by couple,
// and every id the imported records use is rewritten to its vault id.
// Records of the vault are extended, never removed.
#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/records.hpp"
#include "vault/rewrite_merge.hpp"

namespace corvane {

// Imported source id -> its id in the vault (both with at signs).
using SourceIdMap = std::unordered_map<std::string, std::string>;

// An imported person matches a vault person from this score up.
inline constexpr std::uint8_t kImportMatchScore = 85;

// Changes `tree` in place and consumes `imported` (its persons, sources and
// families). New ids are reserved in the vault's counters.toml when `tree`
// belongs to a vault folder. Never fails; a counter that cannot be saved is
// logged, and the ids stay unique within the tree.
ImportMergeReport merge_imported_tree(FamilyTree& tree, FamilyTree imported);

// One line of text for each disagreement and possible duplicate, as the
// command line and the window give them: "kept the vault's birth of Anna
// Nowak (@I3@): vault 1900-06-15, file 1900-06-16", "possible duplicate:
// Jan Kowalski (@I9@) added beside @I3@, @I4@".
std::vector<std::string> merge_report_lines(const ImportMergeReport& report);

// `count` new source ids ("@S<n>@") in ascending order, above every source
// number of the tree, reserved as one block in the vault's counter when the
// tree has a vault folder.
std::vector<std::string> next_source_ids(const FamilyTree& tree, std::size_t count);

// Fills the vault's source from an imported one: blank texts take the
// imported text, new aliases, media and custom-field keys are added. The id
// and title never change.
void absorb_source_fields(Source& kept, Source imported);

// Points a citation of an imported source at the source's vault id (and
// drops its cached display text); any other citation is left as it is.
void remap_citation_target(const SourceIdMap& sources, SourceCitation& citation);

}  // namespace corvane
