/*
 * Plans the save that links one relative to an existing person, and tells in advance how many
 * children a removed union would hand on. The first function builds and edits a PersonDraft
 * itself; the second reads the caller's draft against the loaded tree.
 */
#include "edit/relative_edits.hpp"

#include <algorithm>

namespace corvane {

EditPlan plan_shell_person_edit(const FamilyTree& tree, const Person& anchor, RelativeKind kind,
                                const std::string& relative_id) {
  PersonDraft first = PersonDraft::from_person(anchor, tree);
  // The unedited draft stays beside the edited one because child_kind_changes takes both.
  PersonDraft edited = first;
  auto holds = [&](const std::vector<std::string>& list) {
    return std::find(list.begin(), list.end(), relative_id) != list.end();
  };
  switch (kind) {
    case RelativeKind::Parent: {
      auto& couple = edited.parent_couples.front();
      // Two partners fill the couple: a third is not added, and the plan is then made from an
      // unchanged draft.
      if (!holds(couple.partners) && couple.partners.size() < 2) couple.partners.push_back(relative_id);
      break;
    }
    case RelativeKind::Child:
      if (!holds(edited.children)) edited.children.push_back(relative_id);
      break;
    case RelativeKind::Spouse: {
      bool present = std::any_of(edited.unions.begin(), edited.unions.end(),
                                 [&](const UnionDraft& u) { return u.partner == relative_id; });
      if (!present) {
        UnionDraft u;
        u.partner = relative_id;
        edited.unions.push_back(std::move(u));
      }
      break;
    }
  }
  Person applied = edited.apply(anchor);
  return plan_person_save(tree, applied, parent_couples_for_save(edited.parent_couples), edited.unions,
                          edited.children, child_kind_changes(edited, first));
}

// Gives a count only if another drafted union has the same partner, to whose family the children
// can move. If the removed one of two such unions holds three children, the result is 3; a sole
// union gives nullopt.
std::optional<std::size_t> union_removal_moves_children(const PersonDraft& draft, std::size_t index,
                                                        const FamilyTree& tree) {
  if (index >= draft.unions.size()) return std::nullopt;
  const UnionDraft& u = draft.unions[index];
  bool another = false;
  for (std::size_t i = 0; i < draft.unions.size(); ++i)
    if (i != index && draft.unions[i].partner == u.partner) another = true;
  if (!another || u.is_new) return std::nullopt;
  auto person = tree.persons.find(draft.id);
  if (person == tree.persons.end()) return std::nullopt;
  const Family* f = family_of_union(tree, person->second, u.partner, u.union_id);
  if (!f || f->children.empty()) return std::nullopt;
  return f->children.size();
}

}  // namespace corvane
