#include "gui/state/refresh.hpp"

#include <algorithm>
#include <system_error>
#include <utility>
#include <variant>

#include "gui/app/app.hpp"
#include "gui/app/status.hpp"
#include "gui/state/edit_states.hpp"
#include "gui/state/graph_changes.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "load/refs.hpp"
#include "model/labels.hpp"
#include "model/citation_lists.hpp"
#include "notes/changed_note.hpp"
#include "notes/note_paths.hpp"
#include "notes/parallel_parse.hpp"
#include "notes/refresh.hpp"
#include "notes/relations.hpp"
#include "notes/walk.hpp"
#include "places/gazetteer.hpp"
#include "places/place_notes_scan.hpp"
#include "vault/validation.hpp"
#include "notes/writer.hpp"
#include "note_stem.hpp"
#include "wikilink.hpp"

namespace corvane::ui {

namespace fs = std::filesystem;

namespace {

// --- Small path helpers ------------------------------------------------------

std::string_view last_component(std::string_view rel) {
  const std::size_t slash = rel.rfind('/');
  return slash == std::string_view::npos ? rel : rel.substr(slash + 1);
}

std::string_view first_component(std::string_view rel) { return rel.substr(0, rel.find('/')); }

// The last component up to its last '.'; a name whose only '.' leads is its
// own stem. None for an empty last component.
std::optional<std::string> stem_of_rel_path(std::string_view rel) {
  std::string_view name = last_component(rel);
  if (name.empty()) return std::nullopt;
  const std::size_t dot = name.rfind('.');
  if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
  return std::string(name);
}

fs::path kind_search_folder(const fs::path& root, NoteKind kind) {
  if (kind == NoteKind::Source) return root / kSourcesFolder;
  if (kind == NoteKind::Research) return root / kResearchFolder;
  return root;  // person notes may lie anywhere in the vault
}

// --- Revisions -------------------------------------------------------------------

// Only where a note lies changed: the jobs' copy goes, the data stays.

void record_location(FamilyTree& tree, NoteKind kind, const std::string& id, std::string_view stem,
                     std::string_view rel) {
  record_note_location(tree, kind, id, stem, rel);
  if (kind == NoteKind::Person) tree.note_titles.insert_or_assign(id, std::string(stem));
}

// The name the tree keeps for the note: a person's note title, else the
// source's or research note's stem.
bool name_differs(const FamilyTree& tree, NoteKind kind, const std::string& id, std::string_view stem) {
  if (kind == NoteKind::Person) {
    auto it = tree.note_titles.find(id);
    return it == tree.note_titles.end() || it->second != stem;
  }
  return note_title_of_id(tree, kind, id) != stem;
}

bool location_changed(const FamilyTree& tree, NoteKind kind, const std::string& id, std::string_view stem,
                      std::string_view rel) {
  return note_path_record_changes(tree.note_paths, kind, id, stem, rel) || name_differs(tree, kind, id, stem);
}

// --- Links a load resolves by name ---------------------------------------------

bool note_holds(const ChangedNote& note, NoteKind kind, const std::string& id) {
  return std::visit(
      [&](const auto& r) {
        using R = std::decay_t<decltype(r)>;
        const NoteKind held = std::is_same_v<R, Person>   ? NoteKind::Person
                              : std::is_same_v<R, Source> ? NoteKind::Source
                                                          : NoteKind::Research;
        return held == kind && r.id == id;
      },
      note.record);
}

std::string held_note_rel_path(const FamilyTree& tree, NoteKind kind, const std::string& id) {
  if (kind == NoteKind::Person) return person_note_rel_path(tree, id);
  if (kind == NoteKind::Source) return source_note_rel_path(tree, id);
  return research_note_rel_path(tree, id);
}

// Two notes hold the id: which of them the tree keeps is the load's rule
// (the order of their paths), so only a full read answers it.
bool id_of_several_notes(const FamilyTree& tree, const fs::path& root, NoteKind kind, const std::string& id,
                         std::string_view rel) {
  if (tree.duplicate_notes.contains(id)) return true;
  const bool held = kind == NoteKind::Person   ? tree.persons.contains(id)
                    : kind == NoteKind::Source ? tree.sources.contains(id)
                                               : tree.research_notes.contains(id);
  if (!held) return false;
  const std::string at = held_note_rel_path(tree, kind, id);
  if (at == rel) return false;
  auto read = read_changed_note(root / fs::path(at));
  return read && *read && note_holds(**read, kind, id);
}

// A research note's `people` entry is the person's note title as written,
// or the id of the person (the smallest id) that title names: the entries
// the title `title` gives, or gave to the person `gone`, are tied again as
// the load ties them. With `out` none, only whether an entry would change;
// else `out` (the tree itself, made writable) takes the change.
bool retie_research_people(const FamilyTree& tree, const std::string& title, const std::string* gone,
                           FamilyTree* out) {
  const PersonTitleTable persons = person_title_table(tree);
  const auto named = persons.find(title);
  const std::string now = named == persons.end() ? title : named->second;
  auto of_title = [&](const std::string& entry) {
    if (entry == title || (gone && entry == *gone)) return true;
    auto t = tree.note_titles.find(entry);
    return t != tree.note_titles.end() && t->second == title;
  };
  bool changed = false;
  for (const auto& [qid, note] : tree.research_notes)
    for (std::size_t i = 0; i < note.people.size(); ++i) {
      if (note.people[i] == now || !of_title(note.people[i])) continue;
      changed = true;
      if (!out) return true;
      out->research_notes.at(qid).people[i] = now;
    }
  return changed;
}

template <class Fn>
bool any_citation(const FamilyTree& tree, Fn&& fn) {
  auto list_has = [&](const std::vector<SourceCitation>& list) { return std::ranges::any_of(list, fn); };
  for (const auto& [id, person] : tree.persons) {
    bool found = false;
    for_each_citation_list(person, [&](const std::vector<SourceCitation>& list) { found = found || list_has(list); });
    if (found) return true;
  }
  for (const auto& [id, family] : tree.families) {
    if (list_has(family.sources)) return true;
    for (const Event& e : family.events)
      if (list_has(e.sources)) return true;
  }
  return false;
}

// A citation tied to a source keeps no text of its own: once the source is
// gone, only a read of the notes gives back what they name it by.
bool source_is_named(const FamilyTree& tree, const std::string& source_id) {
  const std::string bare = strip_xref_at_signs(source_id);
  auto ties = [&](const CitationTarget& target) {
    const SourceId* id = target_id(target);
    return id && id->value == bare;
  };
  if (any_citation(tree, [&](const SourceCitation& c) { return ties(c.target); })) return true;
  for (const auto& [qid, note] : tree.research_notes)
    for (const SearchAttempt& search : note.searches)
      if (const auto* found = std::get_if<SearchAttemptFound>(&search.outcome); found && ties(found->target))
        return true;
  return false;
}

// Whether a citation or found search the load would tie to the new source
// `source` (stem `stem`) is held untied: the load's own rule decides.
bool source_would_tie(const FamilyTree& tree, const Source& source, const std::string& stem) {
  SourceMap one;
  one.emplace(source.id, source);
  StemIndex stems;
  stems.emplace(stem, source.id);
  auto would = [&](const SourceCitation& c) {
    SourceCitation tied = c;
    resolve_citation_target(tied, one, stems);
    return !(tied == c);
  };
  if (any_citation(tree, would)) return true;
  const StemIndex no_persons;
  for (const auto& [qid, note] : tree.research_notes) {
    ResearchNote tied = note;
    resolve_research_note_links(tied, no_persons, one, stems);
    if (!(tied == note)) return true;
  }
  return false;
}

// --- One batch ----------------------------------------------------------------

// The form of a person whose note was deleted outside, taken aside while
// the graph forgets the person, when it holds typing: nothing typed is
// lost without a word.
std::optional<EditState> take_typed_form(VaultWorkspace& ws, const std::string& id) {
  if (ws.edited_person != id) return std::nullopt;
  const auto edit = ws.edit_states.find(id);
  if (edit == ws.edit_states.end() || edit->second.graph_patch ||
      person_field_diff(edit->second.baseline, edit->second.draft).total() == 0)
    return std::nullopt;
  EditState typed = std::move(edit->second);
  ws.edit_states.erase(edit);
  return typed;
}

// The form taken aside comes back, saying that its note is gone: Save
// writes the note again (as a new note: a file that comes back meanwhile
// refuses it), Cancel lets it go.
void give_back_typed_form(App& app, const std::string& id, EditState typed, const std::string& name) {
  VaultWorkspace* ws = app.workspace();
  if (!ws) return;
  typed.loaded = LoadedNoteState::absent();
  ws->edit_states.insert_or_assign(id, std::move(typed));
  ws->edited_person = id;
  ws->selected_person = id;
  app.open_inspector_panel();
  // A person without a name is told of in words, never by the raw id.
  show_error(app, name.empty() ? lookup_text("edit.note_deleted_outside_unnamed")
                               : lookup_text_with_args("edit.note_deleted_outside", {{"name", name}}));
}

class BatchRefresh {
 public:
  explicit BatchRefresh(App& app) : app_(app) {}

