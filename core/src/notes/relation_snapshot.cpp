/*
 * Moves a person's relations between the flat fields of RelationSnapshot and the nested
 * PersonLinks, which the shared resolving and ordering functions work on. A snapshot from
 * relation_snapshot_from_links is not normalised yet, so normalise has to run on both sides before
 * == compares content rather than order.
 */
#include "notes/relation_snapshot.hpp"

#include <utility>

#include "wikilink.hpp"

namespace corvane {

void RelationSnapshot::normalise() {
  // The load's canonical form of a person's links is this very order.
  PersonLinks links;
  // The values are matched by position. The four parent lists share one type, as do marriages and
  // parent_union_details, so a swapped pair would compile and file links under the wrong relation.
  links.resolved = {std::move(parents),       std::move(adoptive_parents), std::move(step_parents),
                    std::move(foster_parents), std::move(marriages),        std::move(parent_unions),
                    std::move(parent_union_details), std::move(parent_union_kinds)};
  links.unresolved = std::move(unresolved);
  canonicalize_person_links(links);
  // The fields were moved from above, so each has to be moved back; a field added to the snapshot
  // needs its line in both halves.
  parents = std::move(links.resolved.parents);
  adoptive_parents = std::move(links.resolved.adoptive_parents);
  step_parents = std::move(links.resolved.step_parents);
  foster_parents = std::move(links.resolved.foster_parents);
  marriages = std::move(links.resolved.marriages);
  parent_unions = std::move(links.resolved.parent_unions);
  parent_union_details = std::move(links.resolved.parent_union_details);
  parent_union_kinds = std::move(links.resolved.parent_union_kinds);
  unresolved = std::move(links.unresolved);
}

RelationSnapshot relation_snapshot_from_links(RelationEntries entries, const PersonTitleTable& titles) {
  PersonLinks links = resolve_person_links(std::move(entries), titles);
  RelationSnapshot out;
  out.parents = std::move(links.resolved.parents);
  out.adoptive_parents = std::move(links.resolved.adoptive_parents);
  out.step_parents = std::move(links.resolved.step_parents);
  out.foster_parents = std::move(links.resolved.foster_parents);
  out.marriages = std::move(links.resolved.marriages);
  out.parent_unions = std::move(links.resolved.parent_unions);
  out.parent_union_details = std::move(links.resolved.parent_union_details);
  out.parent_union_kinds = std::move(links.resolved.parent_union_kinds);
  out.unresolved = std::move(links.unresolved);
  return out;
}

bool links_target_stem(std::string_view target, const std::vector<UnresolvedCouple>& entries) {
  for (const UnresolvedCouple& entry : entries)
    if (links_name_target(entry.links, target)) return true;
  return false;
}

}  // namespace corvane
