/*
 * Works out, without touching the tree, which records must change when one person goes, and then
 * applies that plan. The planner strips the id from event participants first and seeds the view
 * with those family copies, so that the later family steps build on them. Spouse families, then
 * child families, are edited or dropped through the view, and couples that came to look alike are
 * folded together. Relatives' family lists are rewritten last, since they depend on the final
 * removals and merges. The plan holds whole records, so it fits only the tree state it was made
 * from.
 */
#include "edit/deletion_edits.hpp"

#include <algorithm>
#include <set>

#include "edit/planner.hpp"
#include "model/couple.hpp"

namespace corvane {

const Family* DeletionView::family(const std::string& id) const {
  if (std::find(removed.begin(), removed.end(), id) != removed.end()) return nullptr;
  if (auto it = working.find(id); it != working.end()) return &it->second;
  if (auto it = tree->families.find(id); it != tree->families.end()) return &it->second;
  return nullptr;
}

// Removal is final within a view: the working copy goes too, and the id is listed once however
// often it is removed.
void DeletionView::remove_family(const std::string& id) {
  working.erase(id);
  if (std::find(removed.begin(), removed.end(), id) == removed.end()) removed.push_back(id);
}

// A removed family is not brought back. This keeps the removed and the working families apart, so
// the finished plan never both erases and writes one id.
void DeletionView::put_family(Family family) {
  if (std::find(removed.begin(), removed.end(), family.id) != removed.end()) return;
  // The id is copied first because the family it belongs to is moved from in the next call.
  std::string id = family.id;
  working.insert_or_assign(std::move(id), std::move(family));
}

namespace {

bool strip(std::vector<std::string>& participants, const std::string& id) {
  auto before = participants.size();
  std::erase(participants, id);
  return participants.size() != before;
}

}  // namespace

DeletionPlan plan_deletion_edits(const FamilyTree& tree, const std::string& person_id) {
  DeletionPlan plan;
  auto found = tree.persons.find(person_id);
  // An unknown id gives an empty plan.
  if (found == tree.persons.end()) return plan;
  const Person& deleted = found->second;

  std::unordered_map<std::string, Person> person_copies;
  std::unordered_set<std::string> affected;
  std::unordered_map<std::string, Family> family_copies;

  // Participants: events of persons, of unresolved unions, of families.
  for (const auto& [pid, person] : tree.persons) {
    auto names = [&](const Event& e) {
      return std::find(e.participants.begin(), e.participants.end(), person_id) != e.participants.end();
    };
    bool touches = std::any_of(person.events.begin(), person.events.end(), names);
    // Events of unresolved marriages live outside person.events, so they need their own look.
    for (const auto& m : person.unresolved_links().marriages)
      touches = touches || std::any_of(m.events.begin(), m.events.end(), names);
    if (!touches) continue;
    // Only persons that are really touched are copied. The copy is picked up again below, when the
    // family lists are rewritten.
    Person& copy = person_copies.try_emplace(pid, person).first->second;
    for (auto& e : copy.events) strip(e.participants, person_id);
    for (auto& m : copy.unresolved_marriages())
      for (auto& e : m.events) strip(e.participants, person_id);
    affected.insert(pid);
  }
  for (const auto& [fid, family] : tree.families) {
    bool touches = std::any_of(family.events.begin(), family.events.end(), [&](const Event& e) {
      return std::find(e.participants.begin(), e.participants.end(), person_id) != e.participants.end();
    });
    if (!touches) continue;
    Family& copy = family_copies.try_emplace(fid, family).first->second;
    for (auto& e : copy.events) strip(e.participants, person_id);
    if (copy.partner1) affected.insert(*copy.partner1);
    if (copy.partner2) affected.insert(*copy.partner2);
  }

  // From here on families are read through the view, so a family whose events were already
  // stripped is not taken afresh from the tree.
  DeletionView view{{}, &tree, std::move(family_copies)};
  std::set<CoupleIdentity> changed_identities;

  for (const auto& fid : deleted.families_as_spouse) {
    const Family* f = view.family(fid);
    if (!f) continue;
    // The other partner and the children are noted before the family is changed, since their
    // family lists may have to lose or replace its id.
    for (const auto* slot : {&f->partner1, &f->partner2})
      if (*slot && **slot != person_id) affected.insert(**slot);
    for (const auto& c : f->children) affected.insert(c);
    Family c = *f;
    remove_partner(c, person_id);
    // What is left must still join a partner to a child. A couple A and B without children goes
    // when A is deleted, while with one child it stays as a family of B and that child.
    if ((!c.partner1 && !c.partner2) || c.children.empty()) {
      view.remove_family(fid);
      continue;
    }
    // Losing a partner can make this family equal to another one. Remembering the identity limits
    // the later merge to couples this deletion altered.
    if (auto identity = couple_identity_of_family(c)) changed_identities.insert(*identity);
    view.put_family(std::move(c));
  }

  for (const auto& fid : deleted.families_as_child) {
    const Family* f = view.family(fid);
    if (!f) continue;
    Family c = *f;
    std::erase(c.children, person_id);
    c.child_kinds.erase(person_id);
    c.drop_partner_kinds(person_id);
    // A one-parent family of nothing but this child was there for it alone:
    // kept, it would be written as a marriage with no spouse.
    const bool one_parent_shell = c.children.empty() && (!c.partner1 || !c.partner2) && !c.union_kind &&
                                  c.events.empty() && c.sources.empty() && !c.notes && c.media.empty() &&
                                  c.custom_fields.empty();
    if (one_parent_shell) {
      view.remove_family(fid);
    } else if (c.partner1 || c.partner2) {
      if (auto identity = couple_identity_of_family(c)) changed_identities.insert(*identity);
      view.put_family(std::move(c));
    } else if (c.children.empty()) {
      view.remove_family(fid);
    } else {
      view.put_family(std::move(c));
    }
  }

  // Each family with a changed identity is gathered, untouched ones too, because the duplicate of
  // an edited family may be one the deletion never reached. Duplicates of other couples stay as
  // they are.
  FamilyMap candidates;
  for (const auto& [fid, stored] : tree.families) {
    const Family* f = view.family(fid);
    if (!f) continue;
    auto identity = couple_identity_of_family(*f);
    if (identity && changed_identities.contains(*identity)) candidates.emplace(f->id, *f);
  }
  for (const auto& [fid, f] : view.working) {
    if (tree.families.contains(fid)) continue;
    auto identity = couple_identity_of_family(f);
    if (identity && changed_identities.contains(*identity)) candidates.emplace(fid, f);
  }
  MergedIdMap merged = merge_duplicate_couples(candidates, [&tree] { return issue_union_number(tree); });
  // Walk the merges in a fixed order so the removed list is deterministic.
  std::map<std::string, std::string> merged_sorted(merged.begin(), merged.end());
  for (const auto& [absorbed, kept] : merged_sorted) {
    // Members are read from the tree's own record of the absorbed family, as their lists still
    // carry its id and must be pointed at the kept one.
    if (auto it = tree.families.find(absorbed); it != tree.families.end()) {
      if (it->second.partner1) affected.insert(*it->second.partner1);
      if (it->second.partner2) affected.insert(*it->second.partner2);
      for (const auto& c : it->second.children) affected.insert(c);
    }
    view.remove_family(absorbed);
  }
  // Candidates come back with what the merge made of them. An absorbed id is already removed by
  // now, so the view would refuse it.
  for (auto& [fid, f] : candidates) view.put_family(std::move(f));

  // Renaming comes before filtering. With F2 merged into F1, the list F1, F2 first becomes F1, F1
  // and then F1; filtering first would drop F2 as removed, and a person listing only F2 would lose
  // the family.
  auto removed_or_repeated = [&](std::vector<std::string>& list) {
    if (!merged.empty())
      for (auto& id : list)
        if (auto it = merged.find(id); it != merged.end()) id = it->second;
    std::vector<std::string> out;
    for (auto& id : list) {
      if (std::find(view.removed.begin(), view.removed.end(), id) != view.removed.end()) continue;
      if (std::find(out.begin(), out.end(), id) != out.end()) continue;
      out.push_back(std::move(id));
    }
    list = std::move(out);
  };
  for (const auto& id : affected) {
    // The deleted person can be among the affected, for example as a participant of an own event,
    // and must not be written back.
    if (id == person_id) continue;
    Person p;
    // The copy with stripped events wins over the tree's record, which still names the deleted
    // person.
    if (auto it = person_copies.find(id); it != person_copies.end()) {
      p = std::move(it->second);
      person_copies.erase(it);
    } else if (auto jt = tree.persons.find(id); jt != tree.persons.end()) {
      p = jt->second;
    } else {
      // A family may name an id that has no person record; there is nothing to rewrite then.
      continue;
    }
    removed_or_repeated(p.families_as_spouse);
    removed_or_repeated(p.families_as_child);
    auto& links = p.unresolved_links_mut();
    for (auto* list : {&links.parents, &links.adoptive_parents, &links.step_parents, &links.foster_parents})
      for (auto& entry : *list) std::erase(entry.resolved, person_id);
    plan.changed_persons.push_back(std::move(p));
  }

  std::vector<std::string> notes;
  for (const auto& [rid, note] : tree.research_notes)
    if (std::find(note.people.begin(), note.people.end(), person_id) != note.people.end()) notes.push_back(rid);
  // Sorted by id, so the order in the plan does not hang on how the tree iterates its notes.
  std::stable_sort(notes.begin(), notes.end());
  for (const auto& rid : notes) {
    ResearchNote copy = tree.research_notes.at(rid);
    std::erase(copy.people, person_id);
    plan.changed_research_notes.push_back(std::move(copy));
  }

  for (auto& [fid, f] : view.working) plan.changed_families.push_back(std::move(f));
  plan.removed_families = std::move(view.removed);
  return plan;
}

// Records are replaced whole, so an edit made to one of them after planning would be overwritten.
// The plan leaves out the deleted person, hence erasing first is not undone by the later inserts.
void apply_deletion_plan(FamilyTree& tree, const std::string& person_id, const DeletionPlan& plan) {
  tree.persons.erase(person_id);
  for (const auto& id : plan.removed_families) tree.families.erase(id);
  for (const auto& f : plan.changed_families) tree.families.insert_or_assign(f.id, f);
  for (const auto& p : plan.changed_persons) tree.persons.insert_or_assign(p.id, p);
  for (const auto& r : plan.changed_research_notes) tree.research_notes.insert_or_assign(r.id, r);
}

}  // namespace corvane
