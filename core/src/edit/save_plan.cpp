/*
 * Turns the reconciled families of one edited person into the set of records to write, and puts
 * such a set over a tree. Planning runs reconcile_person_relations first, gathers the people its
 * families name now or named in the tree, recomputes each one's family lists and unresolved parent
 * links, and keeps the families that differ and the people tied to a change. The tree is only read
 * while planning; apply_edit_plan is the step that changes it.
 */
#include "edit/save_plan.hpp"

#include <algorithm>
#include <set>
#include <unordered_set>

#include "edit/reconcile.hpp"
#include "model/unresolved.hpp"

namespace corvane {

namespace {

bool family_differs(const Family& w, const Family& s) {
  return w.partner1 != s.partner1 || w.partner2 != s.partner2 || w.children != s.children ||
         w.child_kinds != s.child_kinds || w.events != s.events || w.union_kind != s.union_kind ||
         w.union_id != s.union_id ||
         // What an absorbed duplicate handed over must reach the note too.
         w.sources != s.sources || w.notes != s.notes || w.media != s.media || w.custom_fields != s.custom_fields;
}

void add_family_people(std::unordered_set<std::string>& set, const Family& f) {
  if (f.partner1) set.insert(*f.partner1);
  if (f.partner2) set.insert(*f.partner2);
  for (const auto& c : f.children) set.insert(c);
}

// Looks each family up among the reconciled ones first, so that the links are judged by the state
// about to be saved; the tree only fills in families the outcome does not hold.
CurrentParentCouples parent_groups_of(const Person& p, const std::unordered_map<std::string, Family>& working,
                                      const FamilyTree& tree) {
  CurrentParentCouples groups;
  std::set<std::pair<int, CoupleKey>> filed;
  for (const auto& fid : p.families_as_child) {
    const Family* f = nullptr;
    if (auto it = working.find(fid); it != working.end()) {
      f = &it->second;
    } else if (auto jt = tree.families.find(fid); jt != tree.families.end()) {
      f = &jt->second;
    }
    if (!f) continue;
    auto identity = couple_identity_of_family(*f);
    if (!identity) continue;
    int kind = static_cast<int>(family_child_kind(f->child_kinds, p.id));
    // Two families of one couple give a single group per child kind, because the second insert of
    // the same kind and key fails. The same couple under another kind is still filed.
    if (!filed.insert({kind, identity->key}).second) continue;
    ParentCouple group;
    if (f->partner1) group.push_back(*f->partner1);
    if (f->partner2) group.push_back(*f->partner2);
    groups.by_kind[static_cast<std::size_t>(kind)].push_back(std::move(group));
  }
  return groups;
}

}  // namespace

EditPlan plan_person_save(const FamilyTree& tree, const Person& person, const std::vector<ParentCoupleRecord>& couples,
                          const std::vector<UnionDraft>& unions, const std::vector<std::string>& children,
                          const ChildKindChanges& wanted_kinds, CoupleFamilyScan scan) {
  ReconcileOutcome outcome = reconcile_person_relations(tree, person, couples, unions, children, wanted_kinds, scan);

  // The edited person is in from the start, so they are planned even without a family. The tree's
  // copy of each family is read too: someone the edit took out is named only there, and their
  // lists must lose the family.
  std::unordered_set<std::string> touched{person.id};
  for (const auto& [id, w] : outcome.families) {
    add_family_people(touched, w);
    if (auto it = tree.families.find(id); it != tree.families.end()) add_family_people(touched, it->second);
  }

  std::set<std::string> changed;
  for (const auto& [id, w] : outcome.families) {
    auto it = tree.families.find(id);
    if (tree.families.empty() || it == tree.families.end() || family_differs(w, it->second)) changed.insert(id);
  }
  std::unordered_set<std::string> in_changed;
  for (const auto& id : changed) add_family_people(in_changed, outcome.families.at(id));

  EditPlan plan;
  for (const auto& id : touched) {
    Person p;
    if (id == person.id) {
      p = person;
    } else if (auto it = tree.persons.find(id); it != tree.persons.end()) {
      p = it->second;
    } else {
      // An id without a person record in the tree has nothing to rewrite.
      continue;
    }
    auto spouse_before = p.families_as_spouse;
    auto child_before = p.families_as_child;
    for (const auto& [fid, w] : outcome.families) {
      // The flags come from the reconciled family itself, so a child moved from one family to
      // another is false for the first and true for the second. Families outside the outcome are
      // not visited.
      set_id_in_list(p.families_as_spouse, fid, w.partner1 == p.id || w.partner2 == p.id);
      set_id_in_list(p.families_as_child, fid, std::find(w.children.begin(), w.children.end(), p.id) != w.children.end());
    }
    // Must follow the loop above, since parent_groups_of reads the updated families_as_child.
    p.set_unresolved_links(reconcile_unresolved_parent_links(p.unresolved_links(), parent_groups_of(p, outcome.families, tree)));
    if (p.research && (!p.families_as_spouse.empty() || !p.families_as_child.empty())) p.research = false;
    bool keep = p.id == person.id || in_changed.contains(p.id) || p.families_as_spouse != spouse_before ||
                p.families_as_child != child_before;
    if (keep) plan.persons.push_back(std::move(p));
  }
  // This moves the families out of the outcome, so everything that reads them has to come before.
  plan.families = families_in_set(std::move(outcome.families), changed);
  plan.merges = std::move(outcome.merges);
  return plan;
}

void apply_edit_plan(FamilyTree& tree, const EditPlan& plan) {
  for (const auto& f : plan.families) {
    // A family left without partners and children (emptied by a merge or a
    // move) stands for nothing any more.
    if (!f.partner1 && !f.partner2 && f.children.empty()) {
      tree.families.erase(f.id);
    } else {
      tree.families.insert_or_assign(f.id, f);
    }
  }
  for (const auto& p : plan.persons) tree.persons.insert_or_assign(p.id, p);
}

}  // namespace corvane
