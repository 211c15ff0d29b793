/*
 * Edits the vault's own event, attribute and relation kinds and source categories, and carries a
 * renamed term through the graph, the open forms, the dictionary file and the notes. Small edits
 * change the list in memory and write the file at once, after a look whether it changed outside. A
 * rename goes from draft to confirmation, then changes memory and leaves the notes to a worker
 * job. The job answers with a message: success gives a status line, failure reads unwritten notes
 * back and may restore the dictionary from the bytes kept before and after.
 */
#include "gui/handlers/vocabulary.hpp"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>

#include "edit/note_writes.hpp"
#include "logging.hpp"
#include "gui/app/profile.hpp"
#include "gui/app/settings_msg.hpp"
#include "gui/background/spawn.hpp"
#include "gui/background/vocab_rename_job.hpp"
#include "gui/handlers/settings.hpp"
#include "gui/handlers/settings_files.hpp"
#include "gui/state/graph_changes.hpp"
#include "gui/vault_ops/handler_helpers.hpp"
#include "gui/vault_ops/save_results.hpp"
#include "i18n/locale.hpp"
#include "i18n/relation_kinds.hpp"
#include "i18n/text_args.hpp"
#include "model/kind_labels.hpp"
#include "notes/note_paths.hpp"
#include "notes/relations.hpp"
#include "notes/title.hpp"
#include "notes/titles.hpp"
#include "notes/writer.hpp"
#include "text.hpp"
#include "vault/settings_file.hpp"
#include "vocab.hpp"

