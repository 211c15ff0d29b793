#pragma once
// What deleting one person changes in other records: events naming the
// person, the families it was partner or child in, couples that become
// duplicates, family lists and parent entries of relatives, research notes.
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "model/records.hpp"

namespace corvane {

struct DeletionPlan {
  std::vector<Person> changed_persons;
  std::vector<Family> changed_families;
  std::vector<std::string> removed_families;
  std::vector<ResearchNote> changed_research_notes;
};

// The families of the graph as the deletion has changed them so far.
struct DeletionView {
  std::vector<std::string> removed;
  const FamilyTree* tree = nullptr;
  std::unordered_map<std::string, Family> working;

  // The family as the plan has left it so far: none once removed, else the
  // plan's changed copy, else the tree's. Valid until the view or the tree
  // changes.
  const Family* family(const std::string& id) const;
  void remove_family(const std::string& id);
  void put_family(Family family);
};

DeletionPlan plan_deletion_edits(const FamilyTree& tree, const std::string& person_id);

// Removes the person and applies the plan to the graph.
void apply_deletion_plan(FamilyTree& tree, const std::string& person_id, const DeletionPlan& plan);

}  // namespace corvane