  tk::Task apply(const TreeEvent& event) {
    // An import writes the vault and reads it again itself.
    if (app_.import_progress.busy) return {};
    if (const auto* removed = std::get_if<WatchRemoved>(&event)) return apply_removed(removed->relative_path);
    return apply_updated(std::get<WatchUpdated>(event));
  }

  // A batch that changed the place index rebuilds what is derived from places once.
  void finish() {
    if (misnamed_person_ && !app_.migration_pending)
      if (const VaultWorkspace* ws = app_.workspace(); ws && vault_needs_migration(ws->vault_root))
        app_.migration_pending = true;
    if (!places_changed_) return;
    app_.rebuild_place_state();
    app_.refresh_quality_audit();
  }

 private:
  // A person note already found under this name, and asked about then,
  // is not asked about again at every outside edit of it.
  bool misnamed_person_known_where_it_lies(const std::string& id, std::string_view rel) const {
    const VaultWorkspace* ws = app_.workspace();
    if (!ws) return false;
    const auto it = ws->tree->note_paths.find(id);
    return it != ws->tree->note_paths.end() && it->second == rel;
  }

  static bool is_place_note_rel(std::string_view rel) {
    return first_component(rel) == kPlacesFolder && rel.find('/') == rel.rfind('/');
  }

  // A place note goes into the index as a fresh open adds it: its entry
  // and aliases, and its path for the id when the id has none yet.
  tk::Task apply_place(const WatchUpdated& event) {
    VaultWorkspace* ws = app_.workspace();
    if (!ws || !ws->place_index || is_stale(*ws, event)) return {};
    std::optional<PlaceNote> note = read_place_note_at(ws->vault_root, event.relative_path);
    if (!note) return {};
    if (place_note_held(*ws->place_index, *note)) return {};
    Gazetteer& index = app_.places_mut();
    index.add_place_note(*note);
    if (!note->id.empty()) index.note_paths.try_emplace(note->id, event.relative_path);
    places_changed_ = true;
    return {};
  }