namespace corvane::ui {

namespace {

constexpr const char* kVocabularyLog = "corvane_ui::gui::handlers::vocabulary";

// Without a profile the list is empty, so comparisons with built-in relations find nothing and the
// vault's own kinds stand alone.
std::vector<RelationKindEntry> builtin_relation_kinds(const App& app) {
  return app.profile ? app.profile->relation_kinds() : std::vector<RelationKindEntry>{};
}

// Serves the different entry types through their `name`. The comparison is exact, so "Guild" and
// "guild" are two terms.
template <class Entry>
bool has_entry(const std::vector<Entry>& entries, std::string_view name) {
  return std::any_of(entries.begin(), entries.end(), [&](const Entry& e) { return e.name == name; });
}

bool in_list(const std::vector<std::string>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// A term that no record uses has no key and counts as 0.
std::uint64_t count_of(const std::map<std::string, std::size_t>& counts, std::string_view name) {
  auto at = counts.find(std::string(name));
  return at == counts.end() ? 0 : at->second;
}

// The uses of a term in the list: the exact key, or for relations every
// written form equal to it ignoring ASCII case.
std::uint64_t term_uses(const VaultWorkspace& ws, VocabList list, std::string_view name) {
  const VaultTermIndex& usage = ws.term_index;
  switch (list) {
    case VocabList::Events: return count_of(usage.custom_event_counts, name);
    case VocabList::Attrs: return count_of(usage.custom_attribute_counts, name);
    case VocabList::Categories: return count_of(usage.source_category_counts, name);
    case VocabList::Relations: break;
  }
  // Relations are counted under the spelling found in the notes, so one term can have several
  // keys: "Friend" with 3 and "friend" with 2 give 5 uses.
  std::uint64_t n = 0;
  for (const auto& [kind, count] : usage.relation_kind_counts)
    if (text::ascii_equal_ignoring_case(kind, name)) n += count;
  return n;
}

// Compares exactly for relations too, unlike the count of uses above, which ignores ASCII case.
bool list_has_term(const Vocabulary& v, VocabList list, std::string_view name) {
  switch (list) {
    case VocabList::Events: return has_entry(v.event_kind, name);
    case VocabList::Attrs: return has_entry(v.attribute_kind, name);
    case VocabList::Relations: return has_entry(v.relation_kind, name);
    case VocabList::Categories: break;
  }
  return has_entry(v.source_category, name);
}

// The built-in relation kind a new term names: its name in any ASCII case,
// or its label in the current language exactly.
std::optional<std::string> builtin_relation_target(const App& app, std::string_view name) {
  for (const RelationKindEntry& kind : builtin_relation_kinds(app)) {
    // Both matches return the kind's stored name and not its label, so what is written does not
    // depend on the interface language.
    if (text::ascii_equal_ignoring_case(kind.name, name)) return kind.name;
    if (kind.key && lookup_text(*kind.key) == name) return kind.name;
  }
  return std::nullopt;
}

// Also puts the placement back to Same, so a choice made in an abandoned row does not carry over
// to the next one.
void close_add_row(VocabularyEditorState& editor) {
  editor.vocab_add_open = false;
  editor.vocab_add_name.clear();
  editor.vocab_add_placement = RelationPlacement::Same;
}

void switch_tab(VocabularyEditorState& editor, VocabList list) {
  // A half-filled add row belongs to the list it was opened in, so moving to another list drops
  // it; choosing the current tab again keeps its text.
  if (list != editor.vocab_tab) close_add_row(editor);
  editor.vocab_tab = list;
}

void show_status(App& app, std::string text) { app.set_status(StatusLine::ordinary(std::move(text))); }

void remove_term(App& app, VocabList list, const std::string& name) {
  VaultWorkspace* ws = app.workspace();
  if (!ws) return;
  // If the file changed outside, this call has loaded it and the removal is given up, so the user
  // sees the new list before deciding again.
  if (reread_vocab_if_changed(app)) return;
  Vocabulary& v = ws->vocabulary;
  bool removed = false;
  switch (list) {
    case VocabList::Events: removed = remove_name_entries(v.event_kind, name); break;
    case VocabList::Attrs: removed = remove_name_entries(v.attribute_kind, name); break;
    case VocabList::Relations: removed = remove_relation_entries(v.relation_kind, name); break;
    case VocabList::Categories: removed = remove_name_entries(v.source_category, name); break;
  }
  // Nothing matched, so neither the status line nor the file is touched.
  if (!removed) return;
  show_status(app, lookup_text_with_args("vocab.removed", {{"name", name}}));
  save_vocab_toml(app);
}

void set_placement(App& app, const std::string& name, RelationPlacement placement) {
  VaultWorkspace* ws = app.workspace();
  if (!ws) return;
  auto& entries = ws->vocabulary.relation_kind;
  auto at = std::find_if(entries.begin(), entries.end(), [&](const RelationEntry& e) { return e.name == name; });
  // An unknown name or the placement it already has ends here, before the file is looked at;
  // picking the present value writes nothing.
  if (at == entries.end() || at->placement == placement) return;
  if (reread_vocab_if_changed(app)) return;
  at = std::find_if(entries.begin(), entries.end(), [&](const RelationEntry& e) { return e.name == name; });
  if (at == entries.end()) return;
  at->placement = placement;
  save_vocab_toml(app);
  // Unlike adding or removing a term, a changed placement also rebuilds the open tabs.
  app.refresh_open_tabs();
}

tk::Task save_rename(App& app) {
  VocabularyEditorState& editor = app.vocabulary_editor;
  if (!editor.vocab_rename) return {};
  const std::string wanted(text::trim(editor.vocab_rename->new_));
  // Compared after trimming: "Guild " typed over "Guild" is no rename, and a blank name closes the
  // draft without a question.
  if (wanted.empty() || wanted == editor.vocab_rename->old) {
    editor.vocab_rename.reset();
    return {};
  }
  VaultWorkspace* ws = app.workspace();
  if (!ws) return {};
  const VocabRenameDraft& draft = *editor.vocab_rename;
  // The figure for the question comes from the term index; the rename itself searches the records
  // again.
  const std::uint64_t n = term_uses(*ws, draft.list, draft.old);
  // The new name already stands for something, built-in or the vault's own. The question says so
  // because the two terms cannot be told apart afterwards: renaming back would take the uses of
  // both.
  const bool merge = is_builtin_kind(app, draft.list, wanted) || list_has_term(ws->vocabulary, draft.list, wanted);
  const std::string uses = fmt::format("{}", n);
  std::string body = merge ? lookup_plural_text("vocab.rename_confirm_merge", n, {{"n", uses}})
                           : lookup_text_with_args("vocab.rename_confirm",
                                                   {{"uses", lookup_plural_text("map.used_by", n, {{"n", uses}})}});
  std::string title = lookup_text_with_args("vocab.rename_title", {{"old", draft.old}, {"new", wanted}});
  // The vault's root travels in the message, because the answer comes later and another vault may
  // be open by then. The draft stays open while the question is shown.
  return app.open_confirm_overlay(std::move(title), std::move(body),
                                  Message(m::VocabRenameConfirmed{draft.list, draft.old, wanted, ws->vault_root}));
}

tk::Task confirm_rename(App& app, const m::VocabRenameConfirmed& m) {
  // Dropped first, so the draft is gone whichever way the checks below end.
  app.vocabulary_editor.vocab_rename.reset();
  VaultWorkspace* ws = app.workspace();
  // The answer may arrive after the vault or the list has changed, so both are tested again. Roots
  // are compared in normal form: "/a/./b" equals "/a/b".
  const bool applies = ws && ws->vault_root.lexically_normal() == m.vault.lexically_normal() &&
                       list_has_term(ws->vocabulary, m.list, m.old);
  if (!applies) {
    show_status(app, lookup_text("vocab.rename_stale"));
    return {};
  }
  // Its notes would race the other writer's.
  if (!check_vault_idle(app)) return {};
  // The confirmation was given for the older list, so a file changed outside is loaded and the
  // rename is not carried out.
  if (reread_vocab_if_changed(app)) return {};
  if (!list_has_term(ws->vocabulary, m.list, m.old)) {
    show_status(app, lookup_text("vocab.rename_stale"));
    return {};
  }
  return rename_vocab_term_everywhere(app, m.list, m.old, m.new_);
}

// --- The rename in memory ------------------------------------------------------

struct RenameTarget {
  // At most one of the three is set, chosen by the list being renamed. With none set the new name
  // is the vault's own term, which is the case for categories throughout.
  std::optional<EventKind> event;
  std::optional<AttributeKind> attribute;
  std::optional<std::string> relation;
  // When true, the old term leaves the dictionary instead of being renamed there.
  bool any() const { return event || attribute || relation; }
};

// Worked out once and handed to the graph, the forms and the dictionary, so that the three agree
// on whether the term has become a built-in kind.
RenameTarget rename_target(const App& app, VocabList list, std::string_view new_) {
  RenameTarget t;
  switch (list) {
    case VocabList::Events: t.event = find_event_kind_by_label(new_); break;
    case VocabList::Attrs: t.attribute = find_attribute_kind_by_label(new_); break;
    case VocabList::Relations: t.relation = builtin_relation_target(app, new_); break;
    case VocabList::Categories: break;
  }
  return t;
}

bool rename_event(Event& e, const std::string& old, const std::string& new_, const RenameTarget& t) {
  // An own kind is stored as Other plus a text, so both are tested; an event of a built-in kind is
  // left alone whatever its text says.
  if (e.kind != EventKind::Other || !e.event_type || *e.event_type != old) return false;
  if (t.event) {
    // The kind now says everything, so the text is removed: Other with "Guild" becomes the
    // built-in kind with no text. Otherwise the event stays Other and only the text changes.
    e.kind = *t.event;
    e.event_type.reset();
  } else {
    e.event_type = new_;
  }
  return true;
}

// The records rename_in_graph changes, found before it changes them.
GraphChange rename_graph_change(const FamilyTree& tree, VocabList list, const std::string& old) {
  // The conditions here must stay the same as those in rename_in_graph; a record matched only
  // there would change without being named in the change set.
  GraphChange change;
  const auto renamed = [&](const Event& e) {
    return e.kind == EventKind::Other && e.event_type && *e.event_type == old;
  };
  switch (list) {
    case VocabList::Events:
      for (const auto& [id, person] : tree.persons)
        if (std::ranges::any_of(person.events, renamed)) change.persons.push_back(id);
      // Families are named by their own ids here, whereas rename_in_graph returns the partners,
      // whose notes have to be written.
      for (const auto& [id, family] : tree.families)
        if (std::ranges::any_of(family.events, renamed)) change.families.push_back(id);
      break;
    case VocabList::Attrs:
      for (const auto& [id, person] : tree.persons)
        if (std::ranges::any_of(person.attributes, [&](const Attribute& a) {
              return a.kind == AttributeKind::Other && a.attribute_type && *a.attribute_type == old;
            }))
          change.persons.push_back(id);
      break;
    case VocabList::Relations:
      for (const auto& [id, person] : tree.persons)
        if (std::ranges::any_of(person.relations,
                                [&](const Relation& r) { return text::ascii_equal_ignoring_case(r.kind, old); }))
          change.persons.push_back(id);
      break;
    case VocabList::Categories:
      for (const auto& [id, source] : tree.sources)
        if (source.category && *source.category == old) change.sources.push_back(id);
      break;
  }
  return change;
}

// Changes the graph; the ids of the persons and sources whose notes change.
std::pair<std::vector<std::string>, std::vector<std::string>> rename_in_graph(FamilyTree& tree, VocabList list,
                                                                              const std::string& old,
                                                                              const std::string& new_,
                                                                              const RenameTarget& t) {
  std::vector<std::string> persons, sources;
  switch (list) {
    case VocabList::Events:
      for (auto& [id, person] : tree.persons) {
        bool changed = false;
        // Uses |= so that the call is made for each event. A short-circuiting || would stop after
        // the first hit and leave a second event of the same person under the old name.
        for (Event& e : person.events) changed |= rename_event(e, old, new_, t);
        if (changed) persons.push_back(id);
      }
      for (auto& [id, family] : tree.families) {
        bool changed = false;
        for (Event& e : family.events) changed |= rename_event(e, old, new_, t);
        // Partners are collected only for a family that really changed; a family without partners
        // changes in the graph but leads to no note.
        if (!changed) continue;
        // Unions are stored in their partners' notes.
        if (family.partner1) persons.push_back(*family.partner1);
        if (family.partner2) persons.push_back(*family.partner2);
      }
      break;
    case VocabList::Attrs:
      for (auto& [id, person] : tree.persons) {
        bool changed = false;
        for (Attribute& a : person.attributes) {
          if (a.kind != AttributeKind::Other || !a.attribute_type || *a.attribute_type != old) continue;
          // The same rule as for events: a built-in target replaces the kind and clears the text,
          // an own term keeps Other and takes the new text.
          if (t.attribute) {
            a.kind = *t.attribute;
            a.attribute_type.reset();
          } else {
            a.attribute_type = new_;
          }
          changed = true;
        }
        if (changed) persons.push_back(id);
      }
      break;
    case VocabList::Relations:
      for (auto& [id, person] : tree.persons) {
        bool changed = false;
        for (Relation& r : person.relations) {
          if (!text::ascii_equal_ignoring_case(r.kind, old)) continue;
          // Different spellings end up alike: "Friend" and "FRIEND" both take the built-in's
          // stored name, or the new name as typed.
          r.kind = t.relation ? *t.relation : new_;
          changed = true;
        }
        if (changed) persons.push_back(id);
      }
      break;
    case VocabList::Categories:
      for (auto& [id, source] : tree.sources) {
        if (!source.category || *source.category != old) continue;
        source.category = new_;
        sources.push_back(id);
      }
      std::sort(sources.begin(), sources.end());
      break;
  }
  // A person can be collected twice, through their own events and through a union. Sorting brings
  // equal ids together, since unique removes only neighbours: p2, p1, p2 becomes p1, p2, and each
  // note is written once.
  std::sort(persons.begin(), persons.end());
  persons.erase(std::unique(persons.begin(), persons.end()), persons.end());
  return {std::move(persons), std::move(sources)};
}

// Citations without a new category are left alone; the comparison is exact.
void rename_in_citations(std::vector<SourceCitation>& citations, const std::string& old, const std::string& new_) {
  for (SourceCitation& c : citations)
    if (c.new_category && *c.new_category == old) c.new_category = new_;
}

void rename_in_drafts(App& app, VocabList list, const std::string& old, const std::string& new_, const RenameTarget& t) {
  // Needs an open workspace, which its caller, the mass rename, has at hand.
  VaultWorkspace& ws = *app.workspace();
  // Form rows hold the type as plain text, where empty means none, so the built-in case clears it
  // instead of resetting an optional.
  auto event_row = [&](EventRow& row) {
    if (row.kind != EventKind::Other || row.event_type != old) return;
    if (t.event) {
      row.kind = *t.event;
      row.event_type.clear();
    } else {
      row.event_type = new_;
    }
  };
  // Open forms hold their own copies of the values. A form left with the old term would bring it
  // back into the note when saved.
  for (auto& [id, edit] : ws.edit_states) {
    PersonDraft& d = edit.draft;
    switch (list) {
      case VocabList::Events:
        for (EventRow& row : d.event_rows) event_row(row);
        for (UnionDraft& u : d.unions)
          for (EventRow& row : u.event_rows) event_row(row);
        break;
      case VocabList::Attrs:
        for (AttributeRow& row : d.attribute_rows) {
          if (row.kind != AttributeKind::Other || row.attribute_type != old) continue;
          if (t.attribute) {
            row.kind = *t.attribute;
            row.attribute_type.clear();
          } else {
            row.attribute_type = new_;
          }
        }
        break;
      case VocabList::Relations:
        // The form holds a built-in relation as its label, while the graph holds the stored name;
        // the same rename therefore writes different texts in the two places.
        for (RelationRow& row : d.relation_rows)
          if (text::ascii_equal_ignoring_case(row.kind, old)) row.kind = t.relation ? relation_kind_label(*t.relation) : new_;
        break;
      case VocabList::Categories:
        rename_in_citations(d.citations, old, new_);
        rename_in_citations(d.birth_citations, old, new_);
        rename_in_citations(d.death_citations, old, new_);
        for (EventRow& row : d.event_rows) rename_in_citations(row.citations, old, new_);
        for (AttributeRow& row : d.attribute_rows) rename_in_citations(row.citations, old, new_);
        break;
    }
  }
  if (list != VocabList::Categories) return;
  // The stored note takes the new name as well: so does the form's
  // baseline, and the rename counts as no change of the user's own.
  for (std::optional<SourceEditorFields>* form : {&ws.sources.draft, &ws.sources.pristine_draft})
    if (*form && (*form)->category == old) (*form)->category = new_;
}

void rename_in_vocabulary(Vocabulary& v, VocabList list, const std::string& old, const std::string& new_, bool to_builtin) {
  // A built-in kind needs no entry of the vault's own, so the old entry is removed rather than
  // renamed. Categories pay no heed to the flag, which is not set for them because they have no
  // built-in target.
  switch (list) {
    case VocabList::Events:
      to_builtin ? (void)remove_name_entries(v.event_kind, old) : rename_name_entry(v.event_kind, old, new_);
      break;
    case VocabList::Attrs:
      to_builtin ? (void)remove_name_entries(v.attribute_kind, old) : rename_name_entry(v.attribute_kind, old, new_);
      break;
    case VocabList::Relations:
      to_builtin ? (void)remove_relation_entries(v.relation_kind, old) : rename_relation_entry(v.relation_kind, old, new_);
      break;
    case VocabList::Categories: rename_name_entry(v.source_category, old, new_); break;
  }
}

// What a rename was to write, by note path, and the dictionary's bytes
// before and after it: what its failure puts back.
struct RenameWrites {
  // Path and id are kept together because the job reports failures by path, while records are read
  // back by id.
  std::vector<std::pair<std::string, std::string>> persons, sources;  // path, id
  // An absent value stands for no file: going back to it means deleting the dictionary, not
  // writing an empty one.
  SettingsFileBytes before, written;
  std::filesystem::path vault;
};

// `failures` names notes by path: the ids of those notes among `notes`.
Texts unwritten_ids(const std::vector<std::pair<std::string, std::string>>& notes, const TextPairs& failures) {
  // Keeps the order of `notes`. A failure whose path matches no note, such as one naming the
  // dictionary itself, adds no id.
  Texts ids;
  for (const auto& [path, id] : notes)
    if (std::ranges::any_of(failures, [&](const TextPair& f) { return f.first == path; })) ids.push_back(id);
  return ids;
}

Message rename_failed_message(const RenameWrites& writes, TextPairs failures, bool untouched) {
  // The ids are looked up before the failures are moved into the message below.
  Texts persons = unwritten_ids(writes.persons, failures), sources = unwritten_ids(writes.sources, failures);
  return Message(m::VocabRenameFailed{std::move(failures), std::move(persons), std::move(sources), untouched,
                                      writes.before, writes.written, writes.vault});
}

Message vocab_renamed_message(const std::string& old, const std::string& new_, const RenameWrites& writes,
                              VocabRenameOutcome done) {
  // One failure makes the whole rename a failed one. A git warning then goes to the log, while on
  // success it travels with the message to the status line.
  if (!done.failures.empty()) {
    if (done.git_warning)
      LOG_WARN(kVocabularyLog, "mass rename auto-commit did not complete: {}", *done.git_warning);
    TextPairs failures;
    for (NoteWriteFailure& f : done.failures) failures.emplace_back(std::move(f.label), std::move(f.message));
    return rename_failed_message(writes, std::move(failures), done.notes_untouched);
  }
  return Message(m::VocabRenamed{old, new_, std::move(done.git_warning)});
}

// After a rename no note took: the dictionary as it was before it, file and
// memory, unless it changed since (outside: that file is read; here: that
// change holds).
void put_back_dictionary(App& app, const SettingsFileBytes& before, const SettingsFileBytes& written) {
  // Byte comparison tells three cases apart. File already back at `before`: only load it. Memory
  // and file still at `written`: put `before` back, then load. Anything else is a later change,
  // which is kept. Needs an open workspace.
  VaultWorkspace* ws = app.workspace();
  // The job's pass put the file back already: read as it is, no outside change.
  const bool put_back = ws->vocab_bytes == written && before != written &&
                        !settings_file_changed(ws->vault_root / kVocabFileName, before);
  if (!put_back && reread_vocab_if_changed(app)) return;
  // Memory matches neither side of this rename, so the dictionary was saved again since then;
  // restoring the old bytes would lose that edit.
  if (ws->vocab_bytes != written && ws->vocab_bytes != before) return;
  const std::filesystem::path file = ws->vault_root / kVocabFileName;
  if (!put_back && ws->vocab_bytes != before) {
    if (before) {
      if (auto error = write_vault_settings_file(app, file, *before, ws->vocab_bytes, vocab_canonical_text)) {
        app.set_status(status_line_error(lookup_text_with_args("vocab.write_failed", {{"err", *error}})));
        return;
      }
    } else {
      // There was no dictionary before the rename. Removing a file that is already gone is not an
      // error, so the early return below means the file could not be deleted, and memory then
      // keeps its present state.
      std::error_code gone;
      std::filesystem::remove(file, gone);
      if (gone) return;
    }
  }
  // Loaded from disk instead of being rebuilt from `before`, so the list, the kept bytes and the
  // file agree and the next look for outside changes starts from the right content.
  LoadedVocabulary loaded = load_vocab_toml_with_bytes(ws->vault_root);
  ws->vocabulary = std::move(loaded.vocabulary);
  ws->vocab_bytes = std::move(loaded.bytes);
  set_relation_kinds(builtin_relation_kinds(app), ws->vocabulary.relation_kind);
  app.refresh_open_tabs();
}

// The graph took the new name before the job ran: the notes it did not
// write are read back, so each record says what its note says.
tk::Task rename_failed(App& app, const m::VocabRenameFailed& m) {
  std::vector<tk::Task> tasks;
  // Another vault may be open when the job ends, and ids of the old one must not be applied to it.
  // The failures are reported all the same.
  if (const VaultWorkspace* ws = app.workspace(); ws && same_vault_root(ws->vault_root, m.vault)) {
    // Only when no note took the new name. Once some notes have it, the dictionary keeps the new
    // term, because those notes use it.
    if (m.undo) put_back_dictionary(app, m.before, m.written);
    tasks.push_back(reread_unwritten_notes(app, m.persons));
    for (const std::string& id : m.sources) tasks.push_back(reread_unwritten_note(app, NoteKind::Source, id));
  }
  report_note_write_failures(app, m.failures);
  // Dropping the none tasks first means that a failure with nothing to read back returns a none
  // task and not a batch of nothing.
  std::erase_if(tasks, [](const tk::Task& t) { return t.is_none(); });
  if (tasks.empty()) return {};
  return tk::Task::batch(std::move(tasks));
}

}  // namespace

bool is_builtin_kind(const App& app, VocabList list, std::string_view name) {
  const VaultWorkspace* ws = app.workspace();
  switch (list) {
    case VocabList::Events:
      // The vault's own events come before built-in labels: a name listed in the dictionary, or
      // merely in use in the notes, counts as own even if it equals a label. Attributes follow the
      // same rule.
      if (ws && (has_entry(ws->vocabulary.event_kind, name) || in_list(ws->term_index.custom_event_types, name)))
        return false;
      return find_event_kind_by_label(name).has_value();
    case VocabList::Attrs:
      if (ws && (has_entry(ws->vocabulary.attribute_kind, name) || in_list(ws->term_index.custom_attribute_types, name)))
        return false;
      return find_attribute_kind_by_label(name).has_value();
    case VocabList::Relations: {
      // Relations have no such precedence. The trimmed name is compared with stored names ignoring
      // ASCII case and with labels in lower case, so " Friend " matches a built-in "friend".
      const std::string_view trimmed = text::trim(name);
      const std::string lower = text::to_lower(trimmed);
      for (const RelationKindEntry& kind : builtin_relation_kinds(app)) {
        if (text::ascii_equal_ignoring_case(kind.name, trimmed)) return true;
        if (kind.key && text::to_lower(lookup_text(*kind.key)) == lower) return true;
      }
      return false;
    }
    case VocabList::Categories: break;
  }
  return false;
}

void add_vocab_term(App& app, VocabList list, std::string_view name, RelationPlacement placement) {
  const std::string trimmed(text::trim(name));
  // Tested first because this refusal is the one that is explained to the user; a blank name, a
  // missing vault and a term already listed end without a word.
  if (is_builtin_kind(app, list, name)) {
    show_status(app, lookup_text_with_args("vocab.is_builtin", {{"name", trimmed}}));
    return;
  }
  VaultWorkspace* ws = app.workspace();
  if (!ws || trimmed.empty()) return;
  // A known term ends here, so adding it again neither rereads nor writes the file.
  if (list_has_term(ws->vocabulary, list, trimmed)) return;
  // A file changed outside is loaded and this addition is dropped; the two are not merged.
  if (reread_vocab_if_changed(app)) return;
  Vocabulary& v = ws->vocabulary;
  if (list_has_term(v, list, trimmed)) return;
  switch (list) {
    case VocabList::Events: v.event_kind.push_back({trimmed}); break;
    case VocabList::Attrs: v.attribute_kind.push_back({trimmed}); break;
    // Relations alone carry a placement; for the other lists the argument has no effect.
    case VocabList::Relations: v.relation_kind.push_back({trimmed, placement}); break;
    case VocabList::Categories: v.source_category.push_back({trimmed}); break;
  }
  save_vocab_toml(app);
}

void save_vocab_toml(App& app) {
  VaultWorkspace* ws = app.workspace();
  if (!ws) return;
  // Takes effect before the write, so after a failed write the session still works with the new
  // kinds and the status line shows the error.
  set_relation_kinds(builtin_relation_kinds(app), ws->vocabulary.relation_kind);
  if (auto error = write_vault_settings_file(app, ws->vault_root / kVocabFileName, vocab_toml_text(ws->vocabulary),
                                             ws->vocab_bytes, vocab_canonical_text))
    app.set_status(status_line_error(lookup_text_with_args("vocab.write_failed", {{"err", *error}})));
}

// True tells the caller to give up its change: the list has been replaced, so terms, positions and
// iterators found before the call no longer hold. False means that nothing was touched, also when
// no vault is open.
bool reread_vocab_if_changed(App& app) {
  VaultWorkspace* ws = app.workspace();
  if (!ws) return false;
  if (!settings_file_changed(ws->vault_root / kVocabFileName, ws->vocab_bytes)) return false;
  LoadedVocabulary loaded = load_vocab_toml_with_bytes(ws->vault_root);
  ws->vocabulary = std::move(loaded.vocabulary);
  // List and bytes come from the same load. Bytes from another moment would make the next look
  // report a change that is none, or overlook a real one.
  ws->vocab_bytes = std::move(loaded.bytes);
  set_relation_kinds(builtin_relation_kinds(app), ws->vocabulary.relation_kind);
  app.refresh_open_tabs();
  report_settings_file_changed(app, kVocabFileName);
  return true;
}

// The order is fixed: find the records, begin the pass, change memory, prepare the notes, save the
// dictionary, start the job. A refusal up to the pass leaves everything as it was; after that,
// memory is ahead of the notes until the job answers.
tk::Task rename_vocab_term_everywhere(App& app, VocabList list, const std::string& old, const std::string& new_) {
  RootOrTask root_or_task = vault_root_unless_migration_pending(app);
  // With a migration pending there is a task instead of a root, and that task is the whole answer.
  if (auto* task = std::get_if<tk::Task>(&root_or_task)) return std::move(*task);
  const std::filesystem::path root = std::get<std::filesystem::path>(root_or_task);
  VaultWorkspace& ws = *app.workspace();
  const RenameTarget target = rename_target(app, list, new_);

  const GraphChange change = rename_graph_change(*ws.tree, list, old);
  // The pass begins before anything takes the new name (the graph, the open
  // forms, the dictionary): a pass of another process begun since the look
  // for one refuses it here, with nothing to put back.
  std::optional<JournaledPass> pass;
  // A term that no record uses needs no pass, as only the forms and the dictionary change. A
  // family without partners does begin one, but it is closed again below because it leads to no
  // note.
  if (!change.persons.empty() || !change.families.empty() || !change.sources.empty()) {
    auto begun = begin_vocab_rename_pass(root);
    if (!begun) {
      // A busy pass is reported by the helper; for other errors the reason is shown here.
      if (!refuse_if_pass_busy(app, begun.error()))
        show_error(app, lookup_text_with_args("vocab.write_failed", {{"err", begun.error().message}}));
      return {};
    }
    pass.emplace(std::move(*begun));
  }
  // One fresh data revision; running jobs keep the graph they hold.
  FamilyTree& tree = tree_mut_changing(app, change);
  // The notes below are made from the graph, so it must have the new name first; prepared any
  // earlier they would carry the old one.
  auto [person_ids, source_ids] = rename_in_graph(tree, list, old, new_, target);
  rename_in_drafts(app, list, old, new_, target);
  rename_in_vocabulary(ws.vocabulary, list, old, new_, target.any());

  // The write records carry the stamps the graph knew of each file before
  // this write, then the graph records the write as its own.
  VocabRenameInput input{begin_vault_write(root), root,
                         lookup_text_with_args("history.commit_vocab_rename", {{"old", old}, {"new", new_}}),
                         {}, {}, source_link_names(tree), app.autocommit, vocab_rename_note_hook()};
  // Titles are worked out over the whole tree and not just the renamed persons, because a note's
  // relations can point to people whose own notes are not written now.
  const TitleMap titles = assign_person_note_titles(tree.persons);
  // Each note is made from the graph alone: thousands of them, on the pool.
  std::vector<const Person*> renamed;
  // The pointers hold as long as no person is added to or removed from the tree before the loop
  // below is done. An id without a record, perhaps a partner missing from the tree, is skipped.
  for (const std::string& id : person_ids)
    if (const auto found = tree.persons.find(id); found != tree.persons.end()) renamed.push_back(&found->second);
  // Sized beforehand so that each index has its own slot: the workers write without a lock and
  // only read the tree, titles and links. The order of the notes stays that of `renamed`, however
  // the work is split.
  input.persons.resize(renamed.size());
  // A range of 64 persons or fewer is not split further; 100 may be split into two of 50.
  oneapi::tbb::parallel_for(oneapi::tbb::blocked_range<std::size_t>(0, renamed.size(), 64),
                            [&](const oneapi::tbb::blocked_range<std::size_t>& range) {
                              for (std::size_t i = range.begin(); i != range.end(); ++i) {
                                const Person& person = *renamed[i];
                                PreparedPersonNote& note = input.persons[i];
                                note.person = person;
                                if (const auto title = titles.find(person.id); title != titles.end())
                                  note.title = title->second;
                                note.relations =
                                    person_relations_for_note(person, tree.families, titles, input.source_links);
                                note.rel_path = person_note_rel_path(tree, person.id);
                                note.loaded = loaded_note_state(tree, NoteKind::Person, person.id);
                              }
                            });
  for (const std::string& id : source_ids) {
    const auto found = tree.sources.find(id);
    if (found == tree.sources.end()) continue;
    input.sources.push_back(
        PreparedSourceNote{found->second, source_note_rel_path(tree, id), loaded_note_state(tree, NoteKind::Source, id)});
  }
  // Has to follow the loops above, which take the loaded state of each note; touching the times
  // first would mix this write into what was known before it.
  for (const std::string& id : person_ids) touch_person_mtime(tree, id);
  for (const std::string& id : source_ids) touch_source_mtime(tree, id);

  // Shared by both answers below, and kept apart from `input` because the job consumes that one.
  auto writes = std::make_shared<RenameWrites>();
  writes->vault = root;
  for (const PreparedPersonNote& note : input.persons) writes->persons.emplace_back(note.rel_path, note.person.id);
  for (const PreparedSourceNote& note : input.sources) writes->sources.emplace_back(note.rel_path, note.source.id);
  // Taken before the save, and `written` after it. This pair later shows whether the dictionary is
  // still as this rename left it.
  writes->before = ws.vocab_bytes;
  // The pass holds the dictionary's copy before it takes the new name.
  if (pass && (!input.persons.empty() || !input.sources.empty())) input.pass.emplace(std::move(*pass));
  else if (pass) pass->close(false);
  save_vocab_toml(app);
  writes->written = ws.vocab_bytes;
  app.refresh_open_tabs();

  // Copies of the closure share one input, so the notes are not copied with it. The job moves the
  // content out, which makes the closure good for a single run.
  auto held = std::make_shared<VocabRenameInput>(std::move(input));
  return spawn_job([held] { return vocab_rename_job(std::move(*held)); },
                   [old, new_, writes](VocabRenameOutcome done) {
                     return vocab_renamed_message(old, new_, *writes, std::move(done));
                   },
                   [writes](std::string why) {
                     // A job that throws has put every note back: each one it
                     // was to write is named with the reason (the dictionary
                     // itself when there were none).
                     TextPairs failures;
                     for (const auto& [path, id] : writes->persons) failures.emplace_back(path, why);
                     for (const auto& [path, id] : writes->sources) failures.emplace_back(path, why);
                     if (failures.empty()) failures.emplace_back(kVocabFileName, why);
                     // Reporting the notes as untouched makes the failure handler put the
                     // dictionary back as well.
                     return rename_failed_message(*writes, std::move(failures), true);
                   });
}

HandlerOutcome handle_vocabulary_message(App& app, Message message) {
  VocabularyEditorState& editor = app.vocabulary_editor;
  if (auto* m = message.get_if<m::VocabQuickAdd>()) {
    add_vocab_term(app, m->list, m->name, RelationPlacement::Same);
    return HandlerOutcome::consumed();
  }
  if (auto* m = message.get_if<m::ShowVocabulary>()) {
    // The tab is set and the file looked at before the dialog opens, so the right list is there in
    // its current state.
    switch_tab(editor, m->v0);
    reread_vocab_if_changed(app);
    HandlerOutcome shown = handle_settings_message(app, settings_message(SettingsMsg::Open{SettingsSection::Vocabulary}));
    // The settings handler's own task has to be passed on, or the follow-up of opening the dialog
    // would be lost.
    if (auto* done = std::get_if<HandlerOutcome::Consumed>(&shown.value)) return HandlerOutcome::consumed(std::move(done->task));
    return HandlerOutcome::consumed();
  }
  if (auto* m = message.get_if<m::VocabTab>()) {
    switch_tab(editor, m->v0);
    return HandlerOutcome::consumed();
  }
  if (message.get_if<m::VocabAddToggle>()) {
    // Read before the row is closed, since closing clears the flag; a row opened this way starts
    // empty.
    const bool open = !editor.vocab_add_open;
    close_add_row(editor);
    editor.vocab_add_open = open;
    return HandlerOutcome::consumed();
  }
  if (auto* m = message.get_if<m::VocabAddName>()) {
    editor.vocab_add_name = std::move(m->v0);
    return HandlerOutcome::consumed();
  }
  if (auto* m = message.get_if<m::VocabAddPlacement>()) {
    editor.vocab_add_placement = m->v0;
    return HandlerOutcome::consumed();
  }
  if (message.get_if<m::VocabAddSave>()) {
    // A blank name leaves the row open.
    if (text::trim(editor.vocab_add_name).empty()) return HandlerOutcome::consumed();
    // A file changed outside is read again first; the row then stays open
    // with its text, for the change to be made once more.
    if (!is_builtin_kind(app, editor.vocab_tab, editor.vocab_add_name) && reread_vocab_if_changed(app))
      return HandlerOutcome::consumed();
    // The text is taken out before the call, and the row then closes whether or not the term was
    // added: a built-in or already listed name also ends with a closed, empty row.
    const std::string name = std::exchange(editor.vocab_add_name, std::string());
    add_vocab_term(app, editor.vocab_tab, name, editor.vocab_add_placement);
    editor.vocab_add_open = false;
    editor.vocab_add_placement = RelationPlacement::Same;
    return HandlerOutcome::consumed();
  }
  if (auto* m = message.get_if<m::VocabRemove>()) {
    remove_term(app, m->list, m->name);
    return HandlerOutcome::consumed();
  }
  if (auto* m = message.get_if<m::VocabSetPlacement>()) {
    set_placement(app, m->name, m->placement);
    return HandlerOutcome::consumed();
  }
  if (auto* m = message.get_if<m::VocabRenameOpen>()) {
    // The new name starts out as the old one, so saving it unchanged counts as no rename.
    editor.vocab_rename = VocabRenameDraft{m->v0, editor.vocab_tab, m->v0};
    return HandlerOutcome::consumed();
  }
  if (auto* m = message.get_if<m::VocabRenameName>()) {
    // Text that arrives when no draft is open is dropped and does not start a new one.
    if (editor.vocab_rename) editor.vocab_rename->new_ = std::move(m->v0);
    return HandlerOutcome::consumed();
  }
  if (message.get_if<m::VocabRenameCancel>()) {
    editor.vocab_rename.reset();
    return HandlerOutcome::consumed();
  }
  if (message.get_if<m::VocabRenameSave>()) return HandlerOutcome::consumed(save_rename(app));
  if (auto* m = message.get_if<m::VocabRenameConfirmed>()) return HandlerOutcome::consumed(confirm_rename(app, *m));
  if (auto* m = message.get_if<m::VocabRenameFailed>()) return HandlerOutcome::consumed(rename_failed(app, *m));
  if (auto* m = message.get_if<m::VocabRenamed>()) {
    std::string text = lookup_text_with_args("vocab.rename_done", {{"old", m->old}, {"new", m->new_}});
    // The notes are written even if the commit had trouble, so the warning is added in brackets to
    // the success text.
    if (m->git_warning) text += fmt::format(" ({})", *m->git_warning);
    show_status(app, std::move(text));
    return HandlerOutcome::consumed();
  }
  return HandlerOutcome::pass(std::move(message));
}

}  // namespace corvane::ui
