/*
 * Turns the draft of the person form into notes on disk, in two halves joined by a PersonSaveJob.
 * The first half works on the App: save_edited_person checks the draft, plans the changed persons
 * and families and makes the cited sources, then commit_saved_person links places, prepares the
 * notes and puts the saved records into the graph. The second half, write_saved_persons_job, gets
 * no App: it works from the job's own data and the vault's files, and its SaveOutcome comes back
 * as a SaveDone message. So the graph shows the save before the notes are written. What a note was
 * when loaded has to be read while the graph is still as it was before the save.
 */
#include "gui/handlers/editing.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <set>
#include <utility>

#include <fmt/format.h>

#include "edit/draft.hpp"
#include "edit/save_plan.hpp"
#include "gui/app/status.hpp"
#include "gui/background/spawn.hpp"
#include "gui/state/edit_states.hpp"
#include "gui/state/graph_changes.hpp"
#include "gui/state/kept_family_numbers.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "logging.hpp"
#include "model/kind_labels.hpp"
#include "model/labels.hpp"
#include "model/membership.hpp"
#include "note_stem.hpp"
#include "notes/changed_note.hpp"
#include "notes/note_paths.hpp"
#include "notes/relations.hpp"
#include "notes/title.hpp"
#include "notes/writer.hpp"
#include "places/person_place_refs.hpp"
#include "text.hpp"
#include "vault/next_ids.hpp"
#include "vault/journal.hpp"
#include "vault/safety_net.hpp"
#include "vocab.hpp"
#include "wikilink.hpp"

