/*
 * Measures how far an edit form's draft has moved from its baseline, and keeps the open vault's
 * graph, selection and edit states in step with the forms. The field diff feeds the unsaved-change
 * checks, and these decide whether closing a form keeps its draft or takes its preview out of the
 * graph again. Graph and gazetteer are shared read-only objects: writers go through the accessors
 * here, which raise revisions and copy an object that someone else still holds. Undoing a preview
 * relies on patch sequence numbers, since later patches may be built on earlier ones.
 */
#include "gui/state/edit_states.hpp"
#include "gui/state/graph_changes.hpp"

#include <stdexcept>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "config/people_marks.hpp"
#include "gui/app/app.hpp"
#include "gui/state/panels.hpp"
#include "load/id_numbers.hpp"
#include "vault/counters.hpp"

namespace corvane::ui {

namespace {

// The list rule: rows paired by position, plus the difference in length.
template <class T, class Same>
std::uint64_t count_changed_rows(const std::vector<T>& baseline, const std::vector<T>& current, Same same) {
  // Pairing is by position, so a row inserted in front counts for all the rows it shifts: [A, B,
  // C] against [X, A, B, C] has three unequal pairs plus one extra row, which makes 4. Appending X
  // instead gives 1.
  const std::size_t n = std::min(baseline.size(), current.size());
  std::uint64_t changed = 0;
  for (std::size_t i = 0; i < n; ++i)
    if (!same(baseline[i], current[i])) ++changed;
  return changed + (std::max(baseline.size(), current.size()) - n);
}

template <class T>
std::uint64_t count_changed_rows(const std::vector<T>& baseline, const std::vector<T>& current) {
  return count_changed_rows(baseline, current, [](const T& a, const T& b) { return a == b; });
}

// Everything of an event row but the text typed into its person search.
auto event_fields(const EventRow& r) {
  // The tuple holds references into the row, so it must be compared while the row is alive. A
  // field missing from this list never makes a row count as changed.
  return std::tie(static_cast<const EventTexts&>(r), r.event_type, r.date, r.place, r.citations, r.participants,
                  r.place_link, r.value, r.no_evidence, r.custom_fields, r.highlight, r.kind);
}

// Everything of a union row but the existing family's facts it carries unshown.
bool same_union(const UnionDraft& a, const UnionDraft& b) {
  auto fields = [](const UnionDraft& u) {
    return std::tie(u.union_id, u.partner, u.marriage_date, u.marriage_place, u.marriage_note, u.end_date, u.end_place,
                    u.moved_out_events, u.moved_in_events, u.marriage_place_link, u.end_place_link,
                    u.marriage_no_evidence, u.end_no_evidence, u.is_new, u.union_kind, u.end_kind);
  };
  // Nested event rows make the union differ as a whole: however many of them changed, the union
  // adds 1 to the count of unions.
  return fields(a) == fields(b) && count_changed_event_rows(a.event_rows, b.event_rows) == 0;
}

// Adds changes of kind to the positional difference of the id lists. With children [a, b] on both
// sides and only b's kind changed, the lists give 0 and the kinds 1.
std::uint64_t count_changed_children(const PersonDraft& baseline, const PersonDraft& current) {
  std::uint64_t changed = count_changed_rows(baseline.children, current.children);
  auto kind_of = [](const PersonDraft& d, const std::string& id) {
    auto it = d.child_kinds.find(id);
    // A child without an entry counts as Birth, so an explicit Birth entry and a missing one are
    // equal.
    return it == d.child_kinds.end() ? ChildKind::Birth : it->second;
  };
  for (const std::string& id : current.children) {
    // A child new to the draft is already counted by the list difference, so its kind adds
    // nothing.
    if (std::ranges::find(baseline.children, id) == baseline.children.end()) continue;
    if (kind_of(baseline, id) != kind_of(current, id)) ++changed;
  }
  return changed;
}

// The numbers of persons made in a form and never saved go back to the
// vault's counter, the latest first, as far as nothing was drawn after
// them: a cancelled "+ Child" uses up no id. A number drawn since by
// anyone stays used.
void give_back_person_numbers(const VaultWorkspace& ws, std::vector<std::uint64_t> numbers) {
  if (numbers.empty() || !ws.tree->counters_vault) return;
  // Descending order lets each step uncover the next: with the counter at 12 and numbers 11 and
  // 12, 12 lowers it to 11 and 11 then lowers it to 10. In rising order 11 would not match and
  // only 12 would go back. With the counter at 13 neither matches. A number whose person is still
  // in the tree is kept too.
  std::ranges::sort(numbers, std::greater<>());
  const Status wound = update_counters(*ws.tree->counters_vault, [&](Counters& counters) {
    bool changed = false;
    for (const std::uint64_t n : numbers)
      if (n > 0 && counters.person == n && !ws.tree->persons.contains("@I" + std::to_string(n) + "@")) {
        counters.person = n - 1;
        changed = true;
      }
    return changed;
  });
  (void)wound;  // a counter left high only skips a number
}

}  // namespace

std::uint64_t next_patch_sequence() {
  // Patches may be numbered from several threads without two getting the same number. Relaxed
  // order is enough because no other data is published through the counter.
  static std::atomic<std::uint64_t> counter{1};
  return counter.fetch_add(1, std::memory_order_relaxed);
}

// Two patches overlap when they list the same family id or the same person id, whatever record, or
// absence of one, they hold for it.
bool patches_overlap(const GraphPatch& a, const GraphPatch& b) {
  auto shares = [](const auto& xs, const auto& ys) {
    for (const auto& x : xs)
      for (const auto& y : ys)
        if (x.first == y.first) return true;
    return false;
  };
  return shares(a.families, b.families) || shares(a.persons, b.persons);
}

// --- The field diff -----------------------------------------------------------

std::uint64_t PersonFieldDiff::total() const {
  // List fields add their number of changed rows, while a flag adds 1 however much its text
  // changed: two changed events and a rewritten surname total 3.
  const std::uint64_t counts = events + attributes + tags + properties + other_relations + parent_couples + unions +
                               children + citations + evidence_gaps + media;
  const bool flags[] = {given_name, surname,    birth_surname, nickname,   sex,         research,
                        no_descendants, birth_date, birth_place,   birth_note, deceased,    death_date,
                        death_place, death_note, death_cause,  birth_key_stop, death_key_stop, notes};
  return counts + static_cast<std::uint64_t>(std::ranges::count(flags, true));
}

std::uint64_t count_changed_event_rows(const std::vector<EventRow>& baseline, const std::vector<EventRow>& current) {
  return count_changed_rows(baseline, current,
                            [](const EventRow& a, const EventRow& b) { return event_fields(a) == event_fields(b); });
}

PersonFieldDiff person_field_diff(const PersonDraft& b, const PersonDraft& c) {
  PersonFieldDiff d;
  d.events = count_changed_event_rows(b.event_rows, c.event_rows);
  d.attributes = count_changed_rows(b.attribute_rows, c.attribute_rows);
  d.tags = count_changed_rows(b.tags, c.tags);
  // Only the key and value are compared, so any other state a row carries does not make the form
  // unsaved. The relation and couple rows below follow the same rule with their own fields.
  d.properties = count_changed_rows(b.custom_rows, c.custom_rows, [](const CustomFieldRow& x, const CustomFieldRow& y) {
    return x.key == y.key && x.value == y.value;
  });
  d.other_relations = count_changed_rows(b.relation_rows, c.relation_rows, [](const RelationRow& x, const RelationRow& y) {
    return x.kind == y.kind && x.target == y.target && x.note == y.note;
  });
  d.parent_couples =
      count_changed_rows(b.parent_couples, c.parent_couples, [](const ParentCoupleDraft& x, const ParentCoupleDraft& y) {
        return x.partners == y.partners && x.kind == y.kind && x.union_choice == y.union_choice &&
               x.choice_key == y.choice_key;
      });
  d.unions = count_changed_rows(b.unions, c.unions, same_union);
  d.children = count_changed_children(b, c);
  d.citations = count_changed_rows(b.citations, c.citations) + count_changed_rows(b.birth_citations, c.birth_citations) +
                count_changed_rows(b.death_citations, c.death_citations);
  // Each side gives 0 or 1, so the sum is at most 2.
  d.evidence_gaps = (b.birth_no_evidence != c.birth_no_evidence ? 1u : 0u) +
                    (b.death_no_evidence != c.death_no_evidence ? 1u : 0u);
  d.media = count_changed_rows(b.media, c.media);
  d.given_name = b.given != c.given;
  d.surname = b.surname != c.surname;
  d.birth_surname = b.maiden != c.maiden;
  d.nickname = b.nickname != c.nickname;
  d.sex = b.sex != c.sex;
  d.research = b.research != c.research;
  d.no_descendants = b.no_descendants != c.no_descendants;
  d.birth_date = b.birth_date != c.birth_date;
  // The place's text and its link are one field to the user: changing both still counts once.
  d.birth_place = b.birth_place != c.birth_place || b.birth_place_link != c.birth_place_link;
  d.birth_note = b.birth_note != c.birth_note;
  d.deceased = b.deceased != c.deceased;
  d.death_date = b.death_date != c.death_date;
  d.death_place = b.death_place != c.death_place || b.death_place_link != c.death_place_link;
  d.death_note = b.death_note != c.death_note;
  d.death_cause = b.death_cause != c.death_cause;
  d.birth_key_stop = b.birth_highlight != c.birth_highlight;
  d.death_key_stop = b.death_highlight != c.death_highlight;
  d.notes = b.notes != c.notes;
  return d;
}

std::pair<bool, std::uint64_t> edit_form_unsaved_change_count(const App& app) {
  const VaultWorkspace* ws = app.workspace();
  if (!ws || !ws->edited_person) return {false, 0};
  auto it = ws->edit_states.find(*ws->edited_person);
  // No open vault, no edited person and no stored state all read as nothing unsaved.
  if (it == ws->edit_states.end()) return {false, 0};
  const std::uint64_t total = person_field_diff(it->second.baseline, it->second.draft).total();
  return {total > 0, total};
}

bool any_edit_unsaved(const App& app) {
  const VaultWorkspace* ws = app.workspace();
  if (!ws) return false;
  // Goes through the stored states and not just the form on show, so drafts kept after their form
  // was closed count as well.
  return std::ranges::any_of(ws->edit_states, [](const auto& entry) {
    return person_field_diff(entry.second.baseline, entry.second.draft).total() > 0;
  });
}

// --- The App's edit states ------------------------------------------------------

namespace {

// The workspace's own graph, writable: copied first when a job (or any
// other holder) still shares it, so a running job never sees the change.
FamilyTree& own_tree(VaultWorkspace& ws) {
  // A copy puts the records at new addresses, so pointers and references taken from the earlier
  // graph do not reach this one.
  if (!ws.tree || ws.tree.use_count() > 1)
    ws.tree = std::make_shared<const FamilyTree>(ws.tree ? *ws.tree : FamilyTree{});
  // The graph was made here as a non-const object and nobody else holds it.
  return const_cast<FamilyTree&>(*ws.tree);
}

Gazetteer& own_places(VaultWorkspace& ws) {
  if (!ws.place_index || ws.place_index.use_count() > 1)
    ws.place_index = std::make_shared<const Gazetteer>(ws.place_index ? *ws.place_index : Gazetteer{});
  return const_cast<Gazetteer&>(*ws.place_index);
}

}  // namespace

// Both revisions rise before the caller has written anything. Use the reference at once: if
// another holder takes a share of the graph, the next call copies it and an older reference then
// points into the former graph.
FamilyTree& App::tree_mut() {
  VaultWorkspace* ws = workspace();
  if (!ws) throw std::logic_error("tree_mut without an open vault");
  ws->data_revision = next_revision();
  ws->tree_revision = next_revision();
  return own_tree(*ws);
}

FamilyTree& App::tree_locations_mut() {
  VaultWorkspace* ws = workspace();
  if (!ws) throw std::logic_error("tree_locations_mut without an open vault");
  // The data revision stays as it is, so this is for changes that leave the records' data alone.
  ws->tree_revision = next_revision();
  // The caller may change any note's time.
  recent_people_times_unknown(ws->people_rows_memo) = true;
  return own_tree(*ws);
}

Gazetteer& App::places_mut() {
  VaultWorkspace* ws = workspace();
  if (!ws) throw std::logic_error("places_mut without an open vault");
  // Places have a revision of their own; the two of the tree are not raised.
  ws->place_revision = next_revision();
  return own_places(*ws);
}

FamilyTree* App::take_graph_revisions() {
  if (!workspace()) return nullptr;
  // Both revisions rise even if the caller then changes nothing. Without a vault the result is
  // null, where tree_mut would throw.
  return &tree_mut();
}

void App::store_edit_state(std::string id, PersonDraft draft, std::optional<GraphPatch> patch, bool flag) {
  VaultWorkspace* ws = workspace();
  if (!ws) return;
  // A state already stored under this id is replaced whole, its patch included.
  ws->edit_states.insert_or_assign(std::move(id), EditState(std::move(draft), std::move(patch), flag));
}

void App::drop_edit_states() {
  VaultWorkspace* ws = workspace();
  if (!ws) return;
  // The edited person's state goes whether or not it has changes; callers that want to keep a
  // changed draft must not come here with edited_person still set.
  if (ws->edited_person) ws->edit_states.erase(*ws->edited_person);
  ws->edited_person.reset();
  // The anchor of a relative being added keeps its draft while it has
  // changes: cancelling the new relative must not lose them.
  if (ws->add_relative_target) {
    const auto anchor = ws->edit_states.find(*ws->add_relative_target);
    if (anchor != ws->edit_states.end() &&
        person_field_diff(anchor->second.baseline, anchor->second.draft).total() == 0)
      ws->edit_states.erase(anchor);
  }
  ws->add_relative_target.reset();
}

bool App::forget_note_in_graph(NoteKind kind, const std::string& id) {
  VaultWorkspace* ws = workspace();
  if (!ws) return false;
  // The views below are cleaned up even when the graph held no such record, so a stale selection
  // does not outlive the note.
  const bool removed = tree_mut().remove_note_record(kind, id);
  switch (kind) {
    case NoteKind::Person:
      if (ws->selected_person == id) {
        ws->selected_person.reset();
        // This also clears edited_person and the anchor of a relative being added, so a caller
        // that still needs these ids must hold copies.
        drop_edit_states();
        hide_inspector_panel(*ws);
      }
      break;
    case NoteKind::Source:
      if (ws->sources.open_source == id) ws->sources.open_source.reset();
      if (ws->sources.draft && ws->sources.draft->id == id) ws->sources.end_editing();
      break;
    case NoteKind::Research:
      if (ws->research_log.open_note == id) ws->research_log.open_note.reset();
      if (ws->research_log.draft && ws->research_log.draft->id == id) ws->research_log.end_editing();
      break;
    default: break;
  }
  return removed;
}

void App::preview_edit_in_graph() {
  VaultWorkspace* ws = workspace();
  if (!ws || !ws->edited_person) return;
  auto edited = ws->edit_states.find(*ws->edited_person);
  if (edited == ws->edit_states.end() || !edited->second.graph_patch) return;

  // The edited patch and every later patch that touches a record it (or a
  // patch already taken) touches: they were made on top of it.
  std::vector<std::pair<std::string, GraphPatch>> work{{edited->first, *edited->second.graph_patch}};
  // Passes repeat until one adds nothing, because a state may be met before the patch that links
  // it. If patch 5 touches family F, patch 7 F and G, and patch 9 G, then 9 joins only once 7 is
  // in. A patch 4 on F stays out: it was there before 5.
  for (bool grown = true; grown;) {
    grown = false;
    for (const auto& [id, state] : ws->edit_states) {
      if (!state.graph_patch) continue;
      if (std::ranges::any_of(work, [&](const auto& w) { return w.first == id; })) continue;
      const GraphPatch& patch = *state.graph_patch;
      if (std::ranges::any_of(work, [&](const auto& w) {
            return patch.sequence > w.second.sequence && patches_overlap(patch, w.second);
          })) {
        work.emplace_back(id, patch);
        grown = true;
      }
    }
  }
  // Newest first: each patch restores what the one before it displaced.
  std::ranges::stable_sort(work, [](const auto& a, const auto& b) { return a.second.sequence > b.second.sequence; });

  // Persons that exist only through the undone patches, whose numbers may go back to the counter.
  std::vector<std::uint64_t> unmade;
  for (auto& [id, patch] : work) {
    // The work list holds copies, so the id and patch outlive the erased state.
    ws->edit_states.erase(id);
    // The person is taken out before the patch is applied: done the other way round, this would
    // remove the earlier record just put back.
    forget_note_in_graph(NoteKind::Person, id);
    FamilyTree& tree = tree_mut();
    // A held record is the one from before the patch and is put back; an empty entry means there
    // was none, so the record is erased.
    for (auto& [family_id, family] : patch.families) {
      if (family) tree.families.insert_or_assign(family_id, std::move(*family));
      else tree.families.erase(family_id);
    }
    for (auto& [person_id, person] : patch.persons) {
      if (person) {
        tree.persons.insert_or_assign(person_id, std::move(*person));
      } else {
        tree.persons.erase(person_id);
        if (auto number = parse_id_number('I', person_id)) unmade.push_back(*number);
      }
    }
  }
  // Runs after the whole list is undone, since a number is given back only when its person is no
  // longer in the tree.
  give_back_person_numbers(*ws, std::move(unmade));
  refresh_open_tabs();
}

// --- Selection ------------------------------------------------------------------

void App::close_edit_keeping_changed_drafts() {
  const auto [changed, total] = edit_form_unsaved_change_count(*this);
  (void)total;
  VaultWorkspace* ws = workspace();
  if (changed) {
    // The drafts stay; only the ids that show the form are cleared.
    if (ws) ws->edited_person.reset();
    return;
  }
  // Must come before drop_edit_states, which clears the edited id and state this needs; in the
  // other order it would return early and leave the preview in the graph.
  preview_edit_in_graph();
  drop_edit_states();
}

void App::set_focus_person_remembered(std::string id) {
  VaultWorkspace* ws = workspace();
  if (!ws) return;
  // Selecting a person with a stored draft shows that form again, which is how a draft kept on
  // closing is reached later.
  if (ws->edit_states.contains(id)) ws->edited_person = id;
  else ws->edited_person.reset();
  // A failed save is logged by the settings module; the selection completes.
  (void)remember_last_person(ws->vault_root, id);
  // The id is moved last because the steps above still read it.
  ws->selected_person = std::move(id);
}

}  // namespace corvane::ui
