#pragma once
// One person's relations in a form that a person note and the loaded graph
// can both be brought to, so that the two compare field by field: whether a
// note changed only what a record holds, or also what families are built
// from.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/records.hpp"
#include "notes/person_build.hpp"
#include "notes/person_links.hpp"

namespace corvane {

// person note title (its file stem) -> person id
using PersonTitleTable = StemIndex;

struct RelationSnapshot {
  std::vector<IdGroup> parents;
  std::vector<IdGroup> adoptive_parents;
  std::vector<IdGroup> step_parents;
  std::vector<IdGroup> foster_parents;
  // Spouse as a person id, empty when the entry names none.
  std::vector<ResolvedUnion> marriages;
  std::vector<std::string> parent_unions;  // "U<n>"
  std::vector<ResolvedUnion> parent_union_details;
  std::vector<ChildKind> parent_union_kinds;
  UnresolvedLinks unresolved;

  // One order for both sides: every list sorted, the unresolved parent
  // unions moved into `parent_unions`, which loses its duplicates. Citation
  // display texts of the unions go too: a loaded family holds its citations
  // resolved, without them.
  void normalise();
  bool operator==(const RelationSnapshot&) const = default;
};

// The note's raw relation entries resolved as the vault load resolves them
// (link target = a person's note title); what names no title stays in
// `unresolved`. Not normalised.
RelationSnapshot relation_snapshot_from_links(RelationEntries entries, const PersonTitleTable& titles);

// True when some link text of the parent entries has exactly this target
// (a link is reduced to its target as parse_wikilink does).
bool links_target_stem(std::string_view target, const std::vector<UnresolvedCouple>& entries);

}  // namespace corvane