  // The program's own writes come back too: a note the index holds as
  // written changes nothing.
  static bool place_note_held(const Gazetteer& index, const PlaceNote& note) {
    Gazetteer one;
    one.add_place_note(note);
    if (one.entries.empty()) return true;  // a note the index takes nothing from
    const auto& [key, entry] = *one.entries.begin();
    auto held = index.entries.find(key);
    if (held == index.entries.end() || !(held->second == entry)) return false;
    if (!note.id.empty() && !index.note_paths.contains(note.id)) return false;
    for (const auto& [alias, target] : one.alias_index) {
      auto at = index.alias_index.find(alias);
      if (at == index.alias_index.end() || !(at->second == target)) return false;
    }
    return true;
  }

  tk::Task apply_updated(const WatchUpdated& event) {
    if (!event.note) return is_place_note_rel(event.relative_path) ? apply_place(event) : tk::Task{};
    const auto& record = event.note->record;
    const std::string& id = std::visit([](const auto& r) -> const std::string& { return r.id; }, record);
    // A note not named after its id asks for the format migration, also when
    // the event goes no further; a person note may have been renamed
    // outside, which the look at the whole vault at the batch's end tells.
    if (note_stem_from_id(id) != event.file_stem) {
      if (!std::holds_alternative<Person>(record))
        app_.migration_pending = true;
      else if (!misnamed_person_known_where_it_lies(id, event.relative_path))
        misnamed_person_ = true;
    }

    VaultWorkspace* ws = app_.workspace();
    if (!ws) return {};
    if (is_stale(*ws, event)) return {};
    const NoteKind kind = std::holds_alternative<Person>(record)   ? NoteKind::Person
                          : std::holds_alternative<Source>(record) ? NoteKind::Source
                                                                   : NoteKind::Research;
    if (id_of_several_notes(*ws->tree, ws->vault_root, kind, id, event.relative_path)) return ask_full_reload();

    if (const auto* person = std::get_if<Person>(&record)) return apply_person(*ws, *person, event);
    if (const auto* source = std::get_if<Source>(&record)) {
      if (!ws->tree->sources.contains(id) && source_would_tie(*ws->tree, *source, event.file_stem))
        return ask_full_reload();
      return apply_record(*ws, NoteKind::Source, Source(*source), event);
    }
    ResearchNote note = std::get<ResearchNote>(record);
    prepare_research_note(*ws->tree, note);
    return apply_record(*ws, NoteKind::Research, std::move(note), event);
  }

