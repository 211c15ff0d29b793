#pragma once
// The person save plan: every family and person record that saving one
// edited person must write, worked out without touching the vault.
#include <string>
#include <vector>

#include "edit/draft.hpp"
#include "edit/family_lookup.hpp"
#include "edit/planner.hpp"

namespace corvane {

struct EditPlan {
  std::vector<Family> families;
  std::vector<Person> persons;
  std::vector<FamilyMerge> merges;
};

EditPlan plan_person_save(const FamilyTree& tree, const Person& person, const std::vector<ParentCoupleRecord>& couples,
                          const std::vector<UnionDraft>& unions, const std::vector<std::string>& children,
                          const ChildKindChanges& wanted_kinds,
                          CoupleFamilyScan scan = CoupleFamilyScan::Members);

// Puts the plan's records over the tree's records of the same ids; families
// left without partners and children are dropped.
void apply_edit_plan(FamilyTree& tree, const EditPlan& plan);

}  // namespace corvane