namespace corvane::ui {

namespace fs = std::filesystem;

namespace {

constexpr const char* kEditingLog = "corvane_ui::gui::handlers::editing";

// The kinds a label typed in a union's row may be turned into. A label that matches none of them
// leaves the row as `other` with its text.
constexpr std::array kCoupleLabelKinds{EventKind::Engagement,         EventKind::MarriageBann,
                                       EventKind::MarriageContract,   EventKind::MarriageLicense,
                                       EventKind::MarriageSettlement, EventKind::Separation,
                                       EventKind::Census,             EventKind::Residence};

// Compares the label exactly as typed, without trimming or folding case. The normalising steps ask
// this first, so a name from the vault's own vocabulary wins over a built-in kind whose label
// reads the same.
bool is_custom_kind_name(const std::vector<NameEntry>& vocabulary, const std::string& label) {
  return std::ranges::any_of(vocabulary, [&](const NameEntry& e) { return e.name == label; });
}

// A couple fact's clash key: its kind, and for `other` its label.
bool facts_clash(const Event& a, const Event& b) {
  // Two engagements clash whatever else they hold. Two `other` facts clash when their labels are
  // equal, which includes two that both have none.
  if (a.kind != b.kind) return false;
  return a.kind != EventKind::Other || a.event_type == b.event_type;
}

// The message for the first couple fact that a union holds twice, none when there is no such fact.
// `seen` starts afresh with each union, so an engagement in union 1 and another in union 2 do not
// clash.
std::optional<std::string> duplicate_couple_fact(const PersonDraft& draft) {
  const Event blank{};
  for (const UnionDraft& u : draft.unions) {
    std::vector<Event> seen;
    for (const EventRow& row : u.event_rows) {
      // A row added and left blank equals a default event of kind `other` and is passed over, so
      // two blank rows are no clash. A row with a date but no label differs from `bare` and does
      // count.
      Event event = row.to_event();
      Event bare = blank;
      bare.kind = EventKind::Other;
      if (event == bare) continue;
      if (std::ranges::any_of(seen, [&](const Event& e) { return facts_clash(e, event); })) {
        std::string fact = event.event_type && !event.event_type->empty() ? *event.event_type
                                                                          : event_kind_name_label(event.kind);
        return lookup_text_with_args("edit.save_needs_unique_couple_fact", {{"fact", fact}});
      }
      seen.push_back(std::move(event));
    }
  }
  return std::nullopt;
}

// Turns typed labels into kinds, in place. Callers hand in a copy of the draft's unions, so the
// form keeps the text as the user typed it.
void normalise_couple_labels(std::vector<UnionDraft>& unions, const std::vector<NameEntry>& custom) {
  for (UnionDraft& u : unions)
    for (EventRow& row : u.event_rows) {
      // A label of nothing but spaces is emptied, whatever the row's kind, so it cannot make a
      // blank row look filled in.
      if (text::trim(row.event_type).empty()) {
        row.event_type.clear();
        continue;
      }
      // Left as they are: rows that already have a kind of their own, and labels the vocabulary
      // lists as custom names.
      if (row.kind != EventKind::Other || is_custom_kind_name(custom, row.event_type)) continue;
      if (auto kind = event_kind_from_label(row.event_type, kCoupleLabelKinds)) {
        // Kind and label change together: an `other` row labelled with the name of the engagement
        // kind becomes an Engagement row with an empty label. Keeping the text would leave the
        // kind stated twice.
        row.kind = *kind;
        row.event_type.clear();
      }
    }
}

// The same step for the person's own events and attributes, looked up without the couple list
// above. Blank labels stay untouched here, and a label that matches no kind keeps its `other`.
void normalise_person_labels(Person& person, const Vocabulary& vocabulary) {
  for (Event& e : person.events) {
    if (e.kind != EventKind::Other || !e.event_type || text::trim(*e.event_type).empty()) continue;
    if (is_custom_kind_name(vocabulary.event_kind, *e.event_type)) continue;
    if (auto kind = find_event_kind_by_label(*e.event_type)) {
      e.kind = *kind;
      e.event_type.reset();
    }
  }
  for (Attribute& a : person.attributes) {
    if (a.kind != AttributeKind::Other || !a.attribute_type || text::trim(*a.attribute_type).empty()) continue;
    if (is_custom_kind_name(vocabulary.attribute_kind, *a.attribute_type)) continue;
    if (auto kind = find_attribute_kind_by_label(*a.attribute_type)) {
      a.kind = *kind;
      a.attribute_type.reset();
    }
  }
}

// A name for status texts: empty without an id, else the person's formatted name. When the person
// is not in the graph or the name comes out empty, the id stands in without its @ signs, so
// "@I12@" gives "I12".
std::string partner_name(const FamilyTree& tree, const std::optional<std::string>& id) {
  if (!id) return {};
  if (auto found = tree.persons.find(*id); found != tree.persons.end()) {
    std::string name = format_person_name_global(found->second);
    if (!name.empty()) return name;
  }
  std::string_view bare = *id;
  while (bare.starts_with('@')) bare.remove_prefix(1);
  while (bare.ends_with('@')) bare.remove_suffix(1);
  return std::string(bare);
}

// The notice on couple records the plan joined. It is built from the graph before the plan is
// applied, so the names are those the graph holds at that time.
std::optional<std::string> fused_couples_text(const FamilyTree& tree, const std::string& person_id,
                                              const std::vector<FamilyMerge>& merges) {
  if (merges.empty()) return std::nullopt;
  std::vector<std::string> couples;
  for (const FamilyMerge& merge : merges) {
    LOG_INFO(kEditingLog, "save of {}: fused couple record {} into {}", person_id, merge.merged_id, merge.kept_id);
    // A kept record that is not in the graph is logged but not named in the text.
    const auto kept = tree.families.find(merge.kept_id);
    if (kept == tree.families.end()) continue;
    std::vector<std::string> names;
    for (const auto* partner : {&kept->second.partner1, &kept->second.partner2})
      if (*partner) names.push_back(partner_name(tree, *partner));
    std::string couple = fmt::format("{}", fmt::join(names, " + "));
    // A couple is named once, while the plural form counts merges: two records fused into the same
    // kept one give the number 2 and a single couple.
    if (std::ranges::find(couples, couple) == couples.end()) couples.push_back(std::move(couple));
  }
  return lookup_plural_text("status.couples_fused", merges.size(),
                            {{"couples", fmt::format("{}", fmt::join(couples, ", "))}});
}

// The unions a save left as each partner's note has them, by their
// partners' names; none when there is none.
std::optional<std::string> kept_unions_text(const FamilyTree& tree, const std::set<std::string>& family_ids) {
  std::vector<std::string> couples;
  for (const std::string& id : family_ids) {
    const auto family = tree.families.find(id);
    if (family == tree.families.end()) continue;
    std::vector<std::string> names;
    for (const auto* partner : {&family->second.partner1, &family->second.partner2})
      if (*partner) names.push_back(partner_name(tree, *partner));
    couples.push_back(fmt::format("{}", fmt::join(names, " + ")));
  }
  if (couples.empty()) return std::nullopt;
  return lookup_text_with_args("status.union_facts_kept", {{"names", fmt::format("{}", fmt::join(couples, ", "))}});
}

// Every citation list of the person, then of the families.
std::vector<std::vector<SourceCitation>*> citation_lists(Person& person, std::vector<Family>& families) {
  // These are pointers into the person and the families. They hold only as long as neither is
  // moved and none of their event, attribute or family lists grows, so collect them after the last
  // such change and drop them before handing the records on.
  std::vector<std::vector<SourceCitation>*> lists{&person.sources};
  if (person.birth) lists.push_back(&person.birth->sources);
  if (person.death) lists.push_back(&person.death->sources);
  for (Event& e : person.events) lists.push_back(&e.sources);
  for (Attribute& a : person.attributes) lists.push_back(&a.sources);
  for (Family& f : families) {
    lists.push_back(&f.sources);
    for (Event& e : f.events) lists.push_back(&e.sources);
  }
  return lists;
}

// The title a citation names as free text, taken from the wikilink and trimmed. None for a
// citation already linked to a source id and for a blank one, so callers pass over both.
std::optional<std::string> free_citation_target(const SourceCitation& c) {
  const auto* text = std::get_if<std::string>(&c.target);
  if (!text) return std::nullopt;
  std::string target(text::trim(parse_wikilink(*text).target));
  if (target.empty()) return std::nullopt;
  return target;
}

// Links citations whose text names exactly one source by title. The index is built from the graph
// at each call, so a second call after sources were added finds those too. A title that fits no
// source or several stays as typed.
void link_unique_titles(const FamilyTree& tree, const std::vector<std::vector<SourceCitation>*>& lists) {
  const SourceTitleIndex index = index_sources_by_title(tree.sources);
  for (auto* list : lists)
    for (SourceCitation& c : *list) {
      const auto target = free_citation_target(c);
      if (!target) continue;
      const SourceTitleMatch match = resolve_source_by_title(index, *target);
      if (const auto* one = std::get_if<SourceTitleOne>(&match)) {
        std::string_view bare = one->id;
        while (bare.starts_with('@')) bare.remove_prefix(1);
        while (bare.ends_with('@')) bare.remove_suffix(1);
        // The id is stored without its @ signs. The display text belonged to the typed link and
        // goes with it.
        c.target = SourceId{std::string(bare)};
        c.display.reset();
      }
    }
}

// Step 3 of the commit: the place texts of the saved records linked, new
// place notes created and written unless an import or geocoding runs.
// False when writing a new place note failed (the caller stops the save).
bool link_saved_places(App& app, FamilyTree& scratch, std::vector<PlaceNote>& held) {
  // Without a workspace there is no place index to match against, and the texts stay as they are.
  VaultWorkspace* ws = app.workspace();
  if (!ws) return true;
  // `scratch` holds just the records being saved, so place texts elsewhere in the graph are not
  // touched.
  PlaceRefPlan plan = collect_person_place_refs(scratch, *ws->place_index);
  // With no new place to make, the links go in against a throwaway gazetteer and the app's own one
  // is not opened for change.
  if (plan.new_places.empty()) {
    if (!plan.links.empty()) {
      Gazetteer scratch_places;
      (void)materialize_place_notes(std::move(plan), scratch, scratch_places);
    }
    return true;
  }
  // While an import or geocoding runs, no place is made. Links to places that already exist still
  // go in; the other place texts stay as typed.
  if (app.import_progress.busy || !app.geocode_progress.none()) {
    // Links to new places go together with the places themselves, since such a link would have
    // nothing left to point at.
    std::erase_if(plan.links, [](const PlaceRefLink& l) { return l.target.kind == PlaceRefTarget::Kind::New; });
    plan.new_places.clear();
    Gazetteer scratch_places;
    (void)materialize_place_notes(std::move(plan), scratch, scratch_places);
    return true;
  }
  // Copied because the plan is moved away in the next step. The ids that come back are matched to
  // these copies by position.
  std::vector<PlaceNote> places = plan.new_places;
  const std::vector<std::string> ids = materialize_place_notes(std::move(plan), scratch, app.places_mut());
  // Written by the save's job, in the same pass as the persons' notes.
  for (std::size_t i = 0; i < ids.size() && i < places.size(); ++i) {
    places[i].id = ids[i];
    held.push_back(places[i]);
  }
  if (ids.size() == 1)
    app.places_created_notice = lookup_text_with_args("status.place_created", {{"name", places[0].name}, {"id", ids[0]}});
  else if (!ids.empty())
    app.places_created_notice = lookup_text_with_args("status.places_created", {{"n", fmt::format("{}", ids.size())}});
  return true;
}

// Whether the family holds two facts of one couple kind that do not merge:
// its partners' notes disagree on the fact (the audit names it).
bool couple_facts_disagree(const Family& family) {
  // Compares each pair of events once: for three events the pairs are (1,0), (2,0) and (2,1). A
  // family with no event or a single one has nothing to disagree on.
  for (std::size_t i = 1; i < family.events.size(); ++i)
    for (std::size_t j = 0; j < i; ++j)
      if (family.events[j].kind == family.events[i].kind && !couple_events_match(family.events[j], family.events[i]))
        return true;
  return false;
}

// The unions whose rows the form changed (by union number); none when the
// form was not opened on a note, or has a union without a number: then
// every union counts as changed.
std::optional<std::set<std::uint64_t>> unions_changed_in_form(const EditState* edit) {
  // None and an empty set mean different things to the caller: none switches the keeping of own
  // facts off, an empty set says the form changed no union. Opened with unions 1 and 2, and now
  // holding an altered 1 and a new 3, the form gives {1, 2, 3}.
  if (!edit || !edit->opened) return std::nullopt;
  std::set<std::uint64_t> changed;
  for (const UnionDraft& u : edit->draft.unions) {
    // One union without a number makes the whole answer none, as it cannot be paired with its
    // opened self.
    if (!u.union_id) return std::nullopt;
    const auto was = std::ranges::find(edit->opened->unions, u.union_id, &UnionDraft::union_id);
    if (was == edit->opened->unions.end() || !(*was == u)) changed.insert(*u.union_id);
  }
  // A union removed in the form is missing from the draft, so the loop above does not meet it; it
  // counts as changed as well.
  for (const UnionDraft& u : edit->opened->unions)
    if (u.union_id && std::ranges::find(edit->draft.unions, u.union_id, &UnionDraft::union_id) == edit->draft.unions.end())
      changed.insert(*u.union_id);
  return changed;
}

// The families to write `person`'s note from: a union the form left alone
// whose partners' notes disagree on a fact keeps the facts as this note has
// them on disk. The graph holds both notes' facts side by side; writing
// them all would copy the other partner's version into this note, and the
// disagreement is the user's to settle, not the save's.
std::optional<std::unordered_map<std::string, Family>> families_keeping_own_facts(
    const Person& person, const std::unordered_map<std::string, Family>& families, const fs::path& file,
    const std::set<std::uint64_t>& changed, std::set<std::string>& kept_ids) {
  // A family qualifies when the person is one of its partners, its union has a number that the
  // form did not change, and its facts disagree.
  std::vector<const Family*> kept;
  for (const auto& [fid, family] : families)
    if ((family.partner1 == person.id || family.partner2 == person.id) && family.union_id &&
        !changed.contains(family.union_id->value) && couple_facts_disagree(family))
      kept.push_back(&family);
  // The note is read from disk only when some family qualifies. On either early return the caller
  // writes from the batch's families instead.
  if (kept.empty()) return std::nullopt;
  const auto on_disk = read_note_union_facts(file);
  if (!on_disk) return std::nullopt;
  // A copy for this one note: the graph and the batch keep the facts of both partners, and the
  // other partner's note is worked out separately.
  std::unordered_map<std::string, Family> out = families;
  for (const Family* family : kept)
    if (auto own = on_disk->find(family->union_id->value); own != on_disk->end()) {
      // Only the events are replaced; partners, children and the rest stay as the batch has them.
      // The map's key has to be the family's own id, or at() throws. A union not found in the note
      // on disk keeps the batch's facts and is not reported.
      out.at(family->id).events = own->second;
      kept_ids.insert(family->id);
    }
  return out;
}

}  // namespace

// The first reason not to save, in the order couple facts, custom properties, relations; none when
// the draft may be saved. Pass a draft whose couple labels are normalised, or a typed engagement
// and a picked one would not be seen to clash.
std::optional<std::string> save_refusal(const PersonDraft& draft) {
  if (auto clash = duplicate_couple_fact(draft)) return clash;
  std::set<std::string> keys;
  for (const CustomFieldRow& row : draft.custom_rows) {
    const std::string key(text::trim(row.key));
    // A row with neither key nor value is an unused one and is passed over.
    if (key.empty() && text::trim(row.value).empty()) continue;
    if (is_reserved_front_matter_key(key))
      return lookup_text_with_args("edit.save_reserved_property", {{"key", key}});
    // Keys are compared trimmed but with their case: "job" and " job " repeat each other, "job"
    // and "Job" do not.
    if (!keys.insert(key).second) return lookup_text_with_args("edit.save_repeated_property", {{"key", key}});
  }
  for (const RelationRow& row : draft.relation_rows) {
    // A wholly blank relation row passes. A kind or a note without a person is refused, and so is
    // a person without a kind; a person with a kind and no note is fine.
    const bool kind = !text::trim(row.kind).empty(), target = !text::trim(row.target).empty();
    if (!target && (kind || !text::trim(row.note).empty())) return lookup_text("edit.save_relation_needs_person");
    if (target && !kind) return lookup_text("edit.save_relation_needs_kind");
  }
  return std::nullopt;
}

// Makes a source for each cited title that no source has, then links the citations to it. With
// `held` the notes are handed to the caller to write later; without it they are written here in a
// session of their own. Either way the sources are in the graph before a note is written.
Status create_cited_sources(FamilyTree& tree, const std::vector<std::vector<SourceCitation>*>& lists,
                            const fs::path& root, std::vector<PreparedSourceNote>* held) {
  SourceTitleIndex index = index_sources_by_title(tree.sources);
  std::vector<std::string> names;
  std::map<std::string, std::string> categories;
  for (auto* list : lists)
    for (const SourceCitation& c : *list) {
      const auto target = free_citation_target(c);
      // Only a title that matches nothing leads to a new source. One that fits several sources
      // stays as text, since making another would add to the choice.
      if (!target || !std::holds_alternative<SourceTitleNone>(resolve_source_by_title(index, *target))) continue;
      // The first citation that brings a category decides it; later ones for the same title are
      // ignored.
      if (c.new_category && !categories.contains(*target)) categories.emplace(*target, *c.new_category);
      // One title cited from five facts makes one source, in the order the titles are first met.
      if (std::ranges::find(names, *target) == names.end()) names.push_back(*target);
    }
  link_unique_titles(tree, lists);

  std::vector<PreparedSourceNote> notes;
  for (const std::string& name : names) {
    // The id is drawn from the graph, so the source has to be inserted before the next round, or
    // the next title would be given the same id.
    const std::string id = next_source_xref(tree);
    Source source;
    source.id = id;
    source.title = name;
    if (auto found = categories.find(name); found != categories.end()) source.category = found->second;
    tree.sources.insert_or_assign(id, source);
    touch_source_mtime(tree, id);
    // Marked as absent: the write expects that no file is at this path yet.
    notes.push_back(PreparedSourceNote{std::move(source), source_note_rel_path(tree, id), LoadedNoteState::absent()});
  }
  NoteWriteOutcome outcome;
  if (held) {
    *held = std::move(notes);
  } else {
    VaultWriteSession session = begin_vault_write(root);
    outcome = write_note_batch_sources(session, notes);
    end_vault_write(std::move(session));
  }

  // Run a second time because the sources made above are in the graph only now.
  link_unique_titles(tree, lists);
  // Linking can make two citations equal, for instance one typed as a title and one already
  // holding that source's id. The first is kept and the order stays.
  for (auto* list : lists) {
    std::vector<SourceCitation> kept;
    for (SourceCitation& c : *list) {
      // Cleared before the comparison. The category has done its work, and a leftover one should
      // not keep two citations of one source apart.
      c.new_category.reset();
      if (std::ranges::find(kept, c) == kept.end()) kept.push_back(std::move(c));
    }
    *list = std::move(kept);
  }
  // When the notes were handed over, the outcome is still empty, so the status says nothing about
  // their later write.
  return note_write_report_error(std::move(outcome));
}

// The form's Save up to the planned records. It returns early without a job when the save is not
// possible, is refused or has nothing to write; otherwise commit_saved_person takes the records
// over.
tk::Task save_edited_person(App& app) {
  RootOrTask guard = vault_root_unless_migration_pending(app);
  if (auto* task = std::get_if<tk::Task>(&guard)) return std::move(*task);
  const fs::path root = std::get<fs::path>(guard);
  // Taken before the steps below change or erase the edit. `finish` reads it to decide whether to
  // leave the add-relative view and open the inspector.
  const App::EditedPersonState mark = app.edited_person_state();
  app.open_combo.reset();
  auto finish = [&](tk::Task task) {
    if (mark.flag) {
      app.drop_navigation_history(view::AddRelative{});
      app.open_inspector_panel();
    }
    return task;
  };
  if (!check_no_import_running(app)) return finish({});
  VaultWorkspace* ws = app.workspace();
  if (!ws || !ws->edited_person) return finish({});
  const auto edit = ws->edit_states.find(*ws->edited_person);
  if (edit == ws->edit_states.end()) return finish({});
  // Refused while a pass writes the vault: the form stays as typed.
  if (!check_no_pass_running(app, person_label_or_id(*ws->tree, edit->first))) return {};
  // A copy, since erasing the edit further down destroys the key it was read from. `state` is a
  // reference into the same entry and must not be used after that either.
  const std::string id = edit->first;
  const EditState& state = edit->second;
  // A kind typed as its label is that kind: two engagements clash whether
  // one was picked and the other typed, as the save below reads them so.
  PersonDraft checked = state.draft;
  normalise_couple_labels(checked.unions, ws->vocabulary.event_kind);
  // Checked on the copy, so a refused save leaves the form's rows as they were typed.
  if (auto refusal = save_refusal(checked)) {
    app.set_status(status_line_error(std::move(*refusal)));
    return finish({});
  }
  // Nothing changed in the form: there is nothing to write, also when the
  // note changed on disk since the form was opened (writing the form's
  // copy would only be refused, or undo that change).
  if (state.opened && state.draft == *state.opened && !state.graph_patch && state.unwritten_relatives.empty()) {
    app.set_status(StatusLine::ordinary(lookup_text("msg.nothing_to_save")));
    ws->edit_states.erase(id);
    ws->edited_person.reset();
    ws->selected_person = id;
    return finish({});
  }

  const FamilyTree& tree = *ws->tree;
  // A patch entry without an earlier record stands for a person this edit made.
  const bool is_new = state.graph_patch && std::ranges::any_of(state.graph_patch->persons, [&](const auto& entry) {
                        return entry.first == id && !entry.second;
                      });
  // Stays true for a new person when everyone else in the graph is a research person or has an
  // open edit with a graph patch. One other person who is neither makes it false.
  bool founded = is_new;
  if (founded)
    for (const auto& [other_id, person] : tree.persons) {
      if (other_id == id || person.research) continue;
      const auto other = ws->edit_states.find(other_id);
      if (other == ws->edit_states.end() || !other->second.graph_patch) founded = false;
    }

  // Compares with the baseline, so the plan learns which child kinds the user changed and not just
  // what they are now.
  const ChildKindChanges kinds = child_kind_changes(state.draft, state.baseline);
  const auto stored = tree.persons.find(id);
  // The draft is laid over the stored record. A person not in the graph starts from a fresh one
  // with the same id.
  Person applied = state.draft.apply(stored != tree.persons.end() ? stored->second : Person::create(id));
  // A second copy for the plan; the form's own draft stays unaltered for the job, which carries it
  // along.
  PersonDraft copy = state.draft;
  prepare_unions_for_save(copy, tree);
  normalise_couple_labels(copy.unions, ws->vocabulary.event_kind);
  EditPlan plan;
  {
    // A family made takes its id from the graph's kept numbers, not a walk.
    const FamilyNumberScope family_numbers(tree, [&app]() -> const FamilyNumberIndex& {
      return current_family_numbers(app);
    });
    plan = plan_person_save(tree, applied, parent_couples_for_save(copy.parent_couples), copy.unions, copy.children,
                            kinds);
  }
  app.couples_fused_notice = fused_couples_text(tree, applied.id, plan.merges);

  std::vector<Person> relatives;
  // When the plan has its own version of the edited person, that version replaces `applied`. The
  // others become the relatives.
  for (Person& p : plan.persons) {
    if (p.id == applied.id) applied = std::move(p);
    else relatives.push_back(std::move(p));
  }
  // Comes after the loop above, which may replace `applied` and would undo the labels if they were
  // normalised earlier.
  normalise_person_labels(applied, ws->vocabulary);

  std::vector<Family> families = std::move(plan.families);
  std::vector<PreparedSourceNote> new_sources;
  {
    // Collected once both `applied` and `families` are final, and confined to this block, so no
    // pointer is left when they are moved into the commit.
    auto lists = citation_lists(applied, families);
    // Made sources are not named beforehand: then the lists are built whole.
    FamilyTree& graph = tree_mut_changing(app, {});
    const std::size_t held_sources = graph.sources.size();
    (void)create_cited_sources(graph, lists, root, &new_sources);
    // create_cited_sources adds sources and removes none, so a differing count is enough to tell
    // that the empty change announced above no longer holds.
    if (graph.sources.size() != held_sources) forget_graph_changes(app);
  }
  return finish(commit_saved_person(app, std::move(applied), std::move(relatives), std::move(families), root, founded,
                                    std::move(new_sources)));
}

// Takes the planned records, prepares a note for each affected person, updates the graph and
// starts the job. The job must be complete before tree_mut_changing is called: paths, loaded
// states and relatives are looked up in the graph as it was before this save.
tk::Task commit_saved_person(App& app, Person person, std::vector<Person> relatives, std::vector<Family> families,
                             fs::path root, bool founded, std::vector<PreparedSourceNote> new_sources) {
  app.pending_commit_message = lookup_text_with_args("history.commit_person", {{"name", format_person_name_global(person)}});

  // A small tree of just the saved records, because linking places works on a tree. The linked
  // records are taken back out below.
  FamilyTree scratch = FamilyTree::new_empty();
  scratch.persons.insert_or_assign(person.id, person);
  for (const Person& r : relatives) scratch.persons.insert_or_assign(r.id, r);
  for (const Family& f : families) scratch.families.insert_or_assign(f.id, f);
  std::vector<PlaceNote> new_places;
  if (!link_saved_places(app, scratch, new_places)) return {};
  person = std::move(scratch.persons.at(person.id));
  for (Person& r : relatives)
    if (auto found = scratch.persons.find(r.id); found != scratch.persons.end()) r = std::move(found->second);
  for (Family& f : families)
    if (auto found = scratch.families.find(f.id); found != scratch.families.end()) f = std::move(found->second);

  VaultWorkspace* ws = app.workspace();
  if (!ws) return {};
  // The graph as it stands before this save; the reads through `before` all come ahead of the
  // change to it.
  const FamilyTree& before = *ws->tree;
  NoteTitleIndex& note_titles = current_note_titles(app);
  SaveRewritePlan batch = retitle_notes_after_edit(before, note_titles, person, relatives, families);

  // What each note was when it was loaded: the edit's own stamp for the
  // edited person, the graph's (from before this save) for the others.
  PersonSaveJob job{begin_vault_write(root), person.id, root, {}, batch.source_links, founded, nullptr,
                    std::move(new_sources), std::move(new_places)};
  const auto edit = ws->edit_states.find(person.id);
  if (edit != ws->edit_states.end()) {
    // The job carries the draft being saved, so the outcome can say what was saved even if the
    // form is edited on while the job runs.
    job.draft = std::make_shared<const PersonDraft>(edit->second.draft);
    for (const std::string& id : edit->second.unwritten_relatives)
      if (auto stored = before.persons.find(id); stored != before.persons.end()) {
        // The plan may not touch these relatives, yet their notes are still due, so they join the
        // batch. A relative that has left the graph is passed over.
        batch.affected.insert(id);
        // The version being saved goes before the stored one, so the families gathered fit the
        // note that will be written.
        const auto saved = batch.persons.find(id);
        add_families_of_note(batch, before, saved != batch.persons.end() ? saved->second : stored->second);
      }
  }
  // The index takes the saved records now; its titles are then every
  // person's after the save.
  {
    std::vector<std::pair<std::string, const Person*>> records;
    for (const auto& [id, record] : batch.persons) records.emplace_back(id, &record);
    note_titles.update(records);
  }
  // A reference into the index, which is updated again after the loop that reads these titles.
  const NoteTitles& titles = note_titles.titles();
  const std::optional<std::set<std::uint64_t>> changed_unions =
      unions_changed_in_form(edit != ws->edit_states.end() ? &edit->second : nullptr);
  std::set<std::string> kept_unions;
  for (const std::string& id : batch.affected) {
    // The saved record first, then the graph's for a person whose note changes only through
    // others. An id found in neither gets no note.
    const Person* record = nullptr;
    if (auto p = batch.persons.find(id); p != batch.persons.end()) record = &p->second;
    else if (auto q = before.persons.find(id); q != before.persons.end()) record = &q->second;
    if (!record) continue;
    PreparedPersonNote note;
    note.person = *record;
    if (auto t = titles.find(id); t != titles.end()) note.title = t->second;
    // A path the batch has fixed for this person goes before the one worked out from the graph.
    const auto fixed = batch.note_paths.find(id);
    note.rel_path = fixed != batch.note_paths.end() ? fixed->second : person_note_rel_path(before, id);
    std::optional<std::unordered_map<std::string, Family>> own_facts;
    // Own facts are looked up only when the form's changes are known and the person has a path to
    // read. Otherwise the batch's families are used as they are.
    if (changed_unions && !note.rel_path.empty())
      own_facts = families_keeping_own_facts(*record, batch.families, root / fs::path(note.rel_path), *changed_unions,
                                             kept_unions);
    note.relations = person_relations_for_note(*record, own_facts ? *own_facts : batch.families, titles, batch.source_links);
    note.loaded = id == person.id && edit != ws->edit_states.end() ? edit->second.loaded
                                                                  : loaded_note_state(before, NoteKind::Person, id);
    // A note with no checked state is treated like a new one, with the same state that new places
    // and sources get.
    if (note.loaded.kind == LoadedNoteState::Kind::Unchecked) note.loaded = LoadedNoteState::absent();
    job.notes.push_back(std::move(note));
  }
  app.union_facts_kept_notice = kept_unions_text(before, kept_unions);

  // The graph shows the saved records at once.
  EditPlan applied;
  // Copied, as the person's id is still needed below.
  applied.persons.push_back(person);
  for (const Person& r : relatives) applied.persons.push_back(r);
  applied.families = std::move(families);
  // Gathered before the graph is opened for change, since the change has to be announced first. It
  // names the saved records, the affected persons and those the form made, including the ones
  // erased below. Repeated ids may occur.
  GraphChange change;
  for (const Person& p : applied.persons) change.persons.push_back(p.id);
  for (const Family& f : applied.families) change.families.push_back(f.id);
  change.persons.insert(change.persons.end(), batch.affected.begin(), batch.affected.end());
  if (edit != ws->edit_states.end() && edit->second.graph_patch)
    for (const auto& [made, record] : edit->second.graph_patch->persons) change.persons.push_back(made);
  FamilyTree& tree = tree_mut_changing(app, change);
  apply_edit_plan(tree, applied);
  // Relatives made in the form that the saved plan no longer names go.
  if (edit != ws->edit_states.end() && edit->second.graph_patch)
    for (const auto& [made, record] : edit->second.graph_patch->persons)
      if (!record && made != person.id && !batch.affected.contains(made)) tree.persons.erase(made);
  for (const std::string& id : batch.affected) tree.note_titles.insert_or_assign(id, note_stem_from_id(id));
  // The second update of the index, now from the graph itself. `change.persons` also names the
  // relatives just erased, so it takes in their going.
  note_titles.update_from(tree, change.persons);
  // Set after the last change to the graph, so the kept titles count as up to date with it and not
  // with an earlier revision.
  kept_note_titles(ws->people_rows_memo).revision = ws->data_revision;
  app.refresh_open_tabs();

  return spawn_person_save_job(std::move(job));
}

namespace {

// The job's notes in the order they are written: the new places and
// sources, the relatives, then the edited person's, whose time is so the
// latest of the save (the recent persons list it first). The pass's journal
// makes the order no matter after a kill.
NoteWriteOutcome write_saved_notes(PersonSaveJob& job) {
  // Works in stages: check all notes, open the journal, copy the existing files, write, and put
  // things back on failure. A conflict found in the check returns before the journal is opened,
  // with nothing written.
  VaultWriteSession& session = job.session;
  const fs::path& root = session.root;
  // The edited person's note goes to the front of this list so it can be found there later; it is
  // still written last.
  std::vector<const PreparedPersonNote*> persons;
  for (const PreparedPersonNote& note : job.notes)
    if (note.person.id == job.person_id) persons.insert(persons.begin(), &note);
    else persons.push_back(&note);
  // Runs parallel to new_places: entry i is the path of place i.
  std::vector<std::string> place_rels;
  for (const PlaceNote& place : job.new_places) place_rels.push_back(new_place_note_rel_path(place));

  // Every note is checked before the first one is written: a note changed
  // outside refuses the whole save.
  NoteWriteOutcome outcome;
  for (const PreparedPersonNote* note : persons)
    if (note_changed_on_disk(session, note->rel_path, note->loaded))
      outcome.conflicts.push_back(WrittenNote{note->person.id, note->title, note->rel_path});
  for (const PreparedSourceNote& note : job.new_sources)
    if (note_changed_on_disk(session, note.rel_path, note.loaded))
      outcome.conflicts.push_back(WrittenNote{note.source.id, note.source.title, note.rel_path});
  for (std::size_t i = 0; i < job.new_places.size(); ++i)
    if (note_changed_on_disk(session, place_rels[i], LoadedNoteState::absent()))
      outcome.conflicts.push_back(WrittenNote{job.new_places[i].name, job.new_places[i].name, place_rels[i]});
  // By now the conflicts of all three groups are collected, so the user hears of them together.
  if (!outcome.conflicts.empty()) return outcome;

  std::vector<std::string> touched;
  for (const PreparedPersonNote* note : persons) touched.push_back(note->rel_path);
  touched.insert(touched.end(), place_rels.begin(), place_rels.end());
  for (const PreparedSourceNote& note : job.new_sources) touched.push_back(note.rel_path);
  PassJournal plan;
  plan.pass = "save";
  plan.entry = text::decode_utf8_lossy(safety_net_entry_path(root, "save-undo").lexically_relative(root).generic_string());
  // Splits the paths in two: files that exist are to be copied first, paths without a file are
  // listed in the journal as created. An empty path, or one that fails the path check, is in
  // neither.
  std::vector<std::string> existing;
  for (const std::string& rel : touched) {
    std::error_code ec;
    if (rel.empty() || !checked_note_path(root, rel)) continue;
    if (fs::exists(root / fs::path(rel), ec)) existing.push_back(rel);
    else if (std::ranges::find(plan.created, rel) == plan.created.end()) plan.created.push_back(rel);
  }
  // The plan is moved in here, so its list of created files has to be complete by now.
  auto pass = JournaledPass::begin(root, std::move(plan));
  if (!pass) {
    // Named as the person is, not by the id.
    std::string label = job.person_id;
    for (const PreparedPersonNote* note : persons)
      if (note->person.id == job.person_id) {
        std::string name = note->title.empty() ? format_person_name_global(note->person) : note->title;
        if (!text::trim(name).empty()) label = std::move(name);
      }
    outcome.failed.push_back(NoteWriteFailure{std::move(label), pass.error().message});
    return outcome;
  }
  // All copies are made before the first write. If one fails, the pass is rolled back and the save
  // ends with that file named.
  for (const std::string& rel : existing)
    if (auto kept = pass->keep_copy(rel); !kept) {
      pass->roll_back();
      outcome.failed.push_back(NoteWriteFailure{rel, kept.error().message});
      return outcome;
    }

  // Each note kept as it was before it is changed, so that a failure half
  // way puts every note back within this process too.
  NoteWriteJournal undo;
  VaultWriteSession& writing = session;
  // The session now points at a local of this function, while the caller goes on using the
  // session. The pointer has to be cleared again before returning.
  writing.journal = &undo;
  // Reads the outcome anew at each call. The loops below ask before each write, so the first
  // failure or conflict stops the rest.
  const auto failed = [&] { return !outcome.failed.empty() || !outcome.conflicts.empty(); };
  const auto write_person = [&](const PreparedPersonNote& note) {
    merge_note_write_reports(outcome, write_note_batch_persons(writing, {note}, job.source_links));
    pass_step_boundary();
  };
  for (std::size_t i = 0; i < job.new_places.size() && !failed(); ++i) {
    merge_note_write_reports(outcome, write_note_batch_places(writing, job.new_places[i], LoadedNoteState::absent()));
    pass_step_boundary();
  }
  for (const PreparedSourceNote& note : job.new_sources) {
    if (failed()) break;
    merge_note_write_reports(outcome, write_note_batch_sources(writing, {note}));
    pass_step_boundary();
  }
  for (const PreparedPersonNote* note : persons) {
    if (failed()) break;
    if (note->person.id != job.person_id) write_person(*note);
  }
  // The front note is checked by id because the edited person may have no note in the job. The
  // front would then be a relative, already written in the loop above.
  if (!failed() && !persons.empty() && persons.front()->person.id == job.person_id) write_person(*persons.front());
  if (failed()) {
    // Runs while the session still has its journal. Notes that could not be put back are counted
    // in the log.
    if (const auto left = undo.roll_back(writing); !left.empty())
      LOG_WARN(kEditingLog, "save of {}: {} note(s) could not be put back", job.person_id, left.size());
    // After a roll-back nothing counts as written, so the caller reports these persons' notes as
    // unwritten.
    outcome.written.clear();
    outcome.unchanged.clear();
  }
  // Cleared before `undo` goes out of scope, as the caller still ends this session.
  writing.journal = nullptr;
  pass_step_boundary();
  pass->close(false);
  return outcome;
}

}  // namespace

// Runs as the job's work and turns the write's outcome into what the app needs to know. A refused
// save is a normal result here, with `refused` set.
SaveOutcome write_saved_persons_job(PersonSaveJob job) {
  SaveOutcome saved;
  saved.person_id = job.person_id;
  saved.vault = job.vault;
  saved.founded = job.founded;
  saved.draft = job.draft;
  NoteWriteOutcome outcome = write_saved_notes(job);
  // Ended before the report is put together, after a refused save too. The session is moved away,
  // so the lines below read only the job's other fields.
  end_vault_write(std::move(job.session));
  saved.refused = !outcome.failed.empty() || !outcome.conflicts.empty();
  // The paths planned for new notes, listed whether or not the save was refused.
  for (const PreparedSourceNote& note : job.new_sources) saved.new_notes.push_back(note.rel_path);
  for (const PlaceNote& place : job.new_places) saved.new_notes.push_back(new_place_note_rel_path(place));
  for (const WrittenNote& note : outcome.written) saved.written.emplace_back(note.id, note.rel_path);
  // The id is a person's or a source's; for a new place it is the place's name.
  for (const WrittenNote& note : outcome.conflicts) saved.conflicts.push_back(note.id);
  for (const PreparedPersonNote& note : job.notes) {
    const std::string& id = note.person.id;
    const auto named = [&](const std::vector<WrittenNote>& list) {
      return std::ranges::any_of(list, [&](const WrittenNote& w) { return w.id == id; });
    };
    // A person's note is unwritten when it is in none of written, unchanged and skipped. With
    // notes for A, B and C, A written and B unchanged, the list is C.
    if (!named(outcome.written) && !named(outcome.unchanged) && std::ranges::find(outcome.skipped, id) == outcome.skipped.end())
      saved.unwritten.push_back(id);
  }
  for (NoteWriteFailure& failure : note_write_failures(outcome))
    saved.errors.emplace_back(std::move(failure.label), std::move(failure.message));
  return saved;
}

// The error arm stands for a job that gave no result. A save that ran and was refused comes
// through the other arm, with its reasons in the SaveOutcome.
Message save_done_message(JobOutcome<SaveOutcome> outcome) {
  if (!outcome) return m::SaveDone{std::unexpected(std::move(outcome.error()))};
  return m::SaveDone{Shared<SaveOutcome>(std::make_shared<const SaveOutcome>(std::move(*outcome)))};
}

tk::Task spawn_person_save_job(PersonSaveJob job) {
  // A job that never runs still ends its session when its closure goes.
  auto held = std::make_shared<PersonSaveJob>(std::move(job));
  // Moves the job out of the shared holder, so this function can do its work only once.
  return spawn_job([held] { return write_saved_persons_job(std::move(*held)); },
                   [](SaveOutcome saved) { return save_done_message(std::move(saved)); },
                   [](std::string why) { return save_done_message(std::unexpected(std::move(why))); });
}

}  // namespace corvane::ui