  // The file changed again after the watcher read it: a later event carries
  // the newer content. A time that cannot be read lets the event through.
  static bool is_stale(const VaultWorkspace& ws, const WatchUpdated& event) {
    if (!event.modified) return false;
    std::error_code ec;
    const fs::file_time_type now = fs::last_write_time(ws.vault_root / fs::path(event.relative_path), ec);
    return !ec && now > *event.modified;
  }

  tk::Task apply_person(VaultWorkspace& ws, const Person& read, const WatchUpdated& event) {
    const FamilyTree& tree = *ws.tree;
    if (person_note_needs_full_reload(tree, ws.vault_root, read.id, event.relative_path, event.file_stem))
      return ask_full_reload();
    // Notes of other persons link to this one by its note title, and the
    // title may satisfy links that found nobody: a held person whose note
    // takes another name is read again in full, links and families with it.
    if (tree.persons.contains(read.id) && name_differs(tree, NoteKind::Person, read.id, event.file_stem))
      return ask_full_reload();
    const bool added = !tree.persons.contains(read.id);
    Person person = prepare_refreshed_person(read, tree);
    apply_record(ws, NoteKind::Person, std::move(person), event);
    // A new note's title may name the person in research notes.
    if (added && retie_research_people(*ws.tree, event.file_stem, nullptr, nullptr)) {
      FamilyTree& changed = tree_mut_changing(app_, GraphChange{});
      retie_research_people(changed, event.file_stem, nullptr, &changed);
    }
    return {};
  }

  template <class Record>
  tk::Task apply_record(VaultWorkspace& ws, NoteKind kind, Record record, const WatchUpdated& event) {
    const FamilyTree& tree = *ws.tree;
    const std::string id = record.id;
    const bool moved = location_changed(tree, kind, id, event.file_stem, event.relative_path);
    auto& records = records_of<Record>(tree);
    auto held = records.find(id);
    const bool content_changed = held == records.end() || !(held->second == record);
    if (!content_changed) {
      if (moved) record_location(app_.tree_locations_mut(), kind, id, event.file_stem, event.relative_path);
      // The same record, but the file is dated anew: a guarded write
      // compares against the file as last read.
      if (const auto read_at = read_time(ws, event); read_at && stamp_of(tree, kind, id) != read_at)
        stamp(app_.tree_locations_mut(), kind, id, *read_at);
      return {};
    }
    // The derived lists read no research note.
    GraphChange change;
    if (kind == NoteKind::Person) change.persons.push_back(id);
    else if (kind == NoteKind::Source) change.sources.push_back(id);
    FamilyTree& changed = tree_mut_changing(app_, change);
    record_location(changed, kind, id, event.file_stem, event.relative_path);
    records_of<Record>(changed).insert_or_assign(id, std::move(record));
    if (const auto read_at = read_time(ws, event)) stamp(changed, kind, id, *read_at);
    else touch(changed, kind, id);
    app_.refresh_open_tabs();
    return {};
  }

