/*
 * Adds a person to the tree in memory, ties it to an anchor and opens it in the edit form, keeping
 * a patch of the earlier records. The context menu and the direct message end in one function,
 * which makes its checks before it touches the tree. Then the order matters: the empty person goes
 * in, a plan is made, the originals are noted, and only then is the plan applied. The patch ends
 * up in the new person's edit state.
 */
#include "gui/handlers/add_relative.hpp"

#include <algorithm>
#include <utility>

#include "edit/note_writes.hpp"
#include "edit/save_plan.hpp"
#include "gui/edit/identity.hpp"
#include "gui/state/edit_states.hpp"
#include "gui/state/panels.hpp"
#include "vault/next_ids.hpp"

namespace corvane::ui {

namespace {

template <class Record>
void remember_original(std::vector<std::pair<std::string, std::optional<Record>>>& originals, const std::string& id,
                       const std::unordered_map<std::string, Record>& now) {
  // The first entry for an id wins. The new person is already listed as absent when the plan's
  // persons are walked, yet the tree holds it by then; a second entry would record the empty
  // person as an original.
  if (std::ranges::any_of(originals, [&](const auto& entry) { return entry.first == id; })) return;
  const auto found = now.find(id);
  originals.emplace_back(id, found == now.end() ? std::nullopt : std::optional<Record>(found->second));
}

// A first parent couple that is full links no further parent.
bool plan_links_nothing(const FamilyTree& tree, const Person& anchor, RelativeKind relation) {
  if (relation != RelativeKind::Parent) return false;
  const PersonDraft draft = PersonDraft::from_person(anchor, tree);
  // Only the first couple counts: with one partner it does not stop the action, nor does a later
  // couple that is full.
  return !draft.parent_couples.empty() && draft.parent_couples.front().partners.size() >= 2;
}

}  // namespace

tk::Task add_relative_to_person(App& app, const std::string& anchor_id, RelativeKind relation) {
  VaultWorkspace* ws = app.workspace();
  if (!ws || ws->tree->persons.empty()) return {};
  const auto found = ws->tree->persons.find(anchor_id);
  if (found == ws->tree->persons.end()) return {};
  // A copy, so that the plan starts from the anchor as found, whatever the insertions below do to
  // the map.
  const Person anchor = found->second;
  if (plan_links_nothing(*ws->tree, anchor, relation)) return {};

  FamilyTree& tree = app.tree_mut();
  const std::string id = next_person_xref(tree);
  GraphPatch patch;
  patch.sequence = next_patch_sequence();
  // No value stands for a person that did not exist before this edit.
  patch.persons.emplace_back(id, std::nullopt);
  tree.persons.insert_or_assign(id, Person::create(id));

  const EditPlan plan = plan_shell_person_edit(tree, anchor, relation, id);
  // Both loops must run before the plan is applied, because they copy the values it replaces.
  for (const Family& f : plan.families) remember_original(patch.families, f.id, tree.families);
  for (const Person& p : plan.persons) remember_original(patch.persons, p.id, tree.persons);
  apply_edit_plan(tree, plan);
  app.refresh_open_tabs();

  ws = app.workspace();
  if (!ws) return {};
  if (const auto created = ws->tree->persons.find(id); created != ws->tree->persons.end()) {
    PersonDraft draft = PersonDraft::from_person(created->second, *ws->tree);
    app.store_edit_state(id, std::move(draft), std::move(patch), true);
    ws->edit_states.at(id).loaded = LoadedNoteState::absent();
    ws->edited_person = id;
    ws->selected_person = id;
  }
  ws->add_relative_target = anchor_id;
  hide_inspector_panel(*ws);
  app.show_screen_in_tab(AddRelativeScreen{anchor_id});
  app.apply_view_panel_layout();
  app.open_inspector_panel();
  // The button pressed has gone with the view it was in: the keyboard goes
  // to the new person's name, as a click there would.
  return tk::Task::focus(std::string(kEditGivenNameId));
}

tk::Task add_relative_from_context_menu(App& app, RelativeKind relation) {
  VaultWorkspace* ws = app.workspace();
  if (!ws || !ws->context_menu_person) return {};
  // Copied before the reset, which destroys the string the id is read from.
  const std::string anchor = *ws->context_menu_person;
  ws->context_menu_person.reset();
  return add_relative_to_person(app, anchor, relation);
}

// A recognised message gives a task even when nothing was added; only nullopt means that it was
// not one of these.
std::optional<tk::Task> add_relative_arm(App& app, Message& message) {
  if (message.get_if<m::ContextAddParent>()) return add_relative_from_context_menu(app, RelativeKind::Parent);
  if (message.get_if<m::ContextAddChild>()) return add_relative_from_context_menu(app, RelativeKind::Child);
  if (message.get_if<m::ContextAddSpouse>()) return add_relative_from_context_menu(app, RelativeKind::Spouse);
  if (auto* m = message.get_if<m::AddRelativeTo>()) return add_relative_to_person(app, m->person_id, m->rel);
  return std::nullopt;
}

}  // namespace corvane::ui
