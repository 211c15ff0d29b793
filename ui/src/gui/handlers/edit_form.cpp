/*
 * Applies the edit form's messages to a draft of one person, held per id in the open vault's
 * `edit_states`, with `edited_person` naming the one in the form. A message first meets the arms
 * that also work without an edit (begin, new, cancel, save, search), then the media arms, then the
 * arms that change the draft. Field edits stay in the draft, but new people go into the family
 * tree at once and are noted in the edit's graph patch, so that leaving the edit can take them out
 * again. Row edits go by index, and an index past the end changes nothing.
 */
#include "gui/handlers/edit_form.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "gui/app/status.hpp"
#include "gui/edit/identity.hpp"
#include "gui/handlers/editing.hpp"
#include "gui/handlers/media.hpp"
#include "gui/state/edit_states.hpp"
#include "gui/state/panels.hpp"
#include "gui/vault_ops/picker_arms.hpp"
#include "dates/comparison.hpp"
#include "dates/display.hpp"
#include "dates/stored_form.hpp"
#include "edit/relative_edits.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "model/kind_labels.hpp"
#include "text.hpp"
#include "vault/next_ids.hpp"

namespace corvane::ui {

namespace {

// The edit guard: the edited person's state while a vault is open.
EditState* guarded_edit(App& app) {
  VaultWorkspace* ws = app.workspace();
  // Null covers three cases: no vault, no person being edited, or an id without a stored state.
  // Callers treat them alike and leave the draft as it is.
  if (!ws || !ws->edited_person) return nullptr;
  auto found = ws->edit_states.find(*ws->edited_person);
  return found == ws->edit_states.end() ? nullptr : &found->second;
}

// Gives null for an index past the end, so a message that names a row already removed does
// nothing. The pointer goes into the vector and holds only until that vector grows or shrinks.
template <class T>
T* at_index(std::vector<T>& list, std::size_t index) {
  return index < list.size() ? &list[index] : nullptr;
}

// An index past the end is ignored. The rows behind the erased one move down by one, so erasing
// row 1 of 3 turns row 2 into row 1.
template <class T>
void erase_at(std::vector<T>& list, std::size_t index) {
  if (index < list.size()) list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
}

// An emptied field is no field.
std::optional<std::string> optional_text(std::string text) {
  // Only a text of length zero counts as emptied here; one made of spaces stays a value, unlike in
  // `blank`.
  if (text.empty()) return std::nullopt;
  return text;
}

// The codes are what `EditState::sections` stores. `set_all_sections` walks them from 0 up to
// `kEditSectionCount`, so a section whose value lies outside that range would not be closed by it.
constexpr std::uint8_t section_code(FormSection s) { return static_cast<std::uint8_t>(s); }

}  // namespace

// The result points into the draft, so it must be used before the row lists change. It is null for
// a row or union index past the end, and for weddings and union ends, which fall to the last
// branch. A couple event needs two steps: `v0` finds the union and `v1` the row within it.
std::vector<SourceCitation>* draft_citations_of(PersonDraft& d, const FactRef& fact) {
  return std::visit(
      [&](const auto& f) -> std::vector<SourceCitation>* {
        using F = std::decay_t<decltype(f)>;
        if constexpr (std::is_same_v<F, fact::Person>) return &d.citations;
        else if constexpr (std::is_same_v<F, fact::Birth>) return &d.birth_citations;
        else if constexpr (std::is_same_v<F, fact::Death>) return &d.death_citations;
        else if constexpr (std::is_same_v<F, fact::Event>) {
          EventRow* row = at_index(d.event_rows, f.v0);
          return row ? &row->citations : nullptr;
        } else if constexpr (std::is_same_v<F, fact::Attribute>) {
          AttributeRow* row = at_index(d.attribute_rows, f.v0);
          return row ? &row->citations : nullptr;
        } else if constexpr (std::is_same_v<F, fact::CoupleEvent>) {
          UnionDraft* u = at_index(d.unions, f.v0);
          EventRow* row = u ? at_index(u->event_rows, f.v1) : nullptr;
          return row ? &row->citations : nullptr;
        } else {
          return nullptr;
        }
      },
      fact);
}

// For a couple event this is the row within the union (`v1`), not the union's own index. Person,
// birth and death occur once in a draft and have no index.
std::optional<std::size_t> fact_index(const FactRef& fact) {
  if (const auto* e = std::get_if<fact::Event>(&fact)) return e->v0;
  if (const auto* a = std::get_if<fact::Attribute>(&fact)) return a->v0;
  if (const auto* w = std::get_if<fact::Wedding>(&fact)) return w->v0;
  if (const auto* u = std::get_if<fact::UnionEnd>(&fact)) return u->v0;
  if (const auto* c = std::get_if<fact::CoupleEvent>(&fact)) return c->v1;
  return std::nullopt;
}

// The fact messages carry the row both in the fact and as a number beside it, and this compares
// the two. Event 2 with number 3 disagrees; a birth agrees with any number because it has no
// index.
bool fact_agrees(const FactRef& fact, std::size_t index) {
  const auto own = fact_index(fact);
  return !own || *own == index;
}

namespace {

// The evidence-gap mark of a fact; none when the fact has no such mark.
std::optional<NoEvidence>* gap_of(PersonDraft& d, const FactRef& fact) {
  // Two kinds of "none" differ here. A null pointer means the fact cannot carry a mark or its row
  // is gone, while a pointer to an empty optional means the mark can be set but is not.
  if (std::holds_alternative<fact::Birth>(fact)) return &d.birth_no_evidence;
  if (std::holds_alternative<fact::Death>(fact)) return &d.death_no_evidence;
  if (const auto* e = std::get_if<fact::Event>(&fact)) {
    EventRow* row = at_index(d.event_rows, e->v0);
    return row ? &row->no_evidence : nullptr;
  }
  if (const auto* a = std::get_if<fact::Attribute>(&fact)) {
    AttributeRow* row = at_index(d.attribute_rows, a->v0);
    return row ? &row->no_evidence : nullptr;
  }
  if (const auto* w = std::get_if<fact::Wedding>(&fact)) {
    UnionDraft* u = at_index(d.unions, w->v0);
    return u ? &u->marriage_no_evidence : nullptr;
  }
  if (const auto* u = std::get_if<fact::UnionEnd>(&fact)) {
    UnionDraft* un = at_index(d.unions, u->v0);
    return un ? &un->end_no_evidence : nullptr;
  }
  if (const auto* c = std::get_if<fact::CoupleEvent>(&fact)) {
    UnionDraft* un = at_index(d.unions, c->v0);
    EventRow* row = un ? at_index(un->event_rows, c->v1) : nullptr;
    return row ? &row->no_evidence : nullptr;
  }
  return nullptr;
}

// Four presses lead back to the start: birth, adopted, step, foster, birth. The switch names each
// kind without a default, so a compiler can warn when a new kind is added; the return after it
// serves values outside the enum.
ChildKind next_child_kind(ChildKind k) {
  switch (k) {
    case ChildKind::Birth: return ChildKind::Adopted;
    case ChildKind::Adopted: return ChildKind::Step;
    case ChildKind::Step: return ChildKind::Foster;
    case ChildKind::Foster: return ChildKind::Birth;
  }
  return ChildKind::Birth;
}

// The link belonged to the text that is being replaced. If it stayed, the new text would be stored
// together with a reference to the old place.
void set_place_text(std::string& text, std::optional<PlaceRef>& link, std::string label) {
  text = std::move(label);
  link.reset();
}

// --- Starting and leaving --------------------------------------------------

bool new_person(App& app) {
  VaultWorkspace* ws = app.workspace();
  if (!ws) return false;
  FamilyTree& tree = app.tree_mut();
  // The id is worked out from the tree, so the person goes into the tree straight away; otherwise
  // the next request for an id could get the same one.
  std::string id = next_person_xref(tree);
  tree.persons.insert_or_assign(id, Person::create(id));
  PersonDraft draft = PersonDraft::from_person(Person::create(id), tree);
  ws->selected_person = id;
  GraphPatch patch;
  // An entry without a record says that this id did not exist before the edit. Undoing the patch
  // then removes the person, and `edited_draft_needs_name` reads the same entry to tell a new
  // person from a stored one.
  patch.persons.emplace_back(id, std::nullopt);
  patch.sequence = next_patch_sequence();
  app.store_edit_state(id, std::move(draft), std::move(patch), false);
  // Set after `store_edit_state`, because the state must exist before `at` can find it. A new
  // person has no note yet, whereas `begin_person_edit` takes the loaded state from the tree.
  ws->edit_states.at(id).loaded = LoadedNoteState::absent();
  ws->edited_person = id;
  app.refresh_open_tabs();
  app.open_inspector_panel();
  return true;
}

// Every edit state leaves, its displaced records written back first.
void discard_every_edit(App& app) {
  VaultWorkspace* ws = app.workspace();
  if (!ws) return;
  app.preview_edit_in_graph();
  while (!ws->edit_states.empty()) {
    // Copied, not referenced: the key it comes from is destroyed by the erase at the end of the
    // round.
    const std::string id = ws->edit_states.begin()->first;
    // `preview_edit_in_graph` takes no id, so `edited_person` is set to each state in turn before
    // the call, and the state is erased only after it.
    ws->edited_person = id;
    app.preview_edit_in_graph();
    ws->edit_states.erase(id);
  }
  ws->edited_person.reset();
  ws->add_relative_target.reset();
}

tk::Task cancel_edit(App& app) {
  // Read before anything is dropped, since the steps after the drop still depend on its patch and
  // flag.
  const App::EditedPersonState state = app.edited_person_state();
  // Confirming leads to `confirm_discard`, which throws the edits away and then sends `CancelEdit`
  // again. The second run meets no edit states and goes through to the end.
  if (!state.graph_patch && edit_form_unsaved_change_count(app).first)
    return confirm_discard_changes_then(app, m::CancelEdit{});
  // The person "+ Child", "+ Spouse" or "+ Parent" was pressed on.
  const VaultWorkspace* before = app.workspace();
  // Held as a copy, because it is read after the edit states are dropped and the tab is closed.
  const std::optional<std::string> anchor = before ? before->add_relative_target : std::nullopt;
  app.preview_edit_in_graph();
  if (app.vault_open()) app.drop_edit_states();
  if (state.flag) {
    // The add-relative tab served the new person only: it goes with it, and
    // the Inspector comes back to the person the user started from.
    app.close_view(view::AddRelative{});
    // The workspace is fetched again after those changes, and the person is looked up in the tree
    // before being selected, so the selection cannot land on an id that left with the edit.
    VaultWorkspace* ws = app.workspace();
    if (ws && anchor && ws->tree->persons.contains(*anchor)) {
      ws->selected_person = *anchor;
      app.open_inspector_panel();
    }
  } else if (state.graph_patch) {
    // An edit with a patch but without the flag has no person to go back to, so the Inspector
    // gives way to the People panel.
    if (VaultWorkspace* ws = app.workspace()) {
      hide_inspector_panel(*ws);
      open_side_panel_exclusive(ws->panel_layout, PanelId::People);
    }
  }
  return {};
}

// The order matters: the state is read while it exists, the edits go, the tab closes, and only
// then does the held message run. Run earlier, it would still find the unsaved changes and could
// ask again.
tk::Task confirm_discard(App& app, Box<Message> held) {
  const App::EditedPersonState state = app.edited_person_state();
  discard_every_edit(app);
  // The add-relative tab served the new person only: it goes with it.
  if (state.graph_patch && state.flag) app.close_view(view::AddRelative{});
  return app.update(std::move(*held));
}

tk::Task save(App& app) {
  if (app.edited_draft_needs_name()) {
    app.set_status(status_line_error(lookup_text("edit.save_needs_name")));
    return {};
  }
  tk::Task saved = save_edited_person(app);
  // A save that closed the form leaves no control of it to hold the focus:
  // none passes to a button of the person's page that stands in its place.
  const VaultWorkspace* ws = app.workspace();
  // A person still being edited means the form stays open, so the focus is left where it is.
  if (ws && ws->edited_person) return saved;
  std::vector<tk::Task> both;
  both.push_back(std::move(saved));
  both.push_back(tk::Task::unfocus());
  return tk::Task::batch(std::move(both));
}

// --- The draft's own fields ------------------------------------------------

// The arms that change the person's own fields; false for any other message.
bool person_field_arm(PersonDraft& d, EditState& state, Message& message) {
  // A text is moved out of the message only in the branch that matches. When this returns false
  // the message is still whole, and the next arm or handler can read it.
  if (auto* m = message.get_if<m::EditGiven>()) d.given = std::move(m->v0);
  else if (auto* m = message.get_if<m::EditSurname>()) d.surname = std::move(m->v0);
  else if (auto* m = message.get_if<m::EditMaiden>()) d.maiden = std::move(m->v0);
  else if (auto* m = message.get_if<m::EditNickname>()) d.nickname = std::move(m->v0);
  else if (auto* m = message.get_if<m::EditSex>()) d.sex = m->v0;
  else if (auto* m = message.get_if<m::EditDeceased>()) d.deceased = m->v0;
  else if (auto* m = message.get_if<m::EditResearch>()) d.research = m->v0;
  else if (auto* m = message.get_if<m::EditNoDescendants>()) d.no_descendants = m->v0;
  else if (auto* m = message.get_if<m::EditBirthDate>()) d.birth_date = std::move(m->v0);
  else if (auto* m = message.get_if<m::EditBirthPlace>()) set_place_text(d.birth_place, d.birth_place_link, std::move(m->v0));
  else if (auto* m = message.get_if<m::EditBirthNote>()) d.birth_note = std::move(m->v0);
  else if (auto* m = message.get_if<m::EditDeathDate>()) d.death_date = std::move(m->v0);
  else if (auto* m = message.get_if<m::EditDeathPlace>()) set_place_text(d.death_place, d.death_place_link, std::move(m->v0));
  else if (auto* m = message.get_if<m::EditDeathNote>()) d.death_note = std::move(m->v0);
  else if (auto* m = message.get_if<m::EditDeathCause>()) d.death_cause = std::move(m->v0);
  else if (auto* m = message.get_if<m::EditNotesAction>()) {
    // The action is optional; without one, the draft just takes over the editor's present text.
    if (m->v0) state.notes_editor.perform(*m->v0);
    // The editor holds its own text, so it is copied back after each action. Without this the
    // draft would keep the notes as they were before typing.
    d.notes = state.notes_editor.text();
  } else if (message.get_if<m::AddTag>()) d.tags.emplace_back();
  else if (auto* m = message.get_if<m::EditTag>()) {
    if (auto* t = at_index(d.tags, m->v0)) *t = std::move(m->v1);
  } else if (auto* m = message.get_if<m::RemoveTag>()) erase_at(d.tags, m->v0);
  else if (message.get_if<m::AddCustomProperty>()) d.custom_rows.emplace_back();
  else if (auto* m = message.get_if<m::EditCustomKey>()) {
    if (auto* r = at_index(d.custom_rows, m->v0)) r->key = std::move(m->v1);
  } else if (auto* m = message.get_if<m::EditCustomValue>()) {
    if (auto* r = at_index(d.custom_rows, m->v0)) r->value = std::move(m->v1);
  } else if (auto* m = message.get_if<m::RemoveCustomProperty>()) erase_at(d.custom_rows, m->v0);
  else return false;
  return true;
}

// Events, attributes, citations and gap marks; false for any other message.
bool fact_arm(PersonDraft& d, Message& message) {
  if (message.get_if<m::AddEvent>()) d.event_rows.emplace_back();
  else if (auto* m = message.get_if<m::EditEvent>()) {
    // Two checks come before the edit: an event kind that is not a known word gives no core edit,
    // and the index must lie within the list. Either failure leaves the rows alone, yet the
    // message counts as handled.
    if (auto edit = core_event_edit(m->v1); edit && m->v0 < d.event_rows.size())
      apply_event_draft_field_edit(d.event_rows, m->v0, std::move(*edit));
  } else if (auto* m = message.get_if<m::RemoveEvent>()) erase_at(d.event_rows, m->v0);
  else if (message.get_if<m::AddAttribute>()) d.attribute_rows.emplace_back();
  else if (auto* m = message.get_if<m::EditAttributeKind>()) {
    if (auto* r = at_index(d.attribute_rows, m->v0)) r->kind = m->v1;
  } else if (auto* m = message.get_if<m::EditAttrTypeName>()) {
    if (auto* r = at_index(d.attribute_rows, m->v0)) r->attribute_type = std::move(m->v1);
  } else if (auto* m = message.get_if<m::EditAttributeValue>()) {
    if (auto* r = at_index(d.attribute_rows, m->v0)) r->value = std::move(m->v1);
  } else if (auto* m = message.get_if<m::RemoveAttribute>()) erase_at(d.attribute_rows, m->v0);
  else if (auto* m = message.get_if<m::AddCitation>()) {
    // On a mismatch the message is consumed without effect. Returning false would offer it to the
    // later arms as if it were not a fact message. The same holds for the citation, gap and
    // highlight branches below.
    if (!fact_agrees(m->v0, m->v1)) return true;
    if (auto* list = draft_citations_of(d, m->v0)) list->emplace_back();
  } else if (auto* m = message.get_if<m::RemoveCitation>()) {
    if (!fact_agrees(m->v0, m->v1)) return true;
    if (auto* list = draft_citations_of(d, m->v0)) erase_at(*list, m->v2);
  } else if (auto* m = message.get_if<m::EditCitationSource>()) {
    if (!fact_agrees(m->v0, m->v1)) return true;
    if (auto* list = draft_citations_of(d, m->v0))
      if (auto* c = at_index(*list, m->v2)) {
        // The display text went with the earlier target, so it is cleared when the citation is
        // pointed at another source.
        c->target = CitationTarget{std::move(m->v3)};
        c->display.reset();
      }
  } else if (auto* m = message.get_if<m::EditCitationPage>()) {
    if (!fact_agrees(m->v0, m->v1)) return true;
    if (auto* list = draft_citations_of(d, m->v0))
      if (auto* c = at_index(*list, m->v2)) c->page = optional_text(std::move(m->v3));
  } else if (auto* m = message.get_if<m::EditCitationDataDate>()) {
    if (!fact_agrees(m->v0, m->v1)) return true;
    if (auto* list = draft_citations_of(d, m->v0))
      if (auto* c = at_index(*list, m->v2)) c->data_date = optional_text(std::move(m->v3));
  } else if (auto* m = message.get_if<m::EditCitationRole>()) {
    if (!fact_agrees(m->v0, m->v1)) return true;
    if (auto* list = draft_citations_of(d, m->v0))
      if (auto* c = at_index(*list, m->v2)) c->role = optional_text(std::move(m->v3));
  } else if (auto* m = message.get_if<m::EditCitationText>()) {
    if (!fact_agrees(m->v0, m->v1)) return true;
    if (auto* list = draft_citations_of(d, m->v0))
      if (auto* c = at_index(*list, m->v2)) c->text = optional_text(std::move(m->v3));
  } else if (auto* m = message.get_if<m::EditCitationCategory>()) {
    if (!fact_agrees(m->v0, m->v1)) return true;
    if (auto* list = draft_citations_of(d, m->v0))
      if (auto* c = at_index(*list, m->v2))
        c->new_category = optional_text(std::move(m->v3));
  } else if (auto* m = message.get_if<m::EditCitationCertainty>()) {
    if (!fact_agrees(m->v0, m->v1)) return true;
    if (auto* list = draft_citations_of(d, m->v0))
      if (auto* c = at_index(*list, m->v2)) c->certainty = m->v3;
  } else if (auto* m = message.get_if<m::EditFactGap>()) {
    if (!fact_agrees(m->v0, m->v1)) return true;
    if (auto* gap = gap_of(d, m->v0)) {
      // No reason removes the mark together with its note. A reason on an existing mark replaces
      // only the reason and keeps the note, and on an unmarked fact it starts a mark without a
      // note.
      if (!m->v2) gap->reset();
      else if (*gap) (*gap)->reason = *m->v2;
      else *gap = NoEvidence{std::nullopt, *m->v2};
    }
  } else if (auto* m = message.get_if<m::EditFactGapNote>()) {
    if (!fact_agrees(m->v0, m->v1)) return true;
    // A note needs a mark to belong to; on an unmarked fact it is dropped and does not create one.
    if (auto* gap = gap_of(d, m->v0); gap && *gap) (*gap)->note = optional_text(std::move(m->v2));
  } else if (auto* m = message.get_if<m::EditFactHighlight>()) {
    if (!fact_agrees(m->v0, m->v1)) return true;
    // Only births, deaths and events of the person take a highlight. For other facts the message
    // is consumed and changes nothing.
    if (std::holds_alternative<fact::Birth>(m->v0)) d.birth_highlight = m->v2;
    else if (std::holds_alternative<fact::Death>(m->v0)) d.death_highlight = m->v2;
    else if (const auto* e = std::get_if<fact::Event>(&m->v0)) {
      if (auto* row = at_index(d.event_rows, e->v0)) row->highlight = m->v2;
    }
  } else return false;
  return true;
}

// --- Unions ------------------------------------------------------------------

// A spouse added by id: the couple's union in the vault when there is one
// (with its wedding, end and couple events), else a new union.
UnionDraft added_union_draft(App& app, const PersonDraft& d, std::string spouse) {
  if (const VaultWorkspace* ws = app.workspace()) {
    const FamilyTree& tree = *ws->tree;
    const auto person = tree.persons.find(d.id);
    // Both people must be in the tree before their family is looked up. If one is missing, or the
    // two have no family together, the code falls through to a new union.
    if (person != tree.persons.end() && tree.persons.contains(spouse))
      if (const Family* f = family_of_union(tree, person->second, spouse, std::nullopt))
        return union_draft_from_family(*f, spouse, tree);
  }
  UnionDraft u;
  u.partner = std::move(spouse);
  u.is_new = true;
  return u;
}

// Text made of spaces only counts as blank, so a stray space does not stop a merge from filling
// the field.
bool blank(const std::string& text) { return text::trim(text).empty(); }

// A second wedding of the same couple becomes a union of its own, right
// after the union it came from; the wedding event moves with it on save.
void split_union(PersonDraft& d, std::size_t index, const FamilyTree& tree) {
  // Nothing changes unless the draft has a second wedding date, the union is in the vault, and two
  // of its dated weddings cannot be the same one.
  if (!second_wedding_date(d, index, tree)) return;
  const Family* family = existing_union_family(d, index, tree);
  if (!family) return;
  // The first dated wedding in the family's order is the one the others are measured against.
  // Weddings without a date are passed over, since they cannot be told apart from it.
  const Event* reference = nullptr;
  for (const Event& e : family->events)
    if (e.kind == EventKind::Marriage && e.date) {
      reference = &e;
      break;
    }
  if (!reference) return;
  // The first wedding whose date cannot overlap the reference is the second one. With 1950 as
  // reference, 12 May 1950 may be the same wedding and is skipped, while 1972 is taken.
  const Event* second = nullptr;
  for (const Event& e : family->events)
    if (e.kind == EventKind::Marriage && e.date && !imprecise_dates_may_overlap(*reference->date, *e.date)) {
      second = &e;
      break;
    }
  if (!second) return;
  UnionDraft u;
  u.partner = d.unions[index].partner;
  u.is_new = true;
  // Draft date fields hold the text as shown to the user, so the stored date is turned into its
  // display form.
  u.marriage_date = display_imprecise_date(*second->date);
  if (second->place) {
    u.marriage_place = second->place->text;
    u.marriage_place_link = second->place;
  }
  u.marriage_note = second->texts().note.value_or("");
  u.marriage_no_evidence = second->no_evidence.to_optional();
  // The whole event travels along as well as the fields copied above, so details without a form
  // field are not lost from the new union.
  u.moved_in_events.push_back(*second);
  // The insertion comes last because it can move the unions in memory and shifts those behind.
  // Splitting union 0 of two puts the new one at 1 and the old union 1 at 2.
  d.unions.insert(d.unions.begin() + static_cast<std::ptrdiff_t>(index) + 1, std::move(u));
}

// Folds union `index` into the nearest earlier union with the same spouse:
// its wedding and end events move along, and the earlier union's empty
// fields take the folded one's.
void merge_union(PersonDraft& d, std::size_t index, const FamilyTree& tree) {
  // The first union has no earlier one to fold into, so index 0 is turned away together with
  // indexes past the end.
  if (index == 0 || index >= d.unions.size()) return;
  std::optional<std::size_t> target;
  // The test comes before the decrement, so the unsigned counter runs from `index - 1` down to 0
  // without wrapping. With the same spouse at 0, 2 and 3, folding 3 picks 2, the nearest.
  for (std::size_t i = index; i-- > 0;)
    if (d.unions[i].partner == d.unions[index].partner) {
      target = i;
      break;
    }
  if (!target) return;
  // The events are collected before the union is erased, because the family is looked up through
  // the draft at `index`, and after the erase another union could stand there.
  std::vector<Event> moving;
  if (const Family* family = existing_union_family(d, index, tree))
    for (const Event& e : family->events)
      if (e.kind == EventKind::Marriage || e.kind == EventKind::Divorce || e.kind == EventKind::Annulment)
        moving.push_back(e);
  UnionDraft r = std::move(d.unions[index]);
  // The target lies before `index`, so its own position still holds after this erase.
  d.unions.erase(d.unions.begin() + static_cast<std::ptrdiff_t>(index));
  moving.insert(moving.end(), r.moved_in_events.begin(), r.moved_in_events.end());
  // A union without events to bring along may still have a wedding typed into the form. An event
  // is built from those fields so that the wedding is not lost when the draft union goes.
  if (moving.empty() && !blank(r.marriage_date)) {
    Event wedding;
    wedding.kind = EventKind::Marriage;
    // A date text that normalizes to nothing leaves the event undated; the place and note are
    // still kept.
    if (std::string stored = normalize_date_text(r.marriage_date); !stored.empty()) wedding.date = std::move(stored);
    wedding.place = place_ref_from_text(r.marriage_place, r.marriage_place_link);
    if (!blank(r.marriage_note)) wedding.texts_mut().note = r.marriage_note;
    moving.push_back(std::move(wedding));
  }
  UnionDraft& t = d.unions[*target];
  // An event equal to one already carried is skipped, so folding does not list the same wedding
  // twice.
  for (Event& e : moving)
    if (std::ranges::find(t.moved_in_events, e) == t.moved_in_events.end()) t.moved_in_events.push_back(std::move(e));
  // Both dates must be given and must not overlap for these to be two weddings, as with 1950 and
  // 1972. The earlier union then keeps its own wedding fields, and the folded wedding survives
  // only among the moved events.
  const bool other_wedding = !blank(t.marriage_date) && !blank(r.marriage_date) &&
                             !imprecise_dates_may_overlap(t.marriage_date, r.marriage_date);
  if (!other_wedding) {
    if (blank(t.marriage_date)) t.marriage_place_link = r.marriage_place_link;
    auto present = [](const std::string& text) { return blank(text) ? std::nullopt : std::optional<std::string>(text); };
    // Blank text is passed as no date, so when one side is blank the other can be taken. With both
    // given, they may be the same wedding, and the more precise date is kept.
    t.marriage_date = pick_more_precise_date(present(t.marriage_date), present(r.marriage_date)).value_or("");
    if (blank(t.marriage_place)) t.marriage_place = r.marriage_place;
    if (blank(t.marriage_note)) t.marriage_note = r.marriage_note;
    if (!t.marriage_no_evidence) t.marriage_no_evidence = r.marriage_no_evidence;
  }
  // The end fields move as one block, and only when the earlier union has neither date nor place.
  // Filling them one by one could join the date of one end with the place of another.
  if (blank(t.end_date) && blank(t.end_place)) {
    t.end_date = r.end_date;
    t.end_place = r.end_place;
    t.end_place_link = r.end_place_link;
    t.end_kind = r.end_kind;
    t.end_no_evidence = r.end_no_evidence;
  }
  if (!t.union_kind) t.union_kind = r.union_kind;
  // Couple events are appended without comparing them, so the earlier union's rows keep their
  // indexes and the folded ones follow.
  t.event_rows.insert(t.event_rows.end(), std::make_move_iterator(r.event_rows.begin()),
                      std::make_move_iterator(r.event_rows.end()));
}

// The next of the parents' unions the person is a child of; parents with
// one union in the vault have nothing to choose.
void cycle_parent_union(PersonDraft& d, std::size_t index, const FamilyTree& tree) {
  const auto family = parent_couple_family(d, index, tree);
  if (!family) return;
  const auto& [current, candidates] = *family;
  const auto key = couple_key_of_list(d.parent_couples[index].partners);
  if (!key) return;
  const auto at = std::ranges::find_if(candidates, [&](const CoupleUnion& c) { return c.union_id == current; });
  // The step wraps round: with three candidates, position 2 leads to (2 + 1) % 3 = 0. A current
  // union that is not in the list counts as the first, so the next is 1, which needs at least two
  // candidates.
  const std::size_t next =
      at == candidates.end() ? 1 : (static_cast<std::size_t>(at - candidates.begin()) + 1) % candidates.size();
  ParentCoupleDraft& couple = d.parent_couples[index];
  // A candidate can lack a union id. That is stored as a choice of its own, so it stays distinct
  // from having made no choice.
  if (const auto& id = candidates[next].union_id) couple.union_choice = *id;
  else couple.union_choice = UnionNoNumber{};
  // Ties the choice to the parents it was made for, so a later change of partners can be noticed
  // by comparing keys.
  couple.choice_key = *key;
}

// Parents, unions, children and relations; false for any other message.
bool family_arm(App& app, PersonDraft& d, Message& message) {
  if (message.get_if<m::EditPersonAddParentCouple>()) d.parent_couples.emplace_back();
  else if (auto* m = message.get_if<m::EditPersonRemoveParentCouple>()) {
    erase_at(d.parent_couples, m->v0);
    // Removing the last couple leaves an empty one in its place, so the form still has a row to
    // add parents to.
    if (d.parent_couples.empty()) d.parent_couples.emplace_back();
  } else if (auto* m = message.get_if<m::EditPersonParentKindCycle>()) {
    if (auto* c = at_index(d.parent_couples, m->v0)) c->kind = next_child_kind(c->kind);
  } else if (auto* m = message.get_if<m::EditPersonParentUnionCycle>()) {
    if (app.workspace()) cycle_parent_union(d, m->v0, *app.workspace()->tree);
  } else if (auto* m = message.get_if<m::EditPersonParentSearch>()) {
    if (auto* c = at_index(d.parent_couples, m->v0)) c->search = std::move(m->v1);
  } else if (auto* m = message.get_if<m::EditPersonParentAdd>()) {
    // A couple takes at most two partners and the same person once. A refused addition keeps the
    // search text, since it is cleared only on success.
    if (auto* c = at_index(d.parent_couples, m->v0))
      if (c->partners.size() < 2 && std::ranges::find(c->partners, m->v1) == c->partners.end()) {
        c->partners.push_back(std::move(m->v1));
        c->search.clear();
      }
  } else if (auto* m = message.get_if<m::EditPersonParentRemove>()) {
    if (auto* c = at_index(d.parent_couples, m->v0)) erase_at(c->partners, m->v1);
  } else if (auto* m = message.get_if<m::EditPersonParentCreate>()) {
    if (d.parent_couples.empty()) return true;
    // An index past the end falls back to the last couple: 5 with three couples gives 2. It is
    // fixed before the person is created, because `d` must not be relied on afterwards.
    const std::size_t at = std::min(m->v0, d.parent_couples.size() - 1);
    if (auto id = create_relative_person(app, m->v1, m->v2)) {
      // The edit state may have moved while the graph changed: look again.
      if (EditState* again = guarded_edit(app)) {
        // Reached through the state just looked up, not through `d`, which may refer to where the
        // draft stood before the tree changed.
        ParentCoupleDraft& couple = again->draft.parent_couples[at];
        couple.partners.push_back(std::move(*id));
        couple.search.clear();
      }
    }
  } else if (auto* m = message.get_if<m::EditPersonSpouseSearch>()) d.partner_search = std::move(m->v0);
  else if (auto* m = message.get_if<m::EditPersonSpouseAdd>()) {
    d.partner_search.clear();
    // Adding a spouse who already has a union here does nothing more than clear the search. A
    // further union with the same spouse comes from `EditSpouseAnotherUnion`.
    if (std::ranges::none_of(d.unions, [&](const UnionDraft& u) { return u.partner == m->v0; }))
      d.unions.push_back(added_union_draft(app, d, std::move(m->v0)));
  } else if (auto* m = message.get_if<m::EditSpouseAnotherUnion>()) {
    if (m->v0 < d.unions.size()) {
      // The partner is copied into the new union before the insertion, which may move the list it
      // is read from.
      UnionDraft u;
      u.partner = d.unions[m->v0].partner;
      u.is_new = true;
      d.unions.insert(d.unions.begin() + static_cast<std::ptrdiff_t>(m->v0) + 1, std::move(u));
    }
  } else if (auto* m = message.get_if<m::EditSpouseSplitUnion>()) {
    if (app.workspace()) split_union(d, m->v0, *app.workspace()->tree);
  } else if (auto* m = message.get_if<m::EditSpouseMergeUnion>()) {
    if (app.workspace()) merge_union(d, m->v0, *app.workspace()->tree);
  } else if (auto* m = message.get_if<m::EditPersonSpouseCreate>()) {
    if (auto id = create_relative_person(app, m->v0, m->v1))
      if (EditState* again = guarded_edit(app)) {
        UnionDraft u;
        u.partner = std::move(*id);
        u.is_new = true;
        again->draft.unions.push_back(std::move(u));
        again->draft.partner_search.clear();
      }
  } else if (auto* m = message.get_if<m::EditPersonSpouseRemoveConfirmed>()) erase_at(d.unions, m->v0);
  else if (auto* m = message.get_if<m::EditSpouseMarriageDate>()) {
    if (auto* u = at_index(d.unions, m->v0)) u->marriage_date = std::move(m->v1);
  } else if (auto* m = message.get_if<m::EditSpouseMarriagePlace>()) {
    if (auto* u = at_index(d.unions, m->v0)) set_place_text(u->marriage_place, u->marriage_place_link, std::move(m->v1));
  } else if (auto* m = message.get_if<m::EditSpouseMarriageNote>()) {
    if (auto* u = at_index(d.unions, m->v0)) u->marriage_note = std::move(m->v1);
  } else if (auto* m = message.get_if<m::EditSpouseDivorceDate>()) {
    if (auto* u = at_index(d.unions, m->v0)) u->end_date = std::move(m->v1);
  } else if (auto* m = message.get_if<m::EditSpouseDivorcePlace>()) {
    if (auto* u = at_index(d.unions, m->v0)) set_place_text(u->end_place, u->end_place_link, std::move(m->v1));
  } else if (auto* m = message.get_if<m::EditSpouseUnionCycle>()) {
    if (auto* u = at_index(d.unions, m->v0)) {
      // The kind runs from unset to partners, to civil, and back to unset.
      if (!u->union_kind) u->union_kind = UnionKind::Partners;
      else if (*u->union_kind == UnionKind::Partners) u->union_kind = UnionKind::Civil;
      else u->union_kind.reset();
    }
  } else if (auto* m = message.get_if<m::EditSpouseEndKindCycle>()) {
    // Any end kind other than divorce turns into divorce, so the first press on such a value does
    // not give an annulment.
    if (auto* u = at_index(d.unions, m->v0))
      u->end_kind = u->end_kind == EventKind::Divorce ? EventKind::Annulment : EventKind::Divorce;
  } else if (auto* m = message.get_if<m::AddCoupleEvent>()) {
    if (auto* u = at_index(d.unions, m->v0)) u->event_rows.emplace_back();
  } else if (auto* m = message.get_if<m::EditCoupleEvent>()) {
    if (auto* u = at_index(d.unions, m->v0))
      if (auto edit = core_event_edit(m->v2); edit && m->v1 < u->event_rows.size())
        apply_event_draft_field_edit(u->event_rows, m->v1, std::move(*edit));
  } else if (auto* m = message.get_if<m::RemoveCoupleEvent>()) {
    if (auto* u = at_index(d.unions, m->v0)) erase_at(u->event_rows, m->v1);
  } else if (auto* m = message.get_if<m::EditPersonChildSearch>()) d.child_search = std::move(m->v0);
  else if (auto* m = message.get_if<m::EditPersonChildAdd>()) {
    if (std::ranges::find(d.children, m->v0) == d.children.end()) d.children.push_back(std::move(m->v0));
    d.child_search.clear();
  } else if (auto* m = message.get_if<m::EditPersonChildCreate>()) {
    if (auto id = create_relative_person(app, m->v0, m->v1))
      if (EditState* again = guarded_edit(app)) {
        again->draft.children.push_back(std::move(*id));
        again->draft.child_search.clear();
      }
  } else if (auto* m = message.get_if<m::EditPersonChildRemove>()) erase_at(d.children, m->v0);
  else if (auto* m = message.get_if<m::EditPersonChildKindCycle>()) {
    if (m->v0 < d.children.size()) {
      const std::string& id = d.children[m->v0];
      const auto found = d.child_kinds.find(id);
      // A child without an entry counts as a birth child, so the first press gives adopted.
      const ChildKind next = next_child_kind(found == d.child_kinds.end() ? ChildKind::Birth : found->second);
      // Birth is kept as the absence of an entry. Going on from foster therefore erases the entry,
      // and a child taken through the whole cycle leaves the map as it was.
      if (next == ChildKind::Birth) d.child_kinds.erase(id);
      else d.child_kinds.insert_or_assign(id, next);
    }
  } else if (message.get_if<m::AddRelation>()) d.relation_rows.emplace_back();
  else if (auto* m = message.get_if<m::RemoveRelation>()) erase_at(d.relation_rows, m->v0);
  else if (auto* m = message.get_if<m::EditRelationKind>()) {
    if (auto* r = at_index(d.relation_rows, m->v0)) r->kind = std::move(m->v1);
  } else if (auto* m = message.get_if<m::EditRelationNote>()) {
    if (auto* r = at_index(d.relation_rows, m->v0)) r->note = std::move(m->v1);
  } else if (auto* m = message.get_if<m::EditRelationSearch>()) {
    if (auto* r = at_index(d.relation_rows, m->v0)) r->search = std::move(m->v1);
  } else if (auto* m = message.get_if<m::SetRelationTarget>()) {
    if (auto* r = at_index(d.relation_rows, m->v0)) {
      r->target = std::move(m->v1);
      r->search.clear();
    }
  } else if (auto* m = message.get_if<m::ClearRelationTarget>()) {
    if (auto* r = at_index(d.relation_rows, m->v0)) r->target.clear();
  } else return false;
  return true;
}

// The messages of the form that change nothing of a draft.
std::optional<tk::Task> form_own_arm(App& app, Message& message) {
  // May be null: searching, for one, works without a vault. Branches that need the workspace check
  // it themselves or through `guarded_edit`.
  VaultWorkspace* ws = app.workspace();
  if (message.get_if<m::BeginEdit>()) {
    if (ws && ws->selected_person) {
      app.begin_person_edit(*ws->selected_person);
      app.open_inspector_panel();
    }
    return tk::Task{};
  }
  if (message.get_if<m::ReturnToEdit>()) {
    if (ws && ws->edited_person) {
      ws->selected_person = *ws->edited_person;
      app.open_inspector_panel();
    }
    return tk::Task{};
  }
  if (auto* m = message.get_if<m::ExplainGap>()) {
    if (!ws) return tk::Task{};
    // The old edit is closed before the focus moves and the new edit begins, so its changed draft
    // is put aside under its own person.
    app.close_edit_keeping_changed_drafts();
    app.set_focus_person_remembered(m->person_id);
    app.begin_person_edit(m->person_id);
    app.open_inspector_panel();
    // Must follow `begin_person_edit`, because it acts on whichever person is being edited at that
    // moment.
    app.set_all_sections(true);
    return tk::Task{};
  }
  if (message.get_if<m::NewPerson>()) {
    if (!new_person(app)) return tk::Task{};
    return tk::Task::focus(std::string(kEditGivenNameId));
  }
  if (auto* m = message.get_if<m::SearchChanged>()) {
    app.people_search = std::move(m->v0);
    return tk::Task{};
  }
  if (message.get_if<m::CancelEdit>()) return cancel_edit(app);
  if (auto* m = message.get_if<m::ConfirmDiscardChanges>()) return confirm_discard(app, std::move(m->v0));
  if (message.get_if<m::Save>()) return save(app);
  if (auto* m = message.get_if<m::EditPersonSpouseRemove>()) {
    EditState* state = guarded_edit(app);
    // A state also proves that a workspace exists, which is why `*ws` can be used below without a
    // check of its own.
    if (!state || m->v0 >= state->draft.unions.size()) return tk::Task{};
    // Asks first only when at least one child would move. The index travels in the confirming
    // message, and `family_arm` does the removal when that arrives.
    if (const auto moved = union_removal_moves_children(state->draft, m->v0, *ws->tree); moved && *moved > 0)
      return app.open_confirm_overlay(lookup_text("confirm.remove_union_title"),
                                      lookup_plural_text("confirm.remove_union_body", *moved),
                                      m::EditPersonSpouseRemoveConfirmed{m->v0});
    erase_at(state->draft.unions, m->v0);
    return tk::Task{};
  }
  if (auto* m = message.get_if<m::EditToggleSection>()) {
    if (EditState* state = guarded_edit(app)) {
      const std::uint8_t code = section_code(m->v0);
      // The set holds the closed sections. `erase` returns 0 when the code was not in it, meaning
      // the section was open, and only then is it added.
      if (!state->sections.erase(code)) state->sections.insert(code);
    }
    return tk::Task{};
  }
  if (auto* m = message.get_if<m::EditSetAllSections>()) {
    app.set_all_sections(m->v0);
    return tk::Task{};
  }
  if (auto* m = message.get_if<m::PlacePicked>()) {
    app.set_edited_place(m->field, std::move(m->label));
    return tk::Task{};
  }
  // No value means that the message belongs to another arm; an empty task, as returned above,
  // means it was handled and leaves nothing to run.
  return std::nullopt;
}

}  // namespace

// Maps each form edit to the core edit of the same name. The values are copied, so the message
// stays as it was even when no edit comes out.
std::optional<corvane::EventFieldEdit> core_event_edit(const EventFieldEdit& edit) {
  return std::visit(
      [](const auto& e) -> std::optional<corvane::EventFieldEdit> {
        using E = std::decay_t<decltype(e)>;
        namespace ce = corvane::event_edit;
        if constexpr (std::is_same_v<E, event_edit::Kind>) {
          // The kind arrives as a word and is the one edit that can fail; an unknown word gives no
          // edit, so the row keeps its kind.
          const auto kind = event_kind_from_word(e.v0);
          if (!kind) return std::nullopt;
          return ce::Kind{*kind};
        } else if constexpr (std::is_same_v<E, event_edit::Note>) return ce::Note{e.v0};
        else if constexpr (std::is_same_v<E, event_edit::Date>) return ce::Date{e.v0};
        else if constexpr (std::is_same_v<E, event_edit::Place>) return ce::Place{e.v0};
        else if constexpr (std::is_same_v<E, event_edit::RemoveParticipant>) return ce::RemoveParticipant{e.v0};
        else if constexpr (std::is_same_v<E, event_edit::TypeName>) return ce::TypeName{e.v0};
        else if constexpr (std::is_same_v<E, event_edit::ParticipantSearch>) return ce::ParticipantSearch{e.v0};
        else return ce::AddParticipant{e.v0};
      },
      edit);
}

std::optional<std::string> create_relative_person(App& app, const std::string& name, Sex sex) {
  VaultWorkspace* ws = app.workspace();
  // A person is created only within an edit, because the edit's patch is what can remove them
  // again. A name of spaces only is refused before the tree is touched.
  if (!ws || !ws->edited_person || text::trim(name).empty()) return std::nullopt;
  auto state = ws->edit_states.find(*ws->edited_person);
  if (state == ws->edit_states.end()) return std::nullopt;
  FamilyTree& tree = app.tree_mut();
  std::string id = next_person_xref(tree);
  Person person = Person::create(id);
  auto [given, surname] = split_full_name(name);
  person.name.given = std::move(given);
  person.name.surname = std::move(surname);
  person.sex = sex;
  tree.persons.insert_or_assign(id, std::move(person));
  // The edit's patch takes the new person out again when the edit is left.
  GraphPatch& patch = state->second.graph_patch ? *state->second.graph_patch : state->second.graph_patch.emplace();
  // Zero marks a patch that has no number yet. A number given earlier is kept, so adding a second
  // relative does not change the patch's place in the order.
  if (patch.sequence == 0) patch.sequence = next_patch_sequence();
  patch.persons.emplace_back(id, std::nullopt);
  app.refresh_open_tabs();
  return id;
}

void App::begin_person_edit(std::string id) {
  VaultWorkspace* ws = workspace();
  if (!ws) return;
  // An existing state is taken up again as it stands. Building the draft anew from the tree would
  // throw away changes the user has not saved.
  if (ws->edit_states.contains(id)) {
    ws->edited_person = std::move(id);
    return;
  }
  const auto found = ws->tree->persons.find(id);
  // An unknown id leaves the present edit in place, since `edited_person` is set only at the end.
  if (found == ws->tree->persons.end()) return;
  PersonDraft draft = PersonDraft::from_person(found->second, *ws->tree);
  const LoadedNoteState loaded = loaded_note_state(*ws->tree, NoteKind::Person, id);
  store_edit_state(id, std::move(draft), std::nullopt, false);
  EditState& state = ws->edit_states.at(id);
  state.loaded = loaded;
  // Copied once the state is stored, so that it starts out equal to the baseline.
  state.opened = state.baseline;
  ws->edited_person = std::move(id);
}

void App::set_all_sections(bool expand) {
  VaultWorkspace* ws = workspace();
  if (!ws || !ws->edited_person) return;
  auto found = ws->edit_states.find(*ws->edited_person);
  if (found == ws->edit_states.end()) return;
  // Clearing comes first in both cases: an empty set means that each section is open, and closing
  // them adds the codes back.
  found->second.sections.clear();
  if (!expand)
    for (std::uint8_t c = 0; c < kEditSectionCount; ++c) found->second.sections.insert(c);
}

bool App::edited_draft_needs_name() const {
  const VaultWorkspace* ws = workspace();
  if (!ws || !ws->edited_person) return false;
  const auto found = ws->edit_states.find(*ws->edited_person);
  if (found == ws->edit_states.end()) return false;
  const auto stored = ws->tree->persons.find(*ws->edited_person);
  // The id must match as well as the record be absent. When a child is created from a stored
  // person's form, the patch holds the child's id without a record, and that must not make the
  // parent count as new.
  const bool is_new = found->second.graph_patch.has_value() &&
                      std::ranges::any_of(found->second.graph_patch->persons, [&](const auto& entry) {
                        return entry.first == *ws->edited_person && !entry.second;
                      });
  // A new person already stands in the tree as a bare record from `new_person`. Null is passed
  // instead, so that this record is not taken for one saved earlier.
  return save_needs_name(found->second.draft, is_new,
                         stored == ws->tree->persons.end() || is_new ? nullptr : &stored->second);
}

void App::set_edited_place(const PlaceField& field, std::string label) {
  VaultWorkspace* ws = workspace();
  if (!ws || !ws->edited_person) return;
  auto found = ws->edit_states.find(*ws->edited_person);
  if (found == ws->edit_states.end()) return;
  PersonDraft& d = found->second.draft;
  // One alternative runs per call, so the label is moved at most once. The last branch takes the
  // place of a couple event and needs both the union and its row to exist; otherwise the label is
  // dropped.
  std::visit(
      [&](const auto& f) {
        using F = std::decay_t<decltype(f)>;
        if constexpr (std::is_same_v<F, place_field::BirthPlace>) set_place_text(d.birth_place, d.birth_place_link, std::move(label));
        else if constexpr (std::is_same_v<F, place_field::DeathPlace>) set_place_text(d.death_place, d.death_place_link, std::move(label));
        else if constexpr (std::is_same_v<F, place_field::EventPlace>) {
          if (auto* row = at_index(d.event_rows, f.v0)) set_place_text(row->place, row->place_link, std::move(label));
        } else if constexpr (std::is_same_v<F, place_field::MarriagePlace>) {
          if (auto* u = at_index(d.unions, f.v0)) set_place_text(u->marriage_place, u->marriage_place_link, std::move(label));
        } else if constexpr (std::is_same_v<F, place_field::DivorcePlace>) {
          if (auto* u = at_index(d.unions, f.v0)) set_place_text(u->end_place, u->end_place_link, std::move(label));
        } else {
          if (auto* u = at_index(d.unions, f.v0))
            if (auto* row = at_index(u->event_rows, f.v1)) set_place_text(row->place, row->place_link, std::move(label));
        }
      },
      field);
}

HandlerOutcome handle_edit_form_message(App& app, Message message) {
  // These arms come before the edit guard because some of their messages, such as `NewPerson` and
  // `BeginEdit`, are what start an edit.
  if (auto task = form_own_arm(app, message)) return HandlerOutcome::consumed(std::move(*task));
  if (auto task = media_form_arm(app, message)) return HandlerOutcome::consumed(std::move(*task));
  EditState* state = guarded_edit(app);
  // Without an edit the form's messages do nothing, but are still the form's.
  if (!state) {
    // Such a message can arrive late, after the form has closed. It is consumed here so that no
    // other handler takes it, while messages of other owners pass on unchanged.
    if (owner_of(message) == Owner::EditForm) return HandlerOutcome::consumed();
    return HandlerOutcome::pass(std::move(message));
  }
  PersonDraft& d = state->draft;
  // The arms are tried in turn and stop at the first match. `family_arm` may add people to the
  // tree and so make `d` stale, which is why nothing reads the draft after it.
  if (person_field_arm(d, *state, message) || fact_arm(d, message) || family_arm(app, d, message))
    return HandlerOutcome::consumed();
  return HandlerOutcome::pass(std::move(message));
}

}  // namespace corvane::ui