  tk::Task apply_removed(const std::string& rel) {
    VaultWorkspace* ws = app_.workspace();
    // A place note is no person's, whatever its name.
    if (!ws || is_place_note_rel(rel)) return {};
    std::optional<NoteRecordRef> found = find_removed_note_record(*ws->tree, rel);
    if (!found) return {};
    // Another note of the id may win it now: the load's rule decides.
    if (ws->tree->duplicate_notes.contains(found->id)) return ask_full_reload();
    if (auto still = find_moved_note(*ws->tree, ws->vault_root, *found, listings_)) {
      // The stem of the file found, which may be the recorded one rather
      // than the id's: a full load keeps what is on disk.
      const std::string stem = stem_of_rel_path(*still).value_or(note_stem_from_id(found->id));
      if (location_changed(*ws->tree, found->kind, found->id, stem, *still)) {
        record_location(app_.tree_locations_mut(), found->kind, found->id, stem, *still);
      }
      return {};
    }
    if (found->kind == NoteKind::Source && source_is_named(*ws->tree, found->id)) {
      app_.forget_note_in_graph(found->kind, found->id);
      app_.refresh_open_tabs();
      return ask_full_reload();
    }
    std::optional<std::string> title;
    if (found->kind == NoteKind::Person)
      if (auto t = ws->tree->note_titles.find(found->id); t != ws->tree->note_titles.end()) title = t->second;
    const bool named_by_family =
        found->kind == NoteKind::Person && std::ranges::any_of(ws->tree->families, [&](const auto& entry) {
          const Family& f = entry.second;
          return f.partner1 == found->id || f.partner2 == found->id ||
                 std::ranges::find(f.children, found->id) != f.children.end();
        });
    std::optional<EditState> typed;
    std::string name;
    if (found->kind == NoteKind::Person) {
      typed = take_typed_form(*ws, found->id);
      if (auto p = ws->tree->persons.find(found->id); typed && p != ws->tree->persons.end())
        name = format_person_name_global(p->second);
    }
    const bool removed = app_.forget_note_in_graph(found->kind, found->id);
    if (typed) give_back_typed_form(app_, found->id, std::move(*typed), name);
    // The title is the person's bookkeeping too: a full load has none for it.
    if (found->kind == NoteKind::Person) app_.tree_mut().note_titles.erase(found->id);
    // Research notes that named the person by its title hold the title again
    // (or the id of another person of that title).
    if (title && retie_research_people(*ws->tree, *title, &found->id, nullptr)) {
      FamilyTree& changed = tree_mut_changing(app_, GraphChange{});
      retie_research_people(changed, *title, &found->id, &changed);
    }
    if (named_by_family) {
      app_.refresh_open_tabs();
      return ask_full_reload();
    }
    if (removed) app_.refresh_open_tabs();
    return {};
  }

  // One request per batch: the read runs after the whole batch and sees all
  // of it.
  tk::Task ask_full_reload() {
    if (reload_asked_) return {};
    reload_asked_ = true;
    app_.full_reload_pending = true;
    return app_.start_full_vault_reload().value_or(tk::Task{});
  }

  // A research note's links as the vault load resolves them: persons by
  // note title, found searches' sources by id or note stem.
  static void prepare_research_note(const FamilyTree& tree, ResearchNote& note) {
    const PersonTitleTable persons = person_title_table(tree);
    StemIndex source_stems;
    for (const auto& [id, source] : tree.sources) {
      auto [slot, inserted] = source_stems.try_emplace(note_title_of_id(tree, NoteKind::Source, id), id);
      if (!inserted && id < slot->second) slot->second = id;
    }
    resolve_research_note_links(note, persons, tree.sources, source_stems);
  }

  template <class Record, class Tree>
  static auto& records_of(Tree& tree) {
    if constexpr (std::is_same_v<Record, Person>) return tree.persons;
    else if constexpr (std::is_same_v<Record, Source>) return tree.sources;
    else return tree.research_notes;
  }

  // When the file was read: the watcher's time, else the file's now. A
  // guarded write compares the file against this, never against the time
  // of the refresh, which no file carries.
  static std::optional<FileTime> read_time(const VaultWorkspace& ws, const WatchUpdated& event) {
    if (event.modified) return *event.modified;
    std::error_code ec;
    const FileTime now = fs::last_write_time(ws.vault_root / fs::path(event.relative_path), ec);
    if (ec) return std::nullopt;
    return now;
  }

  template <class Tree>
  static auto& stamps_of(Tree& tree, NoteKind kind) {
    if (kind == NoteKind::Person) return tree.person_mtimes;
    if (kind == NoteKind::Source) return tree.source_mtimes;
    return tree.research_mtimes;
  }

  static std::optional<FileTime> stamp_of(const FamilyTree& tree, NoteKind kind, const std::string& id) {
    const auto& stamps = stamps_of(tree, kind);
    const auto found = stamps.find(id);
    if (found == stamps.end()) return std::nullopt;
    return found->second;
  }

  static void stamp(FamilyTree& tree, NoteKind kind, const std::string& id, FileTime at) {
    stamps_of(tree, kind).insert_or_assign(id, at);
  }

  static void touch(FamilyTree& tree, NoteKind kind, const std::string& id) {
    if (kind == NoteKind::Person) touch_person_mtime(tree, id);
    else if (kind == NoteKind::Source) touch_source_mtime(tree, id);
    else touch_research_mtime(tree, id);
  }

