#pragma once
// Reconciling an edited person's parent couples, unions and children with
// the family records: the steps run on working copies and return them with
// the list of merged duplicate families. The loaded graph is never changed.
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "edit/draft.hpp"
#include "edit/family_lookup.hpp"
#include "edit/planner.hpp"

namespace corvane {

// The families of a couple are looked for as the thread's scan says
// (family_lookup).
void merge_duplicate_couple_families(ReconcileContext& context, const Person& person,
                                     const std::vector<ParentCoupleRecord>& couples);

std::vector<CoupleIdentity> resolve_union_identities(const ReconcileContext& context, const Person& person,
                                                     const std::vector<UnionDraft>& unions);
void retire_dropped_unions(ReconcileContext& context, const Person& person, const std::vector<UnionDraft>& unions,
                           const std::vector<CoupleIdentity>& identities);
struct PlacedUnions {
  std::vector<std::string> union_families;
  bool new_spouse = false;
};
PlacedUnions place_unions(ReconcileContext& context, const Person& person, const std::vector<UnionDraft>& unions,
                          const std::vector<CoupleIdentity>& identities);

// Drops repeated parents and couples without parents; folds couples of one key.
std::vector<ParentCoupleRecord> normalize_parent_couples(const std::vector<ParentCoupleRecord>& couples);

ReconcileOutcome reconcile_person_relations(const FamilyTree& tree, const Person& person,
                                            const std::vector<ParentCoupleRecord>& couples,
                                            const std::vector<UnionDraft>& unions,
                                            const std::vector<std::string>& children,
                                            const ChildKindChanges& wanted_kinds,
                                            CoupleFamilyScan scan = CoupleFamilyScan::Members);

// The families of `families` whose id is in `ids` (the map is consumed).
std::vector<Family> families_in_set(std::unordered_map<std::string, Family>&& families,
                                    const std::set<std::string>& ids);
void set_id_in_list(std::vector<std::string>& list, const std::string& id, bool present);

}  // namespace corvane