  App& app_;
  NoteFolderListings listings_;
  bool reload_asked_ = false;
  bool places_changed_ = false;
  bool misnamed_person_ = false;
};

}  // namespace

std::vector<tk::Task> refresh_changed_notes(App& app, const std::vector<TreeEvent>& events) {
  BatchRefresh batch(app);
  std::vector<tk::Task> tasks;
  tasks.reserve(events.size());
  for (const TreeEvent& event : events) tasks.push_back(batch.apply(event));
  batch.finish();
  return tasks;
}

// --- The relation check ------------------------------------------------------

PersonTitleTable person_title_table(const FamilyTree& tree) {
  std::vector<const std::pair<const std::string, std::string>*> by_id;
  by_id.reserve(tree.note_titles.size());
  for (const auto& entry : tree.note_titles) by_id.push_back(&entry);
  std::ranges::sort(by_id, [](const auto* a, const auto* b) { return a->first < b->first; });
  PersonTitleTable table;
  table.reserve(by_id.size());
  for (const auto* entry : by_id) table.try_emplace(entry->second, entry->first);
  return table;
}

RelationSnapshot graph_relation_snapshot(const FamilyTree& tree, const std::string& id) {
  RelationSnapshot out;
  auto it = tree.persons.find(id);
  if (it == tree.persons.end()) return out;
  const Person& person = it->second;
  for (const std::string& family_id : person.families_as_child) {
    auto f = tree.families.find(family_id);
    if (f == tree.families.end()) continue;
    const Family& family = f->second;
    IdGroup parents;
    if (family.partner1) parents.push_back(*family.partner1);
    if (family.partner2) parents.push_back(*family.partner2);
    if (parents.empty()) continue;
    switch (family.child_kind(id)) {
      case ChildKind::Adopted: out.adoptive_parents.push_back(std::move(parents)); break;
      case ChildKind::Step: out.step_parents.push_back(std::move(parents)); break;
      case ChildKind::Foster: out.foster_parents.push_back(std::move(parents)); break;
      case ChildKind::Birth: out.parents.push_back(std::move(parents)); break;
    }
  }
  for (const std::string& family_id : person.families_as_spouse) {
    auto f = tree.families.find(family_id);
    if (f == tree.families.end()) continue;
    const Family& family = f->second;
    std::optional<std::string> spouse = family_other_partner(family, id);
    if (spouse && !tree.persons.contains(*spouse)) spouse.reset();
    const bool carries = family.union_kind || !family.events.empty() || !family.sources.empty() ||
                         family.notes || !family.media.empty() || !family.custom_fields.empty();
    if (!spouse && !carries) continue;
    ResolvedUnion entry;
    entry.spouse = spouse.value_or(std::string{});
    entry.union_kind = family.union_kind;
    entry.union_id = family.union_id;
    entry.events = family.events;
    entry.sources = family.sources;
    entry.notes = family.notes;
    entry.media = family.media;
    entry.custom_fields = family.custom_fields;
    out.marriages.push_back(std::move(entry));
  }
  out.parent_unions = union_id_texts(tree, person.families_as_child);
  for (const std::string& text : person.unresolved_links().parent_unions)
    if (std::ranges::find(out.parent_unions, text) == out.parent_unions.end()) out.parent_unions.push_back(text);
  for (const Family* family : described_partnerless_parent_unions(person, tree.families)) {
    ResolvedUnion entry;
    entry.union_kind = family->union_kind;
    entry.union_id = family->union_id;
    entry.events = family->events;
    entry.sources = family->sources;
    entry.notes = family->notes;
    entry.media = family->media;
    entry.custom_fields = family->custom_fields;
    out.parent_union_details.push_back(std::move(entry));
    out.parent_union_kinds.push_back(family->child_kind(id));
  }
  out.unresolved = person.unresolved_links();
  out.normalise();
  return out;
}

bool person_note_needs_full_reload(const FamilyTree& tree, const fs::path& root, const std::string& id,
                                   std::string_view rel_path, std::string_view stem) {
  // The watcher's reading keeps no raw relation entries: the note is read again.
  auto parsed = parse_person_note_file(root / fs::path(std::string(rel_path)));
  if (parsed) {
    if (auto* note = std::get_if<std::unique_ptr<ParsedPersonNote>>(&*parsed)) {
      RelationSnapshot written = relation_snapshot_from_links(std::move((*note)->links), person_title_table(tree));
      written.normalise();
      if (!(written == graph_relation_snapshot(tree, id))) return true;
    }
  }
  // A note that is new, or now bears this name, may satisfy a link that
  // found nobody when the vault was read.
  static constexpr std::string_view kParentKeys[] = {"parents", "adoptive_parents", "step_parents",
                                                     "foster_parents"};
  for (const auto& [pid, person] : tree.persons) {
    const UnresolvedLinks& links = person.unresolved_links();
    for (std::string_view key : kParentKeys)
      if (links_target_stem(stem, unresolved_parents_of_kind(links, key))) return true;
    for (const UnresolvedUnion& u : links.marriages)
      if (parse_wikilink(u.spouse).target == stem) return true;
  }
  return false;
}

// --- Finding the record of a removed note -----------------------------------

std::optional<NoteRecordRef> find_removed_note_record(const FamilyTree& tree, std::string_view rel_path) {
  for (const auto& [id, path] : tree.note_paths) {
    if (path != rel_path) continue;
    if (tree.persons.contains(id)) return NoteRecordRef{NoteKind::Person, id};
    if (tree.sources.contains(id)) return NoteRecordRef{NoteKind::Source, id};
    if (tree.research_notes.contains(id)) return NoteRecordRef{NoteKind::Research, id};
    // A path of a record that is gone: no folder rule second-guesses it.
    return std::nullopt;
  }
  const std::optional<std::string> stem = stem_of_rel_path(rel_path);
  if (!stem) return std::nullopt;
  const std::string_view first = first_component(rel_path);
  if (first == kSourcesFolder || first == kResearchFolder) {
    const NoteKind kind = first == kSourcesFolder ? NoteKind::Source : NoteKind::Research;
    if (auto id = note_id_for_stem(tree, kind, *stem)) return NoteRecordRef{kind, std::move(*id)};
    return std::nullopt;
  }
  for (const auto& [id, person] : tree.persons)
    if (person_note_rel_path(tree, id) == rel_path) return NoteRecordRef{NoteKind::Person, id};
  // A person note not named after its id has no recorded path, only its
  // title: the note of that title is the one (the smallest id of several).
  std::optional<std::string> titled;
  for (const auto& [id, title] : tree.note_titles)
    if (title == *stem && title != note_stem_from_id(id) && tree.persons.contains(id) && (!titled || id < *titled))
      titled = id;
  if (titled) return NoteRecordRef{NoteKind::Person, std::move(*titled)};
  return std::nullopt;
}

const std::vector<fs::path>& NoteFolderListings::files(const fs::path& folder) {
  auto [it, inserted] = listed_.try_emplace(folder);
  if (inserted) {
    // A folder that cannot be listed gives what was listed before the failure.
    (void)collect_markdown_files(folder, it->second, WalkMode::NestedLenient);
    std::ranges::sort(it->second, path_order_less);
  }
  return it->second;
}

std::optional<std::string> find_moved_note(const FamilyTree& tree, const fs::path& root, const NoteRecordRef& record,
                                           NoteFolderListings& listings) {
  // The id's own name, and the name the tree recorded for the note.
  std::vector<std::string> expected{note_stem_from_id(record.id) + ".md"};
  const auto& names = record.kind == NoteKind::Person   ? tree.note_titles
                      : record.kind == NoteKind::Source ? tree.source_stems
                                                        : tree.research_stems;
  if (auto it = names.find(record.id); it != names.end()) expected.push_back(it->second + ".md");
  for (const fs::path& file : listings.files(kind_search_folder(root, record.kind))) {
    const std::string name = path_component_text(file.filename());
    if (std::ranges::find(expected, name) == expected.end()) continue;
    auto read = read_changed_note(file);
    if (!read || !*read) continue;
    const auto& held = (*read)->record;
    const bool holds = std::visit(
        [&](const auto& r) {
          using R = std::decay_t<decltype(r)>;
          const NoteKind kind = std::is_same_v<R, Person>   ? NoteKind::Person
                                : std::is_same_v<R, Source> ? NoteKind::Source
                                                            : NoteKind::Research;
          return kind == record.kind && r.id == record.id;
        },
        held);
    if (!holds) continue;
    if (auto rel = vault_relative_slash_path(root, file)) return rel;
  }
  return std::nullopt;
}

}  // namespace corvane::ui
